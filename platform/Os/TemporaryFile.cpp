#include <Os/TemporaryFile.h>

#include <cstdio>
#include <filesystem>

std::string Os::WriteTemporaryFile(const std::string& name, std::string_view contents) {
    std::error_code error;
    const std::filesystem::path directory = std::filesystem::temp_directory_path(error);
    const std::filesystem::path path = (error ? "/tmp" : directory) / name;
    std::filesystem::remove(path, error);
    // "x" refuses whatever has taken the name in the meantime.
    if (std::FILE* file = std::fopen(path.c_str(), "wx")) {
        std::fwrite(contents.data(), 1, contents.size(), file);
        std::fclose(file);
    }
    return path.string();
}
