// What a name may look like, and which names the expression language has taken.

#include <vexadil/units/ParserUtil.h>

#include <Main/Startup/ProcessWide.h>
#include <Units/Catalogue/UnitKind.h>
#include <Units/Names/Characters.h>
#include <Units/Names/Languages.h>

#include <Os/Locale.h>

#include <algorithm>

namespace {

using NameEntry = KZxUnitParserUtil::NameEntry;

constexpr wchar_t kMicroSign = L'\u00B5';
constexpr std::uint32_t kJapaneseCodePage = 932;
/// The prolonged and voiced sound marks, which are parts of words.
constexpr std::wstring_view kKanaMarks = L"\u30FC\uFF70\uFF9E\uFF9F";

KZxUnitLanguages& Languages() {
    return KZxProcessWide<KZxUnitLanguages>::Get();
}

// The degree sign is the first character of its message, loaded at the first call and kept for the
// life of the process.
bool IsUnitCharacter(wchar_t c) {
    static const wchar_t degreeSign = Hqx::LoadHqxMessage(Words::kDegreeSymbol)[0];
    return c == kMicroSign || c == degreeSign;
}

// Whatever is neither space nor punctuation passes, which lets in letters of other scripts. With
// `unitChars`, the micro and degree signs pass even where they count as punctuation.
bool IsLetterOrDigit(wchar_t c, bool unitChars) {
    if ((c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z'))
        return true;
    return !KZxCharacters::IsSpace(c) && (!KZxCharacters::IsPunct(c) || (unitChars && IsUnitCharacter(c)));
}

// Only the digits 0 to 9 are ruled out here, so "x2" can be a name and "2x" cannot.
bool CanStartName(wchar_t c, bool unitChars) {
    return (c < L'0' || c > L'9') && IsLetterOrDigit(c, unitChars);
}

bool CanContinueName(wchar_t c, bool unitChars) {
    return c == L':' || c == L'_' || IsLetterOrDigit(c, unitChars) ||
           (Os::GetACP() == kJapaneseCodePage && kKanaMarks.find(c) != std::wstring_view::npos);
}

// Drops what cannot start a name and puts underscores for the rest that does not fit: "3 my var"
// becomes "my_var". The result is never empty, which GetUnknownVariableName relies on to tell a
// loaded name from a missing one.
std::wstring MadeIntoName(std::wstring text) {
    text.erase(text.begin(), std::ranges::find_if(text, [](wchar_t c) { return CanStartName(c, false); }));
    for (wchar_t& c : text) {
        if (!CanContinueName(c, false))
            c = L'_';
    }
    return text.empty() ? L"UnknownVariable" : text;
}

// Aliases are resolved here and not in FindInLanguageTables, so constants and functions are found
// by their own words only.
const NameEntry* FindUnit(std::wstring_view text) {
    return KZxUnitParserUtil::FindInLanguageTables(KZxUnitParserUtil::kUnitNames, Languages().Unaliased(text));
}

// Prefix 5, for example, gives 1e3.
double MagnitudeOf(const NameEntry& entry) {
    return entry.prefix == NameEntry::kNoPrefix ? 1.0 : Words::kPrefixes[entry.prefix].magnitude;
}

} // namespace

// True means that text is left over, not that a name was found. From 0, "ab c" moves the cursor to
// 2 and gives true, "abc" moves it to 3 and gives false, and "2a" leaves it at 0 and gives true. A
// negative cursor stays as it is and gives false.
bool KZxUnitParserUtil::ScanName(std::wstring_view text, int& cursor, bool unitChars) {
    const auto isInside = [&] { return cursor >= 0 && static_cast<std::size_t>(cursor) < text.size(); };
    if (isInside() && CanStartName(text[cursor], unitChars)) {
        ++cursor;
        while (isInside() && CanContinueName(text[cursor], unitChars))
            ++cursor;
    }
    return isInside();
}

// False for an empty text, so a caller that needs a name must test for that itself.
bool KZxUnitParserUtil::InvalidNameCharsInStr(std::wstring_view text, bool unitChars) {
    int cursor = 0;
    return ScanName(text, cursor, unitChars);
}

std::wstring KZxUnitParserUtil::GetUnknownVariableName() {
    std::wstring& name = Languages().unknownVariableName;
    if (name.empty())
        name = MadeIntoName(Hqx::LoadHqxMessage(Words::kUnknownVariable));
    return name;
}

// The tables are in search order, so a word of the current language wins over the same word in
// another.
const NameEntry* KZxUnitParserUtil::FindInLanguageTables(NameKind kind, std::wstring_view text) {
    for (const UnitLanguageTable& table : Languages().tables) {
        if (const NameEntry* entry = table.Find(kind, text))
            return entry;
    }
    return nullptr;
}

bool KZxUnitParserUtil::DefaultTableHas(NameKind kind, std::wstring_view text) {
    const UnitLanguageTable* table = Languages().DefaultTable();
    return table && table->Find(kind, text);
}

bool KZxUnitParserUtil::IsValidConstantStr(const std::wstring& text) {
    return FindInLanguageTables(kConstantNames, text) != nullptr;
}

// External functions are only found through a document's unit manager, and there is none to ask here.
bool KZxUnitParserUtil::IsValidFunctionStr(const std::wstring& text) {
    return FindInLanguageTables(kFunctionNames, text) != nullptr;
}

bool KZxUnitParserUtil::IsValidUnitStr(std::wstring_view text) {
    return FindUnit(text) != nullptr;
}

// When the text is no unit, both outputs keep their old values.
bool KZxUnitParserUtil::IsValidUnitStr(std::wstring_view text, std::uint32_t& registeredIndex, double& magnitude) {
    const NameEntry* entry = FindUnit(text);
    if (!entry)
        return false;
    registeredIndex = UnitLanguageTable::UnitOf(*entry).index;
    magnitude = MagnitudeOf(*entry);
    return true;
}

// True says that the name is known, not that a unit was made: `unit` is null as long as the
// categories are not built. For an unknown name it is left untouched.
bool KZxUnitParserUtil::LookupUnit(std::wstring_view text, YlmSegment* segment, KZxUnitSimple*& unit) {
    const NameEntry* entry = FindUnit(text);
    if (!entry)
        return false;
    unit = KZxUnitCategory::AreBuilt() ? UnitLanguageTable::UnitOf(*entry).make(MagnitudeOf(*entry), segment) : nullptr;
    return true;
}
