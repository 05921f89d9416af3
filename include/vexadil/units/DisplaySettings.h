/*
 * Holds the choices that decide how a number with a unit is written, next to the enumerations
 * those choices are made from. No text is built here: a unit reaches the settings through its
 * `KZxUnitContext` and reads them while it writes, as `KZxDocDefUnit::ReconstructString` does. The
 * settings are a plain value without pointers, so a copy is independent of its source. Setters
 * only store, so they can be called in any order, and a change shows the next time something reads
 * the settings. The decimal mark alone starts from the environment; the other defaults are fixed.
 */
#pragma once

#include <Os/Locale.h>

#include <cstdint>

/// The enumerations that units, expressions and the parser share.
class KZxUnit {
public:
    enum EnglishLengthDisplay : std::int32_t { kDecimalLength = 0, kFractionalInches = 1, kFeetAndInches = 2 };
    enum DegreeDisplay : std::int32_t { kDecimalDegrees = 0, kDegreesMinutesSeconds = 1 };
    /// How a value that rounds to zero is shown. This library treats the two short forms alike.
    enum ZeroValueDisplay : std::int32_t { kZeroAsAnyValue = 0, kZeroShort = 1, kZeroHidden = 2, kZeroShortToo = 3 };

    // The values are not consecutive, so test against `kEvalSuccess` by name and do not count on a
    // failure being 1.
    enum EvalStatus : std::int32_t { kEvalSuccess = 0, kIncompatibleUnits = 2 };
    /// `kTooComplex`: the tree would take too long to analyse, and the analysis gave up midway.
    enum PostParseStatus : std::int32_t { kAnalysed = 0, kNotLinear = 1, kTooComplex = 2 };
};

/// How numbers with units become text.
class KZxUnitDisplaySettings {
public:
    // Takes the initialisers at the end of the class, which includes asking the locale for its
    // decimal mark at each construction.
    KZxUnitDisplaySettings() = default;
    // Five settings have no parameter and keep their initialisers: include-zero, the two
    // scientific flags, the fractional inch symbol and the angular zero display. Set them
    // afterwards where they matter. Many neighbours share a type, and numbers convert to bool
    // silently, so two swapped arguments still compile; check a call against this order, in which
    // `displaySymbol` comes after the zero flags and not beside `displayAbbreviated`.
    KZxUnitDisplaySettings(std::int16_t generalPrecision, std::int16_t angularPrecision, bool decimalVsComma,
                           KZxUnit::EnglishLengthDisplay englishLengthDisplay, KZxUnit::DegreeDisplay degreeDisplay,
                           KZxUnit::ZeroValueDisplay zeroValueDisplay, bool displayAbbreviated,
                           std::int16_t fractionalPowerOfTwo, bool leadingZero, bool trailingZero, bool displaySymbol,
                           double round, bool reuseInitialPrecision, bool compressUnits, bool ignoreDocDef,
                           std::int16_t measureLenPrecision, std::int16_t measureAngPrecision,
                           std::int16_t measureDualUnit)
        : m_generalPrecision(generalPrecision), m_angularPrecision(angularPrecision), m_decimalVsComma(decimalVsComma),
          m_displayAbbreviated(displayAbbreviated), m_displaySymbol(displaySymbol),
          m_fractionalPowerOfTwo(fractionalPowerOfTwo), m_leadingZero(leadingZero), m_trailingZero(trailingZero),
          m_round(round), m_reuseInitialPrecision(reuseInitialPrecision), m_compressUnits(compressUnits),
          m_ignoreDocDef(ignoreDocDef), m_englishLengthDisplay(englishLengthDisplay), m_degreeDisplay(degreeDisplay),
          m_zeroValueDisplay(zeroValueDisplay), m_measureLenPrecision(measureLenPrecision),
          m_measureAngPrecision(measureAngPrecision), m_measureDualUnit(measureDualUnit) {}

    // Compares every member, so a new field joins in by itself. `m_round` is compared exactly: 0.1
    // + 0.2 and 0.3 count as different, and a NaN makes an object unequal even to its own copy.
    bool operator==(const KZxUnitDisplaySettings&) const = default;

    std::int16_t GetGeneralPrecision() const { return m_generalPrecision; }
    // Like the other setters, it stores the value without a range check, negative numbers
    // included.
    void SetGeneralPrecision(std::int16_t value) { m_generalPrecision = value; }
    std::int16_t GetAngularPrecision() const { return m_angularPrecision; }
    void SetAngularPrecision(std::int16_t value) { m_angularPrecision = value; }

    /// True for a decimal point. It starts as the locale has it.
    bool GetDecimalVsComma() const { return m_decimalVsComma; }
    // Shares one flag with `SetCommaDelimiter`, so the later call wins. Neither goes back to the
    // locale's choice.
    void SetDecimalDelimiter() { m_decimalVsComma = true; }
    void SetCommaDelimiter() { m_decimalVsComma = false; }
    bool GetDisplayAbbreviated() const { return m_displayAbbreviated; }
    void SetDisplayAbbreviated(bool value) { m_displayAbbreviated = value; }
    /// The degree is written as its symbol.
    bool GetDisplaySymbol() const { return m_displaySymbol; }
    void SetDisplaySymbol(bool value) { m_displaySymbol = value; }

    /// The finest fraction of an inch is one over two to this power.
    std::int16_t GetFractionalPowerOfTwo() const { return m_fractionalPowerOfTwo; }
    void SetFractionalPowerOfTwo(std::int16_t value) { m_fractionalPowerOfTwo = value; }
    bool GetLeadingZero() const { return m_leadingZero; }
    void SetLeadingZero(bool value) { m_leadingZero = value; }
    bool GetTrailingZero() const { return m_trailingZero; }
    void SetTrailingZero(bool value) { m_trailingZero = value; }
    /// Feet and inches show 0 whole inches before a fraction.
    bool GetIncludeZero() const { return m_includeZero; }
    // It matters at 60.5 inches, for example: 5 feet, no whole inches and a half remain, and only
    // with this flag is the 0 written between them.
    void SetIncludeZero(bool value) { m_includeZero = value; }
    double GetRound() const { return m_round; }
    void SetRound(double value) { m_round = value; }
    bool GetReuseInitialPrecision() const { return m_reuseInitialPrecision; }
    void SetReuseInitialPrecision(bool value) { m_reuseInitialPrecision = value; }

    /// Repeated factors are written as a power.
    bool GetCompressUnits() const { return m_compressUnits; }
    void SetCompressUnits(bool value) { m_compressUnits = value; }
    /// A document-default unit shows the text of the unit that it stands for.
    bool GetIgnoreDocDef() const { return m_ignoreDocDef; }
    // Has an effect only where the context has a unit for the family; a document default without
    // one writes a bare number either way.
    void SetIgnoreDocDef(bool value) { m_ignoreDocDef = value; }

    /// For values above 1000 or below 0.001.
    bool GetScientificNotation() const { return m_scientificNotation; }
    void SetScientificNotation(bool value) { m_scientificNotation = value; }
    bool GetForceScientific() const { return m_forceScientific; }
    void SetForceScientific(bool value) { m_forceScientific = value; }
    /// Fractional inches end in the inch mark, not in the inch's name.
    bool GetFractionalInchSymbol() const { return m_fractionalInchSymbol; }
    void SetFractionalInchSymbol(bool value) { m_fractionalInchSymbol = value; }

    KZxUnit::EnglishLengthDisplay GetEnglishLengthDisplay() const { return m_englishLengthDisplay; }
    void SetEnglishLengthDisplay(KZxUnit::EnglishLengthDisplay value) { m_englishLengthDisplay = value; }
    KZxUnit::DegreeDisplay GetDegreeDisplay() const { return m_degreeDisplay; }
    void SetDegreeDisplay(KZxUnit::DegreeDisplay value) { m_degreeDisplay = value; }
    KZxUnit::ZeroValueDisplay GetZeroValueDisplay() const { return m_zeroValueDisplay; }
    void SetZeroValueDisplay(KZxUnit::ZeroValueDisplay value) { m_zeroValueDisplay = value; }
    /// For the minutes and seconds of an angle.
    KZxUnit::ZeroValueDisplay GetAngularZeroValueDisplay() const { return m_angularZeroValueDisplay; }
    void SetAngularZeroValueDisplay(KZxUnit::ZeroValueDisplay value) { m_angularZeroValueDisplay = value; }

    std::int16_t GetMeasureLenPrecision() const { return m_measureLenPrecision; }
    // Independent of the general precision: changing one leaves the other as it was.
    void SetMeasureLenPrecision(std::int16_t value) { m_measureLenPrecision = value; }
    std::int16_t GetMeasureAngPrecision() const { return m_measureAngPrecision; }
    void SetMeasureAngPrecision(std::int16_t value) { m_measureAngPrecision = value; }
    std::int16_t GetMeasureDualUnit() const { return m_measureDualUnit; }
    void SetMeasureDualUnit(std::int16_t value) { m_measureDualUnit = value; }

private:
    // This 3 and the angular 1 equal the defaults in `KZxToleranceMgr`, but the two classes hold
    // separate copies, and nothing here keeps them in step.
    std::int16_t m_generalPrecision = 3;
    std::int16_t m_angularPrecision = 1;
    // Read once, when the object is made; a later change of locale does not reach it. The long
    // constructor passes its own value, and then the locale is not asked.
    bool m_decimalVsComma = Os::DecimalMark() == '.';
    bool m_displayAbbreviated = true;
    bool m_displaySymbol = false;
    // 6 gives a finest fraction of 1/64 inch, since two to the power of 6 is 64; 4 would give
    // 1/16.
    std::int16_t m_fractionalPowerOfTwo = 6;
    bool m_leadingZero = true;
    bool m_trailingZero = true;
    bool m_includeZero = false;
    double m_round = 0.0;
    bool m_reuseInitialPrecision = false;
    bool m_compressUnits = true;
    bool m_ignoreDocDef = false;
    bool m_scientificNotation = false;
    bool m_forceScientific = false;
    bool m_fractionalInchSymbol = true;
    KZxUnit::EnglishLengthDisplay m_englishLengthDisplay = KZxUnit::kDecimalLength;
    KZxUnit::DegreeDisplay m_degreeDisplay = KZxUnit::kDecimalDegrees;
    KZxUnit::ZeroValueDisplay m_zeroValueDisplay = KZxUnit::kZeroAsAnyValue;
    // Separate from `m_zeroValueDisplay`: a `zeroValueDisplay` given to the constructor does not
    // reach minutes and seconds, which need `SetAngularZeroValueDisplay`.
    KZxUnit::ZeroValueDisplay m_angularZeroValueDisplay = KZxUnit::kZeroAsAnyValue;
    std::int16_t m_measureLenPrecision = 3;
    std::int16_t m_measureAngPrecision = 1;
    std::int16_t m_measureDualUnit = 0;
};
