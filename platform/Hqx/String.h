#pragma once

#include <Os/Export.h>

#include <string>
#include <string_view>
#include <typeinfo>

namespace Hqx {

/// What stands in for a character that cannot be converted or stored.
inline constexpr char32_t kReplacementCharacter = 0xFFFD;

/// Narrow text is UTF-8 in every locale. What cannot be converted becomes the replacement character.
VEXADIL_PLATFORM_API std::wstring MakeWideString(std::string_view narrow);
VEXADIL_PLATFORM_API std::string MakeNarrowString(std::wstring_view wide);

/// The name of a class as the source spells it.
VEXADIL_PLATFORM_API std::string type_info_Name(const std::type_info& type);

} // namespace Hqx
