#include <Hqx/String.h>

#include <bit>
#include <cstdlib>
#include <cxxabi.h>
#include <memory>

namespace Hqx {
namespace {

/// By number of continuation bytes: the first character that needs them, and the marks of the leading byte.
constexpr char32_t kSmallest[] = {0, 0x80, 0x800, 0x10000};
constexpr unsigned char kLeadMark[] = {0, 0xC0, 0xE0, 0xF0};

bool IsCharacter(char32_t c) {
    return c <= 0x10FFFF && (c < 0xD800 || c > 0xDFFF);
}

char32_t TakeCharacter(std::string_view& text) {
    const auto lead = static_cast<unsigned char>(text.front());
    text.remove_prefix(1);
    if (lead < 0x80)
        return lead;
    const int following = std::countl_one(lead) - 1;
    if (following < 1 || following > 3)
        return kReplacementCharacter;
    char32_t c = lead & (0x3F >> following);
    for (int i = 0; i < following; ++i) {
        if (text.empty() || (text.front() & 0xC0) != 0x80)
            return kReplacementCharacter;
        c = c << 6 | (text.front() & 0x3F);
        text.remove_prefix(1);
    }
    return c >= kSmallest[following] && IsCharacter(c) ? c : kReplacementCharacter;
}

void AppendCharacter(std::string& text, char32_t c) {
    int following = 3;
    while (c < kSmallest[following])
        --following;
    text += static_cast<char>(kLeadMark[following] | c >> 6 * following);
    while (following-- > 0)
        text += static_cast<char>(0x80 | (c >> 6 * following & 0x3F));
}

} // namespace

std::wstring MakeWideString(std::string_view narrow) {
    std::wstring wide;
    while (!narrow.empty())
        wide += static_cast<wchar_t>(TakeCharacter(narrow));
    return wide;
}

std::string MakeNarrowString(std::wstring_view wide) {
    std::string narrow;
    for (const char32_t c : wide)
        AppendCharacter(narrow, IsCharacter(c) ? c : kReplacementCharacter);
    return narrow;
}

std::string type_info_Name(const std::type_info& type) {
    const std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(type.name(), nullptr, nullptr, nullptr),
                                                      std::free);
    return name ? name.get() : type.name();
}

} // namespace Hqx
