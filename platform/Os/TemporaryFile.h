#pragma once

#include <Os/Export.h>

#include <cstdio>
#include <string>
#include <string_view>

namespace Os {

/// A file of that name in the temporary directory, made anew on construction and open for writing while it lives.
/// Others share the directory, so a link that stands in the file's place is never followed.
class VEXADIL_PLATFORM_API TemporaryFile {
public:
    explicit TemporaryFile(const std::string& name);
    ~TemporaryFile();
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    /// False when the file could not be made; writing then does nothing.
    bool IsOpen() const { return m_file != nullptr; }
    void Write(std::string_view text);
    /// The file's path, whether or not it could be made.
    const std::string& Path() const { return m_path; }

private:
    std::string m_path;
    std::FILE* m_file = nullptr;
};

} // namespace Os
