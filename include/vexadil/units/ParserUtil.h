#pragma once

#include <vexadil/Export.h>

#include <Hqx/Messages.h>

#include <cstdint>
#include <string>
#include <string_view>

class KZxExprConstant;
class KZxExprFunctionOp;
class KZxUnitComplex;
class KZxUnitContext;
class KZxUnitSimple;
class YlmSegment;

/// The words of the expression language in every available language, and what a name may look like.
///
/// The first localized request settles the language for the life of the process. Until then no name is found.
class VEXADIL_API KZxUnitParserUtil {
public:
    enum NameKind : std::int32_t { kUnitNames = 0, kConstantNames = 1, kFunctionNames = 2 };
    enum ConstantNumber : std::uint16_t { kPi = 0, kE = 1, kGravity = 2, kSpeedOfLight = 3 };

    /// What a word stands for: the number of a unit, a constant or a function, and that of a unit's prefix.
    struct NameEntry {
        static constexpr std::uint16_t kNoPrefix = 0xFFFF;

        std::uint16_t number = 0;
        std::uint16_t prefix = kNoPrefix;
    };

    struct FunctionInfo {
        int id = 0;
        int argumentCount = 0;
        bool startsUnitless = false; ///< Else a new call has an empty unit.
    };

    /// Does nothing after the first time.
    static void InitializeLanguages();
    /// From the id of a text in the first language to its id in the current one.
    static std::uint32_t LookupCurrentUnit(std::uint32_t baseId);
    static std::wstring LoadUnitString(const HqxStringResource& resource, bool localize);
    /// From an alias of any language to the unit word that it stands for. Other texts come back unchanged.
    static std::wstring TranslationForward(const std::wstring& text);
    /// From a unit word to its alias in the current language, likewise.
    static std::wstring TranslationBackward(const std::wstring& text);
    /// Whether the text continues at `position` with the word in some language. `length` is the word's, or 0.
    static bool UnitCompare(int position, std::wstring_view text, const HqxStringResource& word, int& length);

    /// Moves the cursor over the name that starts there, if one does. True when it stops before the end of the text.
    /// With `unitChars`, the micro sign and the degree symbol count as letters.
    static bool ScanName(std::wstring_view text, int& cursor, bool unitChars);
    /// False for an empty text.
    static bool InvalidNameCharsInStr(std::wstring_view text, bool unitChars);
    /// What is written for a variable that no longer exists. It is a well-formed name.
    static std::wstring GetUnknownVariableName();

    /// Searches the current language, then the first, then the others. Null when none has the word.
    static const NameEntry* FindInLanguageTables(NameKind kind, std::wstring_view text);
    static bool DefaultTableHas(NameKind kind, std::wstring_view text);
    /// Of an entry among the function names.
    static const FunctionInfo& FunctionOf(const NameEntry& entry);

    static bool IsValidConstantStr(const std::wstring& text);
    static bool IsValidFunctionStr(const std::wstring& text);
    static bool IsValidUnitStr(std::wstring_view text);
    static bool IsValidUnitStr(std::wstring_view text, std::uint32_t& registeredIndex, double& magnitude);
    /// For a unit word, `unit` becomes a new unit, the caller's; or null while the unit categories are not built.
    static bool LookupUnit(std::wstring_view text, YlmSegment* segment, KZxUnitSimple*& unit);
    /// For a constant's name, `node` becomes a new node, the caller's. Pi and e take `unit`, if there is one, in place
    /// of being unitless, and delete it. The other constants refuse one: it stays the caller's and `node` is null.
    static bool LookupConstant(const std::wstring& text, YlmSegment* segment, KZxUnitComplex* unit,
                               KZxExprConstant*& node);
    /// For the name of a built-in or external function, `node` becomes a new call without arguments, the caller's.
    /// A call that evaluates in given units gets a copy of `unitForUnitFunction`, which may be null.
    static bool LookupFunction(const std::wstring& text, YlmSegment* segment, const KZxUnitComplex* unitForUnitFunction,
                               const KZxUnitContext& context, KZxExprFunctionOp*& node, std::uint32_t& argumentCount);
};
