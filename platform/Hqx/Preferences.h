#pragma once

#include <Os/Export.h>

#include <cstdint>
#include <string>

/// The path of a key in the preference store, which lives in memory and is filled by the host.
using HqxPrefKey = std::wstring;

namespace HqxUtil {

/// The host's key for the current user.
VEXADIL_PLATFORM_API HqxPrefKey GetSystemKey();
/// The name of the sub-key that holds the user's preferences.
VEXADIL_PLATFORM_API std::wstring GetSystemPreferencesKeyString();

} // namespace HqxUtil

namespace HqxPref_Reg {

VEXADIL_PLATFORM_API HqxPrefKey OpenKey(const HqxPrefKey& parent, const std::wstring& name);
/// False, with `value` untouched, when the key has no such value.
VEXADIL_PLATFORM_API bool Read(const HqxPrefKey& key, const std::wstring& name, std::uint8_t& value);
VEXADIL_PLATFORM_API void Write(const HqxPrefKey& key, const std::wstring& name, std::uint8_t value);

} // namespace HqxPref_Reg
