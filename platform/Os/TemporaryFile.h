#pragma once

#include <Os/Export.h>

#include <string>

namespace Os {

/// Replaces the file of that name in the temporary directory, and returns its path whether or not that worked.
/// Others share the directory, so a link that stands in the file's place is never followed.
VEXADIL_PLATFORM_API std::string WriteTemporaryFile(const std::string& name, std::string_view contents);

} // namespace Os
