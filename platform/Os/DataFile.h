#pragma once

#include <Os/Export.h>

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

namespace Os {

/// A resource library: texts by message id.
struct DataFile {
    std::unordered_map<std::uint32_t, std::wstring> messages;
};

/// Dropping the last handle frees the library and withdraws its registrations.
using DataFileHandle = std::shared_ptr<const DataFile>;

/// Reads UTF-8 lines of the form `0x601301FE "text"`; `#` starts a comment.
/// Null when a line is malformed, an id is repeated or there is no message at all.
VEXADIL_PLATFORM_API DataFileHandle ParseDataFile(const std::string& text);

/// Null when the file is missing or malformed.
VEXADIL_PLATFORM_API DataFileHandle LoadDataFile(const std::wstring& path);

} // namespace Os
