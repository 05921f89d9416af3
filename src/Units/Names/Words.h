#pragma once

#include <cstdint>

/// Message ids. That of a localized word is the one in the first language, and an abbreviation follows its name.
namespace Words {

constexpr std::uint32_t kFirstSign = 0x6035012D;
constexpr std::uint32_t kFirstAlias = 0x60350190; ///< Triples of alias, word and language number.
constexpr std::uint32_t kFirstConstant = 0x60350258;
constexpr std::uint32_t kFirstPrefix = 0x60350262;
constexpr std::uint32_t kFirstFunction = 0x6035028A;
constexpr std::uint32_t kFirstUnit = 0x603502A8;
constexpr std::uint32_t kInchName = 0x603502AC;
constexpr std::uint32_t kDegreeName = 0x603502DC;
constexpr std::uint32_t kDegreeSymbol = 0x603502DE;
constexpr std::uint32_t kLastUnit = 0x60350349;

constexpr std::uint32_t kUnknownVariable = 0x601300D7;
constexpr std::uint32_t kMetricSystem = 0x601301F4;
constexpr std::uint32_t kCgsSystem = 0x601301F5;
constexpr std::uint32_t kEnglishSystem = 0x601301F6;
constexpr std::uint32_t kCustomSystem = 0x601301F7;
constexpr std::uint32_t kLanguageNumber = 0x601301FE;
constexpr std::uint32_t kFirstLanguageName = 0x601301FF;

struct Prefix {
    std::uint32_t nameId;
    double magnitude; ///< A literal, because displays compare it exactly.
};

/// By prefix number, from exa down to atto.
inline constexpr Prefix kPrefixes[] = {
    {0x60350262, 1e18}, {0x60350264, 1e15},  {0x60350266, 1e12},  {0x60350268, 1e9},
    {0x6035026A, 1e6},  {0x6035026C, 1e3},   {0x6035026E, 1e2},   {0x60350270, 1e1},
    {0x60350273, 1e-1}, {0x60350275, 1e-2},  {0x60350277, 1e-3},  {0x60350279, 1e-6},
    {0x6035027B, 1e-9}, {0x6035027D, 1e-12}, {0x6035027F, 1e-15}, {0x60350281, 1e-18},
};

} // namespace Words
