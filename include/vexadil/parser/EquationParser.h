#pragma once

#include <vexadil/Export.h>
#include <vexadil/units/DisplaySettings.h>

#include <Ylm/Ref.h>

#include <string>

class KZxExprToken;
class KZxExprTree;
class KZxFragment;
class KZxParserResult;
class KZxUnitComplex;
class KZxUnitContext;

/// Its static operations turn text into expressions and numbers into text. An object holds the display settings of one
/// document.
class VEXADIL_API KZxUnitEquationParser : public YlmIDed {
    YLM_DECLARE_CLASS(KZxUnitEquationParser, YlmIDed)

    /// The signs and words of the expression language.
    enum StringCacheEnum : std::int32_t {
        // clang-format off
        kPlusSign = 0, kMinusSign, kRemainderSign, kMultiplySign, kDivideSign, kPowerSign,
        kOpenParenthesis, kCloseParenthesis, kSeparator, kFootMark, kInchMark, kArgumentSeparator,

        kPiName = 12, kEName, kGravityName, kSpeedOfLightName,

        // Each prefix's name is followed by its abbreviation.
        kExaName = 16, kPetaName = 18, kTeraName = 20, kGigaName = 22, kMegaName = 24, kKiloName = 26,
        kHectoName = 28, kDecaName = 30, kDeciName = 33, kCentiName = 35, kMilliName = 37, kMicroName = 39,
        kNanoName = 41, kPicoName = 43, kFemtoName = 45, kAttoName = 47,

        kCosName = 49, kAcosName, kCoshName, kSinName, kAsinName, kSinhName, kTanName, kAtanName, kTanhName,
        kSqrtName, kExpName, kPowName, kLnName, kLogName, kFloorName, kCeilName, kRoundName, kAbsName, kSignName,
        kMaxName, kMinName, kRandomName, kFirstReservedName, kSecondReservedName, kRescaleName,
        kAcoshName, kAsinhName, kAtanhName,

        kInchName = 77, kInchAbbreviation, kFootName, kFootAbbreviation,
        kDegreeName = 81, kDegreeAbbreviation, kDegreeSymbol,

        kStringCount
        // clang-format on
    };

    KZxUnitEquationParser();
    explicit KZxUnitEquationParser(const YlmStream* stream) : YlmIDed(stream) {}

    /// A unit context copies them when it is made.
    KZxUnitDisplaySettings& DisplaySettings() { return m_settings; }

    // Each answers 1 for success and 0 for bad text, whose span is then in `result`. See docs/expressions.md.

    /// Names are looked up in the fragment, which may be null; the tree lies in its segment. Numbers without a unit
    /// get `expectedUnit`, or the one that their place calls for. A wrong unit is no failure: the caller checks that.
    /// The caller owns `tree`, which may be a partial one after a failure. `allowNewName` accepts a leading "name =".
    static int ParseExpression(const YlmRef<KZxFragment>& fragment, const std::wstring& text, KZxExprTree*& tree,
                               KZxUnitComplex* expectedUnit, KZxParserResult& result, const KZxUnitContext& context,
                               bool allowNewName);
    /// Only looks for a leading "name =" with a name that is no word of the language.
    static int ParseNewNameInExpression(const YlmRef<KZxFragment>& fragment, const std::wstring& text,
                                        std::wstring& name, const KZxUnitContext& context);
    /// One number, perhaps negative or a plain fraction, in `unit` unless it is followed by its own.
    static int ParseSimpleExpression(const std::wstring& text, KZxExprTree*& tree, KZxUnitComplex* unit,
                                     KZxParserResult& result, YlmSegment* segment);
    /// Multiplies into `unit`, which is made when it is null. It is the caller's, also after a failure.
    static int ParseUnit(YlmSegment* segment, const std::wstring& text, KZxUnitComplex*& unit, KZxParserResult& result,
                         const KZxUnitContext& context);

    /// A new chain, the caller's, from a `Begin` token to an `End` or an `Error` token.
    static KZxExprToken* Tokenizer(const std::wstring& text);

    /// The texts are loaded once, in the current language, and stay where they are.
    static const std::wstring& StringCache(StringCacheEnum code);

    /// Append the value with the general or the angular precision. Null settings stand for the defaults.
    static bool FormatNumeric(const KZxUnitDisplaySettings* settings, std::wstring& text, double value);
    static bool FormatAngularNumeric(const KZxUnitDisplaySettings* settings, std::wstring& text, double value);
    /// Appends the metric prefix, or nothing for 1. False for a magnitude that has no prefix.
    static bool FormatMagnitude(const KZxUnitDisplaySettings* settings, std::wstring& text, double magnitude);

    void Save(YlmStream& stream) const;
    void Load(YlmStream& stream);
    void LoadMigrate(YlmStream& stream);
    HqxResult PostRestore(YlmMetaContext& context);
    HqxResult PostRestoreMigrate(YlmMetaContext& context) { return PostRestore(context); }

private:
    static void FillStringCache();

    static bool m_bReparsing; ///< While the printed form of a curve equation is being parsed.

    KZxUnitDisplaySettings m_settings;
};
