// Fractional inches, and feet and inches.

#include <vexadil/units/Catalogue.h>

#include <vexadil/units/ParserUtil.h>

#include <Units/Algebra/Families.h>
#include <Units/Algebra/UnitWriter.h>
#include <Units/Parser/Digits.h>

#include <numeric>

namespace {

using Parser = KZxUnitEquationParser;

/// A fraction of an inch on the grid that the settings ask for.
class GridFraction {
public:
    GridFraction(double fraction, const KZxUnitDisplaySettings& settings) {
        const int power = std::clamp<int>(settings.GetFractionalPowerOfTwo(), 0, 30);
        m_denominator = 1 << power;
        if (std::fabs(fraction) < kUnitTolerance)
            return;
        const double steps = m_denominator * std::fabs(fraction);
        m_numerator = static_cast<std::int32_t>(steps);
        // From a hair below half a step on, it rounds up.
        if ((steps - m_numerator) * 2.0 + std::ldexp(1.0, -std::max(8, power + 1)) >= 1.0)
            ++m_numerator;
    }

    bool IsZero() const { return m_numerator == 0; }
    bool RoundsToWhole() const { return m_numerator >= m_denominator; }

    /// In lowest terms, and set apart from what the text already holds.
    void AppendTo(std::wstring& text) const {
        const std::int32_t common = std::gcd(m_numerator, m_denominator);
        if (!text.empty())
            text += Parser::StringCache(Parser::kSeparator);
        text += std::to_wstring(m_numerator / common) + Parser::StringCache(Parser::kDivideSign) +
                std::to_wstring(m_denominator / common);
    }

private:
    std::int32_t m_numerator = 0;
    std::int32_t m_denominator = 1;
};

std::wstring SignOf(double value) {
    return value < 0.0 ? Parser::StringCache(Parser::kMinusSign) : std::wstring();
}

std::wstring FormatFractionalInches(const KZxUnitDisplaySettings& settings, double inches) {
    const auto whole = static_cast<std::int32_t>(std::fabs(inches));
    const GridFraction fraction(std::fabs(inches) - whole, settings);
    std::wstring text = SignOf(inches);
    if (fraction.IsZero() || fraction.RoundsToWhole())
        return text + std::to_wstring(whole + fraction.RoundsToWhole());
    if (whole > 0)
        text += std::to_wstring(whole);
    fraction.AppendTo(text);
    return text;
}

std::wstring FormatFeetInches(const KZxUnitDisplaySettings& settings, double length) {
    auto feet = static_cast<std::int32_t>(std::fabs(length));
    const double rest = std::fabs(length) - feet;
    auto inches = static_cast<std::int32_t>(rest * kInchesPerFoot);
    const GridFraction fraction((rest - inches / kInchesPerFoot) * kInchesPerFoot, settings);
    if (fraction.RoundsToWhole() && ++inches == kInchesPerFoot) {
        inches = 0;
        ++feet;
    }
    const bool showsFraction = !fraction.IsZero() && !fraction.RoundsToWhole();
    const bool isWholeFeet = inches == 0 && !showsFraction;

    std::wstring text = SignOf(length);
    if (feet > 0 || settings.GetLeadingZero() || isWholeFeet) {
        text += std::to_wstring(feet) + Parser::StringCache(Parser::kFootMark);
        if (isWholeFeet && !settings.GetTrailingZero())
            return text;
        text += Parser::StringCache(Parser::kMinusSign);
    }
    if (inches > 0 || (settings.GetTrailingZero() && (!showsFraction || settings.GetIncludeZero())))
        text += std::to_wstring(inches);
    if (showsFraction)
        fraction.AppendTo(text);
    return text + Parser::StringCache(Parser::kInchMark);
}

/// Never with a prefix, since the number before it counts plain inches.
std::wstring InchWord(const KZxUnitDisplaySettings& settings, double magnitude) {
    if (settings.GetFractionalInchSymbol() && std::fabs(magnitude - 1.0) < kUnitTolerance)
        return Parser::StringCache(Parser::kInchMark);
    return Parser::StringCache(Parser::kSeparator) +
           Parser::StringCache(settings.GetDisplayAbbreviated() ? Parser::kInchAbbreviation : Parser::kInchName);
}

/// False when the decimal display has to serve.
bool WriteEnglishLength(const KZxUnitSimple& unit, double inchesPerUnit, const KZxUnitContext& context,
                        std::wstring& out, double value, KZxUnitSimple::UnitDisplayMode mode) {
    const KZxUnitDisplaySettings* settings = context.DisplaySettings();
    if (!settings || ShowsUnitOnly(mode))
        return false;
    const double shown = unit.DisplayEvaluate(context, value);
    const double magnitude = unit.Magnitude(context);
    const double inches = shown * inchesPerUnit * magnitude;
    const double feet = shown / (kInchesPerFoot / inchesPerUnit) * magnitude;

    if (settings->GetEnglishLengthDisplay() == KZxUnit::kFractionalInches && Digits::HasSmallWholePart(inches)) {
        if (ShowsNumber(mode))
            out += FormatFractionalInches(*settings, inches);
        if (mode == KZxUnitSimple::ValueAndUnits)
            out += KZxUnitParserUtil::TranslationBackward(InchWord(*settings, magnitude));
        return true;
    }
    if (settings->GetEnglishLengthDisplay() == KZxUnit::kFeetAndInches && Digits::HasSmallWholePart(feet)) {
        out += FormatFeetInches(*settings, feet);
        return true;
    }
    return false;
}

} // namespace

bool KZxUnitInch::ReconstructString(const KZxUnitContext& context, std::wstring& out, double value,
                                    UnitDisplayMode mode) const {
    return WriteEnglishLength(*this, 1.0, context, out, value, mode) ||
           KZxUnitSimple::ReconstructString(context, out, value, mode);
}

bool KZxUnitFoot::ReconstructString(const KZxUnitContext& context, std::wstring& out, double value,
                                    UnitDisplayMode mode) const {
    return WriteEnglishLength(*this, kInchesPerFoot, context, out, value, mode) ||
           KZxUnitSimple::ReconstructString(context, out, value, mode);
}
