#pragma once

#include <Os/Export.h>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace Os {

/// Nothing unless the path names a regular file below 2 GiB, all of which could be read.
VEXADIL_PLATFORM_API std::optional<std::vector<std::uint8_t>> ReadWholeFile(const std::wstring& path);

/// Creates or overwrites the file. False when opening, writing or closing fails.
VEXADIL_PLATFORM_API bool WriteWholeFile(const std::wstring& path, std::span<const std::uint8_t> bytes);

} // namespace Os
