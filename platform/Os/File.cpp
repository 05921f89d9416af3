#include <Os/File.h>

#include <Hqx/String.h>

#include <filesystem>
#include <fstream>
#include <limits>

namespace Os {
namespace {

constexpr std::uintmax_t kMaxFileSize = std::numeric_limits<std::int32_t>::max();

/// A name with a terminator inside would stand for another file, so it becomes the empty name, which stands for none.
std::string NativePath(const std::wstring& path) {
    return path.find(L'\0') == std::wstring::npos ? Hqx::MakeNarrowString(path) : std::string();
}

} // namespace

std::optional<std::vector<std::uint8_t>> ReadWholeFile(const std::wstring& path) {
    const std::string native = NativePath(path);
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(native, error);
    if (error || size > kMaxFileSize)
        return std::nullopt;
    std::vector<std::uint8_t> bytes(size);
    std::ifstream file(native, std::ios::binary);
    if (!file.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size)))
        return std::nullopt;
    return bytes;
}

bool WriteWholeFile(const std::wstring& path, std::span<const std::uint8_t> bytes) {
    std::ofstream file(NativePath(path), std::ios::binary);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    file.close();
    return !file.fail();
}

} // namespace Os
