#pragma once

#include <vexadil/units/ParserUtil.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <vector>

struct KZxUnitKind;

/// FNV-1a over the code units. Names are short, and a text's every name is looked up.
struct UnitStringHash {
    using is_transparent = void;

    std::size_t operator()(std::wstring_view text) const {
        std::uint64_t hash = 0xcbf29ce484222325;
        for (const wchar_t c : text)
            hash = (hash ^ static_cast<std::uint32_t>(c)) * 0x100000001b3;
        return static_cast<std::size_t>(hash);
    }
};

/// Can be searched with a view, so a lookup copies nothing.
template <class Value>
using UnitStringMap = std::unordered_map<std::wstring, Value, UnitStringHash, std::equal_to<>>;

/// The names of the units, with every prefix, of the constants and of the functions in one language.
class UnitLanguageTable {
public:
    using Kind = KZxUnitParserUtil::NameKind;
    using Entry = KZxUnitParserUtil::NameEntry;

    /// Leaves out the words that the first language has, when its table is given.
    UnitLanguageTable(int language, const UnitLanguageTable* firstLanguage);

    int Language() const { return m_language; }
    const Entry* Find(Kind kind, std::wstring_view text) const;

    /// The class that an entry among the unit names stands for.
    static const KZxUnitKind& UnitOf(const Entry& entry);

private:
    std::wstring Word(std::uint32_t baseId) const;
    void Enter(Kind kind, std::wstring text, Entry entry, const UnitLanguageTable* known);
    void EnterUnits(const UnitLanguageTable* known);

    int m_language = 0;
    std::array<UnitStringMap<Entry>, 3> m_names; ///< By kind.
};

/// What the process knows of the languages. It is empty until a localized text is first asked for.
struct KZxUnitLanguages {
    static constexpr int kCount = 16;
    /// This language and the next keep their words in the general message table.
    static constexpr int kFirstInGeneralTable = 14;

    struct Translation {
        int language = 0;
        std::wstring text;
    };

    static std::uint32_t MessageId(std::uint32_t baseId, int language);

    /// Null while the first language is not there.
    const UnitLanguageTable* DefaultTable() const;
    /// The unit word that the text is an alias of, or the text itself.
    std::wstring_view Unaliased(std::wstring_view text) const;

    std::optional<int> current;
    std::vector<UnitLanguageTable> tables; ///< Of the available languages, in the order of a search.
    UnitStringMap<Translation> wordOfAlias;
    UnitStringMap<Translation> aliasOfWord;
    std::unordered_map<std::uint32_t, std::wstring> comparedWords; ///< By message id, with aliases applied.
    std::wstring unknownVariableName;                              ///< Empty until it is asked for.
};
