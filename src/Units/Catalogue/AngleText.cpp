// Decimal angles, and degrees, minutes and seconds.

#include <vexadil/units/Catalogue.h>

#include <Units/Algebra/UnitWriter.h>
#include <Units/Parser/Digits.h>

#include <algorithm>

namespace {

using Parser = KZxUnitEquationParser;

/// The angular precisions from which minutes and seconds are shown. Each further one adds a decimal to the seconds.
constexpr int kMinutesPrecision = 1;
constexpr int kSecondsPrecision = 2;

/// An angle without its sign, rounded once, at the last place shown: the places below it are cleared.
struct Sexagesimal {
    Sexagesimal(double angle, int precision, bool hidesZeros) : precision(precision), hidesZeros(hidesZeros) {
        Split(angle);
        Carry(); // The split can leave 60 seconds where the angle lies a hair below a whole minute.
        Round();
        Carry();
    }

    bool ShowsMinutes() const { return precision >= kMinutesPrecision && !(hidesZeros && minutes == 0); }
    bool ShowsSeconds() const { return precision >= kSecondsPrecision && !(hidesZeros && SecondsAreZero()); }
    bool IsZero() const { return degrees == 0 && minutes == 0 && SecondsAreZero(); }
    Digits::Fraction SecondsFraction() const { return {rest, precision - kSecondsPrecision}; }

    void Split(double angle) {
        degrees = static_cast<std::int32_t>(angle);
        const double fraction = angle - degrees;
        minutes = static_cast<std::int32_t>(fraction * 60.0);
        const double exactSeconds = std::max((fraction - minutes / 60.0) * 3600.0, 0.0);
        seconds = static_cast<std::int32_t>(exactSeconds);
        rest = exactSeconds - seconds;
    }

    /// Rounds the last place shown from the exact rest below it. Rounding the place below first would round twice:
    /// 29' 30" would make a whole degree.
    void Round() {
        if (precision > kSecondsPrecision) {
            if (SecondsFraction().roundsToOne) {
                ++seconds;
                rest = 0.0;
            }
            return;
        }
        if (precision == kSecondsPrecision) {
            seconds += rest >= 0.5 ? 1 : 0;
        } else if (precision == kMinutesPrecision) {
            minutes += seconds >= 30 ? 1 : 0;
            seconds = 0;
        } else {
            degrees += minutes >= 30 ? 1 : 0;
            minutes = seconds = 0;
        }
        rest = 0.0;
    }

    void Carry() {
        minutes += seconds / 60;
        seconds %= 60;
        degrees += minutes / 60;
        minutes %= 60;
    }

    bool SecondsAreZero() const {
        if (seconds != 0)
            return false;
        return precision <= kSecondsPrecision ||
               SecondsFraction().decimals.find_first_not_of(L'0') == std::wstring::npos;
    }

    int precision = 0;
    bool hidesZeros = false;
    std::int32_t degrees = 0;
    std::int32_t minutes = 0;
    std::int32_t seconds = 0;
    double rest = 0.0; ///< The fraction of a second.
};

std::wstring DecimalsOfSeconds(const Sexagesimal& angle, const KZxUnitDisplaySettings& settings) {
    Digits::Fraction fraction = angle.SecondsFraction();
    if (!settings.GetTrailingZero())
        fraction.DropTrailingZeros();
    return fraction.decimals.empty() ? L"" : (settings.GetDecimalVsComma() ? L'.' : L',') + fraction.decimals;
}

} // namespace

bool KZxUnitSimpleAngle::ReconstructString(const KZxUnitContext& context, std::wstring& out, double value,
                                           UnitDisplayMode mode) const {
    KZxUnitWriter writer(context, out);
    // Unlike other units, an angle writes no unit text for a mode below 0.
    if (writer.Number(DisplayEvaluate(context, value), mode, Parser::FormatAngularNumeric) &&
        mode >= KZxUnitSimple::ValueAndUnits)
        writer.PrefixedWord(*this);
    return true;
}

bool KZxUnitDegree::ReconstructString(const KZxUnitContext& context, std::wstring& out, double value,
                                      UnitDisplayMode mode) const {
    KZxUnitWriter writer(context, out);
    const KZxUnitDisplaySettings& settings = writer.Settings();
    if (settings.GetDegreeDisplay() != KZxUnit::kDegreesMinutesSeconds)
        return KZxUnitSimpleAngle::ReconstructString(context, out, value, mode);
    const std::wstring& word = UnitStr(settings.GetDisplayAbbreviated(), settings.GetDisplaySymbol());
    if (ShowsUnitOnly(mode)) {
        out += word;
        return true;
    }

    const int precision = settings.GetAngularPrecision() < -1 ? 0 : settings.GetAngularPrecision();
    const double degrees = DisplayEvaluate(context, value) * Magnitude(context) + Digits::RoundingMargin(precision);
    if (!Digits::HasSmallWholePart(degrees))
        return KZxUnitSimpleAngle::ReconstructString(context, out, value, mode);
    if (degrees < 0.0)
        writer.Sign(Parser::kMinusSign);

    const Sexagesimal angle(std::fabs(degrees), precision,
                            settings.GetAngularZeroValueDisplay() == KZxUnit::kZeroHidden);
    if (angle.IsZero() && settings.GetZeroValueDisplay() == KZxUnit::kZeroHidden)
        return true;
    writer.Integer(angle.degrees);
    out += word;
    if (angle.ShowsMinutes()) {
        writer.Sign(Parser::kSeparator);
        writer.Integer(angle.minutes);
        writer.Sign(Parser::kFootMark);
    }
    if (angle.ShowsSeconds()) {
        writer.Sign(Parser::kSeparator);
        writer.Integer(angle.seconds);
        out += DecimalsOfSeconds(angle, settings);
        writer.Sign(Parser::kInchMark);
    }
    return true;
}
