/*
 * Translates between keyword ids and localized texts within a group. The static functions forward
 * to one process-wide manager, whose first lookup loads three keyword tables into two indexes, one
 * by text and one by id. Both indexes point to the same records, which stay owned by the tables.
 */
#include <vexadil/localization/KeywordManager.h>

#include <Main/Localization/KeywordTables.h>
#include <Main/Startup/ProcessWide.h>
#include <Units/Names/Words.h>

#include <Hqx/Messages.h>
#include <Os/Locale.h>

#include <cwchar>

namespace {

CwxManager& TheManager() {
    return KZxProcessWide<CwxManager>::Get();
}

template <class Groups>
int PositionOf(const Groups& groups, std::uint32_t group) {
    // Callers get a position or -1 rather than a pointer, since adding a group can move the
    // others.
    const auto found = std::ranges::find(groups, group, &Groups::value_type::group);
    return found == groups.end() ? -1 : static_cast<int>(found - groups.begin());
}

// Only the ends are trimmed: inner spaces and letter case stay, and a text of nothing but spaces
// becomes empty.
std::wstring Trimmed(std::wstring_view text) {
    while (!text.empty() && Os::IsSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && Os::IsSpace(text.back()))
        text.remove_suffix(1);
    return std::wstring(text);
}

} // namespace

std::wstring CwxManager::LookupLocalizedString(std::uint32_t group, std::uint32_t id) {
    return TheManager()._LookupLocalizedString(group, id);
}

std::wstring CwxManager::LookupSpecificLocalizedString(std::uint32_t group, std::uint32_t language, std::uint32_t id) {
    return TheManager()._LookupSpecificLocalizedString(group, language, id);
}

std::vector<std::uint32_t> CwxManager::LookupStringId(std::uint32_t group, const std::wstring& text) {
    return TheManager()._LookupStringId(group, text);
}

bool CwxManager::KeyWordMatchesStringId(std::uint32_t group, const std::wstring& text, std::uint32_t id) {
    return TheManager()._KeyWordMatchesStringId(group, text, id);
}

std::wstring CwxManager::_LookupLocalizedString(std::uint32_t group, std::uint32_t id) {
    return _LookupSpecificLocalizedString(group, CurrentLanguage(), id);
}

std::wstring CwxManager::_LookupSpecificLocalizedString(std::uint32_t group, std::uint32_t language, std::uint32_t id) {
    // Loading has to come first, since no group can be found before it.
    InitializeGroup(group);
    if (language == kCurrent)
        language = CurrentLanguage();
    const int position = FindGroupId(group);
    if (position < 0)
        return {};
    // The wanted language wins, then English, then an alias. An id with none of these, or an
    // unknown group, gives an empty string.
    for (const std::uint32_t wanted : {language, std::uint32_t{kEnglish}, std::uint32_t{kAlias}}) {
        for (const CwxManagerData_struct* record : m_idGroups[position].records.ValuesOf(id)) {
            if (record->language == wanted)
                return record->text;
        }
    }
    return {};
}

std::vector<std::uint32_t> CwxManager::_LookupStringId(std::uint32_t group, const std::wstring& text) {
    InitializeGroup(group);
    std::vector<std::uint32_t> ids;
    if (const int position = FindGroupStr(group); position >= 0) {
        // Each matching record adds its id, so an id whose text is the same in several languages
        // is repeated.
        for (const CwxManagerData_struct* record : m_stringGroups[position].records.ValuesOf(Trimmed(text)))
            ids.push_back(record->stringId);
    }
    return ids;
}

bool CwxManager::_KeyWordMatchesStringId(std::uint32_t group, const std::wstring& text, std::uint32_t id) {
    return std::ranges::count(_LookupStringId(group, text), id) != 0;
}

std::uint32_t CwxManager::CurrentLanguage() {
    static constexpr Language kByNumber[] = {kEnglish,
                                             kEnglish,
                                             kGerman,
                                             kFrench,
                                             kSpanish,
                                             kItalian,
                                             kHungarian,
                                             kCzech,
                                             kPolish,
                                             kRussian,
                                             kJapanese,
                                             kKorean,
                                             kTraditionalChinese,
                                             kSimplifiedChinese,
                                             kPortuguese};
    // Read once per process, so a later change of the message has no effect. A text that is no
    // number parses as 0 and selects English; 2 selects German, and 15 lies past the last entry
    // and falls back to English.
    static const long number = std::wcstol(Hqx::LoadHqxMessage(Words::kLanguageNumber).c_str(), nullptr, 10);
    return number >= 0 && number < std::ssize(kByNumber) ? kByNumber[number] : kEnglish;
}

bool CwxManager::InitializeGroup(std::uint32_t) {
    // The group is not looked at: the first call loads all tables, whichever group was asked for.
    if (m_isLoaded)
        return true;
    const CwxKeywordTable* const tables[] = {&KZxProcessWide<CwxKeywordTable100>::Get(),
                                             &KZxProcessWide<CwxKeywordTable101>::Get(),
                                             &KZxProcessWide<CwxKeywordTable102>::Get()};
    for (const CwxKeywordTable* table : tables) {
        for (const CwxManagerData_struct& record : table->Records())
            InsertStringIntoGroup(&record);
    }
    m_isLoaded = true;
    return true;
}

bool CwxManager::InsertStringIntoGroup(const CwxManagerData_struct* record) {
    if (FindGroupStr(record->group) < 0)
        m_stringGroups.emplace_back().group = record->group;
    if (FindGroupId(record->group) < 0)
        m_idGroups.emplace_back().group = record->group;
    // Positions are looked up again here because the group may only just have been added.
    m_stringGroups[FindGroupStr(record->group)].records.insert({record->text, record});
    m_idGroups[FindGroupId(record->group)].records.insert({record->stringId, record});
    return true;
}

int CwxManager::FindGroupStr(std::uint32_t group) const {
    return PositionOf(m_stringGroups, group);
}

int CwxManager::FindGroupId(std::uint32_t group) const {
    return PositionOf(m_idGroups, group);
}

std::uint32_t CwxManager::KeyHash::operator()(std::uint32_t id, std::uint32_t modulus) const {
    // Only the low 15 bits count, so ids 32768 apart share a slot.
    return (id & 0x7FFF) % modulus;
}

std::uint32_t CwxManager::KeyHash::operator()(const std::wstring& text, std::uint32_t modulus) const {
    std::uint32_t hash = 0;
    std::int16_t counter = 0;
    // Runs from the last character to the first. For "No", 'o' (111) brings the counter to 3 and
    // the hash to 3 + 4 * 111 = 447; 'N' (78) makes it 525, the counter 6 and the hash 6 + 4 * 525
    // = 2106. The id overload then reduces that to the modulus.
    for (auto character = text.rbegin(); character != text.rend(); ++character) {
        hash += static_cast<std::uint32_t>(*character);
        counter = static_cast<std::int16_t>(counter + (hash & 0x7FFFFFFF ? 2 : 0) + (hash & 0xBFFFFFFF ? 1 : 0));
        hash = static_cast<std::uint32_t>(counter) + 4 * hash;
    }
    return (*this)(hash, modulus);
}
