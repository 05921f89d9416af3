/*
 * Writes numbers as text: Format chooses between scientific and fixed-point form, and the general
 * and angular entry points differ just in the precision setting they hand it. Fixed-point form
 * prints the whole part as an integer and the rounded fraction separately, so a fraction that
 * rounds up to one must carry into the whole part. Results are appended to the caller's text, and
 * null settings mean default ones.
 */
#include <vexadil/parser/EquationParser.h>

#include <Units/Names/Words.h>
#include <Units/Parser/Digits.h>

#include <Hqx/String.h>

#include <algorithm>
#include <cstdio>
#include <limits>

double Digits::RoundingMargin(int precision) {
    constexpr double kLargest = 1e-8;
    constexpr double kEpsilon = std::numeric_limits<double>::epsilon();
    if (precision == 0)
        return kLargest;
    if (precision < 0 || precision > 19)
        return 0.0;
    // Precision 8 gives 1e-11 plus epsilon. Up to precision 5 the cap of 1e-8 applies, and from 13
    // on the margin is below epsilon and gets no addition.
    const double margin = 1.0 / (std::pow(10.0, precision) * 1000.0);
    return std::min(margin > kEpsilon ? margin + kEpsilon : margin, kLargest);
}

std::wstring Digits::Fixed(double value, int precision) {
    char text[kMaxLength + 1];
    std::snprintf(text, sizeof text, "%.*f", precision, value);
    return Hqx::MakeWideString(text);
}

Digits::Fraction::Fraction(double fraction, int precision) : decimals(Fixed(fraction, precision)) {
    // 0.996 at two places prints as "1.00", so the first character shows the carry. The two
    // characters erased next are that digit and the point.
    roundsToOne = decimals.front() != L'0';
    decimals.erase(0, 2);
}

namespace {

using Settings = KZxUnitDisplaySettings;

bool IsScientific(const Settings& settings, double value) {
    const double size = std::fabs(value);
    // The first test keeps values away from FixedPoint, which casts to 32 bits, whatever the
    // settings say. Under the scientific setting 1000 and 0.001 stay fixed, while 0 does not.
    return !Digits::HasSmallWholePart(value) || settings.GetForceScientific() ||
           (settings.GetScientificNotation() && (size > 1000.0 || size < 0.001));
}

std::wstring Scientific(const Settings& settings, double value, int precision) {
    if (precision < -1)
        ++precision;
    // A large value keeps the decimals that it would have in fixed form.
    if (!settings.GetForceScientific() && std::isfinite(value) && std::fabs(value) > 1.0)
        precision += static_cast<int>(std::log10(std::fabs(value)));

    // The literal stands for the longest text around the decimals, so the result fits the buffer
    // uncut.
    constexpr int kMostDecimals = Digits::kMaxLength - std::string_view("-1.E+308").size();
    char text[Digits::kMaxLength + 1];
    std::snprintf(text, sizeof text, "%.*E", std::clamp(precision, 0, kMostDecimals), value);
    return Hqx::MakeWideString(text);
}

std::wstring FixedPoint(const Settings& settings, double value, int precision) {
    auto whole = static_cast<std::int32_t>(value);
    // The margin lifts halves that binary stores slightly low: 1.005 at two places leaves
    // 0.00499..., which would print as 00 but becomes 01.
    Digits::Fraction fraction(std::fabs(value - whole) + Digits::RoundingMargin(precision), precision);
    if (fraction.roundsToOne)
        whole += value < 0.0 ? -1 : 1;

    const KZxUnit::ZeroValueDisplay zeroDisplay = settings.GetZeroValueDisplay();
    // Judged after rounding, so 0.001 at two places counts as zero too.
    const bool isZero = whole == 0 && fraction.decimals.find_first_not_of(L'0') == std::wstring::npos;
    if (isZero && zeroDisplay == KZxUnit::kZeroHidden)
        return {};
    if (precision == 0)
        return std::to_wstring(whole);

    // The integer 0 has no sign, so -0.25 needs its minus written here.
    std::wstring text = whole == 0 && value < 0.0 ? L"-0" : std::to_wstring(whole);
    fraction.decimals.resize(std::min(fraction.decimals.size(), Digits::kMaxLength - text.size() - 1));
    const bool isShortZero = isZero && (zeroDisplay == KZxUnit::kZeroShort || zeroDisplay == KZxUnit::kZeroShortToo);
    if (!settings.GetTrailingZero() || isShortZero)
        fraction.DropTrailingZeros();
    if (whole == 0 && !settings.GetLeadingZero()) {
        // Dropping the zero turns "-0.25" into "-.25", but without decimals nothing would be left
        // to read.
        if (fraction.decimals.empty())
            return L"0";
        text.pop_back();
    }
    if (!fraction.decimals.empty())
        text += (settings.GetDecimalVsComma() ? L'.' : L',') + fraction.decimals;
    return text;
}

std::wstring Format(const Settings& settings, double value, int precision) {
    return IsScientific(settings, value) ? Scientific(settings, value, precision)
                                         : FixedPoint(settings, value, std::max(precision, 0));
}

Settings OrDefaults(const Settings* settings) {
    return settings ? *settings : Settings();
}

} // namespace

bool KZxUnitEquationParser::FormatNumeric(const Settings* settings, std::wstring& text, double value) {
    const Settings used = OrDefaults(settings);
    text += Format(used, value, used.GetGeneralPrecision());
    return true;
}

bool KZxUnitEquationParser::FormatAngularNumeric(const Settings* settings, std::wstring& text, double value) {
    const Settings used = OrDefaults(settings);
    text += Format(used, value, used.GetAngularPrecision());
    return true;
}

bool KZxUnitEquationParser::FormatMagnitude(const Settings* settings, std::wstring& text, double magnitude) {
    // The match is exact. A magnitude of 1 succeeds without adding text, and other unlisted ones
    // fail.
    const auto* prefix = std::ranges::find(Words::kPrefixes, magnitude, &Words::Prefix::magnitude);
    if (prefix == std::end(Words::kPrefixes))
        return magnitude == 1.0;
    const int code = kExaName + (prefix->nameId - Words::kFirstPrefix) + OrDefaults(settings).GetDisplayAbbreviated();
    text += StringCache(static_cast<StringCacheEnum>(code));
    return true;
}
