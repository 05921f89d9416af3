#pragma once

// Character classes for the scanners, which ask at every character of every text. Most characters are ASCII, whose
// classes are the same in every locale that the platform may give, and so are known here.

#include <Os/Locale.h>

#include <array>
#include <cstdint>
#include <string_view>

namespace KZxCharacters {

inline constexpr std::wstring_view kAsciiSpaces = L" \t\n\v\f\r";
inline constexpr std::wstring_view kAsciiPunctuation = L"!\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~";

constexpr std::array<bool, 128> TableOf(std::wstring_view members) {
    std::array<bool, 128> table{};
    for (const wchar_t c : members)
        table[static_cast<std::size_t>(c)] = true;
    return table;
}

inline constexpr std::array<bool, 128> kIsAsciiSpace = TableOf(kAsciiSpaces);
inline constexpr std::array<bool, 128> kIsAsciiPunct = TableOf(kAsciiPunctuation);

constexpr bool IsAscii(wchar_t c) {
    return static_cast<std::uint32_t>(c) < 128;
}

inline bool IsSpace(wchar_t c) {
    return IsAscii(c) ? kIsAsciiSpace[static_cast<std::size_t>(c)] : Os::IsSpace(c);
}

inline bool IsPunct(wchar_t c) {
    return IsAscii(c) ? kIsAsciiPunct[static_cast<std::size_t>(c)] : Os::IsPunct(c);
}

} // namespace KZxCharacters
