/*
 * Fills the process-wide record of unit languages and answers lookups from it. The first call of
 * InitializeLanguages fixes the current language, builds the tables and reads the aliases; later
 * calls return at once. The translations and UnitCompare do not start this themselves: before it,
 * texts come back unchanged and no word matches.
 */
#include <Units/Names/Languages.h>

#include <Main/Startup/ProcessWide.h>
#include <Units/Names/Words.h>

#include <algorithm>

namespace {

constexpr std::uint32_t kAliasCount = 32;
/// The text of a language's name, or of an alias, that is not in use.
constexpr std::wstring_view kUnused = L"0";

KZxUnitLanguages& Languages() {
    return KZxProcessWide<KZxUnitLanguages>::Get();
}

/// Messages count the languages from 1, in one or two digits.
std::optional<int> ReadLanguage(std::uint32_t messageId) {
    const std::wstring text = Hqx::LoadHqxMessage(messageId);
    if (text.size() > 2)
        return std::nullopt;
    // A character that is no digit counts as 0, so " 7" gives 7, while "7 " gives 70 and is out of
    // range. An empty text gives 0 and is refused too.
    int number = 0;
    for (const wchar_t c : text)
        number = 10 * number + (c >= L'0' && c <= L'9' ? c - L'0' : 0);
    return number >= 1 && number <= KZxUnitLanguages::kCount ? std::optional(number - 1) : std::nullopt;
}

// The current language goes in first because searches take the first match. With 3 as the current
// language the order starts 3, 0, 1, 2, 4. Table 3 is then built in full, and those after table 0
// leave out its words.
void BuildTables(KZxUnitLanguages& languages) {
    const auto add = [&](int language) {
        if (Hqx::LoadHqxMessage(Words::kFirstLanguageName + language) != kUnused)
            languages.tables.push_back(UnitLanguageTable(language, languages.DefaultTable()));
    };
    add(*languages.current);
    for (int language = 0; language < KZxUnitLanguages::kCount; ++language) {
        if (language != languages.current)
            add(language);
    }
}

void ReadAliases(KZxUnitLanguages& languages) {
    for (std::uint32_t id = Words::kFirstAlias; id < Words::kFirstAlias + 3 * kAliasCount; id += 3) {
        const std::wstring alias = Hqx::LoadHqxMessage(id);
        const std::wstring word = Hqx::LoadHqxMessage(id + 1);
        if (const std::optional<int> language = ReadLanguage(id + 2); language && alias != kUnused) {
            // A repeated alias or word keeps its first entry, as insert does not overwrite.
            languages.wordOfAlias.insert({alias, {*language, word}});
            languages.aliasOfWord.insert({word, {*language, alias}});
        }
    }
}

} // namespace

// From 0x603502A8, language 2 gives 0x6035049C, 500 further on, and language 14 gives 0x60130276.
std::uint32_t KZxUnitLanguages::MessageId(std::uint32_t baseId, int language) {
    constexpr std::uint32_t kBlockSize = 250;
    constexpr std::uint32_t kDistanceToGeneralTable = 0x220032;
    return language < kFirstInGeneralTable
               ? baseId + kBlockSize * language
               : baseId - kDistanceToGeneralTable + kBlockSize * (language - kFirstInGeneralTable);
}

const UnitLanguageTable* KZxUnitLanguages::DefaultTable() const {
    const auto found = std::ranges::find(tables, 0, &UnitLanguageTable::Language);
    return found == tables.end() ? nullptr : &*found;
}

// The result points into the caller's text or into the map, so it must not outlive them. The alias
// may be of any language.
std::wstring_view KZxUnitLanguages::Unaliased(std::wstring_view text) const {
    if (wordOfAlias.empty())
        return text;
    const auto found = wordOfAlias.find(text);
    return found == wordOfAlias.end() ? text : found->second.text;
}

void KZxUnitParserUtil::InitializeLanguages() {
    KZxUnitLanguages& languages = Languages();
    if (languages.current)
        return;
    // Set before the tables are built, since BuildTables reads it.
    languages.current = ReadLanguage(Words::kLanguageNumber).value_or(0);
    languages.unknownVariableName.clear();
    BuildTables(languages);
    ReadAliases(languages);
}

std::uint32_t KZxUnitParserUtil::LookupCurrentUnit(std::uint32_t baseId) {
    InitializeLanguages();
    return KZxUnitLanguages::MessageId(baseId, *Languages().current);
}

std::wstring KZxUnitParserUtil::LoadUnitString(const HqxStringResource& resource, bool localize) {
    return Hqx::LoadHqxMessage(localize ? LookupCurrentUnit(resource.id) : resource.id);
}

std::wstring KZxUnitParserUtil::TranslationForward(const std::wstring& text) {
    return std::wstring(Languages().Unaliased(text));
}

// Unlike the forward direction, this only applies an alias of the current language.
std::wstring KZxUnitParserUtil::TranslationBackward(const std::wstring& text) {
    const KZxUnitLanguages& languages = Languages();
    const auto found = languages.aliasOfWord.find(text);
    const bool applies = found != languages.aliasOfWord.end() && found->second.language == languages.current;
    return applies ? found->second.text : text;
}

bool KZxUnitParserUtil::UnitCompare(int position, std::wstring_view text, const HqxStringResource& word, int& length) {
    length = 0;
    // A position at the very end is let through: substr gives an empty text there and throws only
    // beyond it.
    if (position < 0 || static_cast<std::size_t>(position) > text.size())
        return false;
    KZxUnitLanguages& languages = Languages();
    for (const UnitLanguageTable& table : languages.tables) {
        const std::uint32_t id = KZxUnitLanguages::MessageId(word.id, table.Language());
        // Each word is loaded once. Its alias depends on the current language, which these
        // functions set only once, so the cached text stays right.
        const auto [cached, isNew] = languages.comparedWords.try_emplace(id);
        if (isNew)
            cached->second = TranslationBackward(Hqx::LoadHqxMessage(id));
        if (text.substr(position).starts_with(cached->second)) {
            length = static_cast<int>(cached->second.size());
            return true;
        }
    }
    return false;
}
