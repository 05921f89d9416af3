#pragma once

#include <vexadil/parser/EquationParser.h>
#include <vexadil/units/UnitSimple.h>

constexpr bool ShowsNumber(KZxUnitSimple::UnitDisplayMode mode) {
    return mode == KZxUnitSimple::ValueAndUnits || mode == KZxUnitSimple::ValueOnly;
}

constexpr bool ShowsUnitOnly(KZxUnitSimple::UnitDisplayMode mode) {
    return mode == KZxUnitSimple::UnitsOnly || mode == KZxUnitSimple::ExpandedUnitsOnly;
}

/// Appends the pieces of a value's text. It sees to it that the units' words are loaded and that there are settings.
class KZxUnitWriter {
public:
    using Format = bool (*)(const KZxUnitDisplaySettings*, std::wstring&, double);

    KZxUnitWriter(const KZxUnitContext& context, std::wstring& out);

    const KZxUnitDisplaySettings& Settings() const { return m_settings; }

    void Sign(KZxUnitEquationParser::StringCacheEnum code) { m_out += KZxUnitEquationParser::StringCache(code); }
    void Integer(std::int32_t number) { m_out += std::to_wstring(number); }
    /// Writes what the mode puts before the unit text, and answers whether one is to follow.
    bool Number(double value, KZxUnitSimple::UnitDisplayMode mode,
                Format format = KZxUnitEquationParser::FormatNumeric);
    /// The prefix and the word, or the alias that the language has for the two.
    void PrefixedWord(const KZxUnitSimple& unit);
    void Power(double power, bool isWhole);

private:
    const KZxUnitContext& m_context;
    KZxUnitDisplaySettings m_settings;
    std::wstring& m_out;
};
