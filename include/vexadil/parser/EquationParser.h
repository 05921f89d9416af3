#pragma once

#include <vexadil/Export.h>
#include <vexadil/units/DisplaySettings.h>

#include <Ylm/MetaType.h>

#include <string>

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

    KZxUnitDisplaySettings m_settings;
};
