#pragma once

#include <vexadil/localization/KeywordManager.h>

#include <array>

/// A keyword's text in each language of its table; null where a language lacks it.
template <std::size_t Languages>
struct CwxKeyword {
    std::uint32_t id = 0;
    std::array<const wchar_t*, Languages> texts{};
};

/// The records of one group. Their order decides which of several texts wins and in which order ids are found.
class CwxKeywordTable {
public:
    const std::vector<CwxManagerData_struct>& Records() const { return m_records; }

protected:
    explicit CwxKeywordTable(CwxManager::Group group) : m_group(group) {}

    void Add(std::uint32_t language, std::uint32_t id, const wchar_t* text) {
        if (text)
            m_records.push_back({m_group, language, id, text});
    }
    template <class Keywords>
    void AddBlock(std::uint32_t language, const Keywords& keywords, std::size_t column) {
        for (const auto& keyword : keywords)
            Add(language, keyword.id, keyword.texts[column]);
    }
    /// Here a row's texts are all aliases.
    template <class Keywords>
    void AddAliases(const Keywords& aliases) {
        for (const auto& keyword : aliases) {
            for (const wchar_t* text : keyword.texts)
                Add(CwxManager::kAlias, keyword.id, text);
        }
    }

private:
    std::uint32_t m_group = 0;
    std::vector<CwxManagerData_struct> m_records;
};

/// The headings and cell values of part-family tables.
struct CwxKeywordTable100 : CwxKeywordTable {
    CwxKeywordTable100();
};

/// Thread standards.
struct CwxKeywordTable101 : CwxKeywordTable {
    CwxKeywordTable101();
};

/// Types of features, constraints and joints.
struct CwxKeywordTable102 : CwxKeywordTable {
    CwxKeywordTable102();
};
