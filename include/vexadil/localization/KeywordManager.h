#pragma once

#include <vexadil/Export.h>

#include <Hqx/HashedMap.h>

#include <string>
#include <vector>

/// One text of one keyword.
struct CwxManagerData_struct {
    std::uint32_t group = 0;
    std::uint32_t language = 0;
    std::uint32_t stringId = 0;
    std::wstring text;
};

/// The built-in multilingual keywords: their texts by id, and their ids by text.
class VEXADIL_API CwxManager {
public:
    enum Group : std::uint32_t { kPartFamily = 100, kThreadTypes = 101, kFeatureTypes = 102 };

    enum Language : std::uint32_t {
        kInvariant = 97,
        kAlias = 98, ///< Further spellings that are accepted as input.
        kCurrent = 99,
        kEnglish = 1033,
        kGerman = 1031,
        kFrench = 1036,
        kSpanish = 3082,
        kItalian = 1040,
        kHungarian = 1038,
        kCzech = 1029,
        kPolish = 1045,
        kRussian = 1049,
        kJapanese = 1041,
        kKorean = 1042,
        kTraditionalChinese = 1028,
        kSimplifiedChinese = 2052,
        kPortuguese = 1046,
    };

    CwxManager() = default;
    CwxManager(const CwxManager&) = default;
    CwxManager& operator=(const CwxManager&) = default;
    virtual ~CwxManager() = default;

    /// In the user-interface language, which is read once.
    static std::wstring LookupLocalizedString(std::uint32_t group, std::uint32_t id);
    /// Falls back to English, then to the keyword's last alias, then to the empty string.
    static std::wstring LookupSpecificLocalizedString(std::uint32_t group, std::uint32_t language, std::uint32_t id);
    /// One id for each text of any language that equals the trimmed text exactly, the last in the table first.
    static std::vector<std::uint32_t> LookupStringId(std::uint32_t group, const std::wstring& text);
    static bool KeyWordMatchesStringId(std::uint32_t group, const std::wstring& text, std::uint32_t id);

private:
    struct KeyHash {
        std::uint32_t operator()(std::uint32_t id, std::uint32_t modulus) const;
        std::uint32_t operator()(const std::wstring& text, std::uint32_t modulus) const;
    };
    template <class Key>
    struct RecordsBy {
        std::uint32_t group = 0;
        HqxHashedMultiMap<Key, const CwxManagerData_struct*, KeyHash> records;
    };
    using CwxStringGroup = RecordsBy<std::wstring>;
    using CwxIdGroup = RecordsBy<std::uint32_t>;

    std::wstring _LookupLocalizedString(std::uint32_t group, std::uint32_t id);
    std::wstring _LookupSpecificLocalizedString(std::uint32_t group, std::uint32_t language, std::uint32_t id);
    std::vector<std::uint32_t> _LookupStringId(std::uint32_t group, const std::wstring& text);
    bool _KeyWordMatchesStringId(std::uint32_t group, const std::wstring& text, std::uint32_t id);

    static std::uint32_t CurrentLanguage();
    /// The first call loads every group.
    bool InitializeGroup(std::uint32_t group);
    bool InsertStringIntoGroup(const CwxManagerData_struct* record);
    /// -1 when absent.
    int FindGroupStr(std::uint32_t group) const;
    int FindGroupId(std::uint32_t group) const;

    std::vector<CwxStringGroup> m_stringGroups;
    std::vector<CwxIdGroup> m_idGroups;
    bool m_isLoaded = false;
};
