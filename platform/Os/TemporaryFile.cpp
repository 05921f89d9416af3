/*
 * Creates a file under a fixed name in the temporary directory and writes to it until destruction,
 * which closes the file but leaves it on disk.
 */
#include <Os/TemporaryFile.h>

#include <filesystem>

Os::TemporaryFile::TemporaryFile(const std::string& name) {
    std::error_code error;
    const std::filesystem::path directory = std::filesystem::temp_directory_path(error);
    const std::filesystem::path path = (error ? "/tmp" : directory) / name;
    m_path = path.string();
    // Removes a link itself, not its target; a leftover file would make the exclusive open fail.
    std::filesystem::remove(path, error);
    // "x" refuses whatever has taken the name in the meantime.
    m_file = std::fopen(m_path.c_str(), "wx");
}

Os::TemporaryFile::~TemporaryFile() {
    if (m_file)
        std::fclose(m_file);
}

void Os::TemporaryFile::Write(std::string_view text) {
    if (m_file)
        std::fwrite(text.data(), 1, text.size(), m_file);
}
