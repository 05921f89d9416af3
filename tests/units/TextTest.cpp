/*
 * Checks the text that numbers and unit values turn into, mostly through tables of a value, a
 * precision, the expected text and a few settings changes. Plain numbers go straight to the number
 * formatter with settings built from the row. Unit values go through the fixture's context
 * instead, so those tests write into the shared display settings before asking for text. The
 * values handed to the units are in core units, such as centimetres for length, which is why
 * inches are multiplied by 2.54. Settings stay as the last step left them until the test ends, so
 * the checks after a loop depend on the order.
 */
#include "UnitsTest.h"

#include <limits>

namespace {

using Display = UnitsTest;
using Change = std::function<void(Settings&)>;

constexpr double kInfinity = std::numeric_limits<double>::infinity();

const Change noLeading = [](Settings& s) { s.SetLeadingZero(false); };
const Change noTrailing = [](Settings& s) { s.SetTrailingZero(false); };
const Change includeZero = [](Settings& s) { s.SetIncludeZero(true); };
const Change comma = [](Settings& s) { s.SetCommaDelimiter(); };
const Change scientific = [](Settings& s) { s.SetScientificNotation(true); };
const Change forced = [](Settings& s) { s.SetForceScientific(true); };
const Change shortZero = [](Settings& s) { s.SetZeroValueDisplay(KZxUnit::kZeroShort); };
const Change hiddenZero = [](Settings& s) { s.SetZeroValueDisplay(KZxUnit::kZeroHidden); };
// Acts on the parts of an angle, not on the whole value: 45 degrees becomes 45° without its zero
// minutes and seconds, whereas hiddenZero empties the text of a zero angle.
const Change hiddenParts = [](Settings& s) { s.SetAngularZeroValueDisplay(KZxUnit::kZeroHidden); };

/// A value, a precision, its text, and what else differs from the default settings.
struct Case {
    double value;
    // Its meaning depends on the test: decimals for plain numbers, the power of two of the finest
    // fraction for inches (6 gives 1/64), and for angles how far the parts go.
    std::int16_t precision;
    const wchar_t* text;
    std::vector<Change> changes = {};

    Settings MakeSettings() const {
        Settings settings;
        settings.SetGeneralPrecision(precision);
        settings.SetAngularPrecision(precision);
        settings.SetFractionalPowerOfTwo(precision);
        // The changes run last and in order, so a change can override the precision set above.
        for (const Change& change : changes)
            change(settings);
        return settings;
    }
};

std::wstring Formatted(const Case& number) {
    const Settings settings = number.MakeSettings();
    std::wstring text;
    KZxUnitEquationParser::FormatNumeric(&settings, text, number.value);
    return text;
}

// Halves round away from zero, so 2.5 gives 3 and -2.5 gives -3. 1.005 must give 1.01 although its
// nearest double lies slightly below the half. Whether a value counts as zero is decided after
// rounding: at three decimals 0.0004 is hidden, but 0.0006 shows as 0.001.
TEST_F(Display, FormatsNumbers) {
    const Case cases[] = {
        // clang-format off
        {1.5, 3, L"1.500"}, {-0.25, 3, L"-0.250"}, {-0.0004, 3, L"-0.000"}, {1.005, 2, L"1.01"}, {-0.9996, 3, L"-1.000"},
        {2.5, 0, L"3"}, {-2.5, 0, L"-3"}, {2.4, -1, L"2"}, {1.5, 2, L"1,50", {comma}},
        {1.5, 3, L"1.5", {noTrailing}}, {20.0, 3, L"20", {noTrailing}}, {-0.0004, 3, L"-0", {noTrailing}},
        {0.25, 1, L".3", {noLeading}}, {-0.25, 1, L"-.3", {noLeading}}, {-0.0004, 3, L"0", {noLeading, noTrailing}},
        {0.0004, 3, L"0", {shortZero}}, {0.0004, 3, L"", {hiddenZero}}, {0.0006, 3, L"0.001", {hiddenZero}},
        {0.4, 0, L"", {hiddenZero}},
        {-123456, 3, L"-1.23456000E+05", {scientific, comma}}, {0.0001234, 3, L"1.234E-04", {scientific}},
        {1000, 3, L"1000.000", {scientific}}, {0.0, 3, L"0.000E+00", {scientific}}, {123456, 3, L"1.235E+05", {forced}},
        {1e5, -5, L"1E+05", {forced}}, {2147483646.0, 0, L"2.147483646E+09"},
        {-kInfinity, 3, L"-INF"}, {std::numeric_limits<double>::quiet_NaN(), 3, L"NAN"},
        // clang-format on
    };
    for (const Case& number : cases)
        EXPECT_EQ(Formatted(number), number.text) << number.value;
    // Only the ending is compared, which is enough to show that a three-digit exponent is kept
    // whole.
    EXPECT_TRUE(Formatted({-1e246, 3, L""}).ends_with(L"E+246"));
    // An extreme precision must not grow the text without limit; it stops at 255 characters.
    EXPECT_EQ(Formatted({123.5, 32767, L""}).size(), 255u);
}

TEST_F(Display, WritesWhatTheModeAsksFor) {
    const KZxUnitMeter& millimetre = *New<KZxUnitMeter>(0.001);
    // 25.4 mm is 2.54 cm, the core value used for this unit below.
    EXPECT_EQ(millimetre.CoreEvaluate(context, 25.4), 2.54);
    const KZxUnitComplex& pressure = Expanded(L"kPa");
    // By mode, from -1.
    const wchar_t* const expected[][3] = {
        // clang-format off
        {L"mm", L"kPa", L""},
        {L"25.400 mm", L"689.476 kPa", L"1.0 mrad"},
        {L"25.400", L"689.476", L"1.0"},
        {L"mm", L"kPa", L"mrad"},
        {L"mm", L"kg/( m s^2 )", L"mrad"},
        {L"", L"", L""},
        // clang-format on
    };
    // Modes start at -1, so each one finds its row at mode + 1.
    for (int mode = -1; mode <= 4; ++mode) {
        SCOPED_TRACE(mode);
        EXPECT_EQ(Text(millimetre, 2.54, Mode(mode)), expected[mode + 1][0]);
        EXPECT_EQ(Text(pressure, 6894.757293168363, Mode(mode)), expected[mode + 1][1]);
        EXPECT_EQ(Text(*Simple(L"mrad^2"), 0.001, Mode(mode)), expected[mode + 1][2]);
    }
    EXPECT_EQ(Text(*Simple(L"Cel"), Simple(L"Fah")->CoreEvaluate(context, 68.0), Mode::ValueOnly), L"20.000");
    EXPECT_EQ(Text(*New<KZxUnitMeter>(2.0), 200.0), L"1.000 m");
    settings.SetDisplayAbbreviated(false);
    EXPECT_EQ(Text(millimetre, 2.54), L"25.400 millimeter");

    std::wstring text;
    // A unit without factors reports failure but still writes the value and the space. The Text
    // helper expects success, so the call is made directly.
    EXPECT_FALSE(Unit(L"").ReconstructString(context, text, 2.0, Mode::ValueAndUnits));
    EXPECT_EQ(text, L"2.000 ");
}

// The fixture is left out because its helpers build the category list, and a fresh process rules
// out state from earlier tests. The unit has no word at first, yet writing a value with a null
// manager must still find "mm".
TEST(FirstDisplay, NeedsNeitherADocumentNorAnEarlierParse) {
    InFreshProcess([] {
        const KZxUnitMeter millimetre(0.001);
        EXPECT_EQ(millimetre.UnitStr(true, false), L"");
        std::wstring text;
        millimetre.ReconstructString(KZxUnitContext(nullptr), text, 0.5, Mode::ValueAndUnits);
        EXPECT_EQ(text, L"5.000 mm");
    });
}

// Compressing merges equal factors into a power, but only at the same magnitude: "m mm m" becomes
// "m^2 mm", with mm kept apart.
TEST_F(Display, WritesProductsQuotientsAndPowers) {
    const wchar_t* const cases[][3] = {
        {L"mm / s s", L"mm/s^2", L"mm/( s s )"},
        {L"m mm m / kg s", L"m^2 mm/( kg s )", L"m mm m/( kg s )"},
        {L"m N J", L"J N m", L"J N m"},
        {L"/ s", L"/s", L"/s"},
        {L"m^2.5", L"m^2.500", L"m^2.500"},
        {L"m^-2 s^1.0000000001", L"m^-2.000 s^1.000", L"m^-2 s"},
        {L"m^2.000000001 s^1.999999999", L"m^2.000 s^2.000", L"m^2 s^2.000"},
    };
    for (const auto& [unit, compressed, plain] : cases) {
        for (const bool compress : {true, false}) {
            settings.SetCompressUnits(compress);
            EXPECT_EQ(Text(Unit(unit), 1.0, Mode::UnitsOnly), compress ? compressed : plain);
        }
    }
    settings.SetCompressUnits(true);
    EXPECT_EQ(Text(*Unit(L"in / h").DocDefault(segment), 2.0), L"2.000 cm/s");
}

// The value is rounded to the finest fraction and then reduced. For 100 / 2.54, about 39.37, the
// rest is 23.7 sixty-fourths, so 24/64 becomes 3/8. Rounding can carry into the whole inches, as
// when 3.999 becomes 4.
TEST_F(Display, WritesFractionalInches) {
    const Change named = [](Settings& s) { s.SetFractionalInchSymbol(false); };
    const Case cases[] = {
        // clang-format off
        {0, 6, L"0\""}, {0.5, 6, L"1/2\""}, {100 / 2.54, 6, L"39 3/8\""}, {3.999, 6, L"4\""}, {3.001, 6, L"3\""},
        {-0.75, 6, L"- 3/4\""}, {-0.001, 6, L"-0\""}, {1 / 128., 6, L"1/64\""}, {1 / 64., 4, L"0\""},
        {1 / 3., 4, L"5/16\""}, {2.75, 6, L"2 3/4 in", {named}},
        {2.75, -3, L"3\""}, {2.75, 32767, L"2 3/4\""}, {3e9, 0, L"3.000000000E+09 in"}, {kInfinity, 6, L"INF in"},
        // clang-format on
    };
    for (const Case& inches : cases) {
        // Replaces the context's whole settings object, so nothing leaks from the previous row.
        // The display style has to be set afterwards, or this would wipe it.
        settings = inches.MakeSettings();
        settings.SetEnglishLengthDisplay(KZxUnit::kFractionalInches);
        EXPECT_EQ(Text(*Simple(L"in"), inches.value * 2.54), inches.text);
    }
    // Still uses the fractional inch style from the loop, which turns feet into inches: 1.5 ft
    // reads 18.
    EXPECT_EQ(Text(*Simple(L"ft"), 1.5 * 30.48), L"18\"");
    EXPECT_EQ(Text(*Simple(L"ft"), 1.5 * 30.48, Mode::ValueOnly), L"18");
    EXPECT_EQ(Text(*Simple(L"ft"), 1.0, Mode::UnitsOnly), L"ft");
    EXPECT_EQ(Text(*Simple(L"kin"), 2540.0), L"1000 in");
}

// Rounding comes before the split into feet, so 71.999 becomes 72 inches and reads 6'-0", never
// 5'-12". Dropping the leading zero removes empty feet, and dropping the trailing zero removes
// empty inches.
TEST_F(Display, WritesFeetAndInches) {
    const Case cases[] = {
        // clang-format off
        {0, 6, L"0'-0\""}, {0, 6, L"0'", {noLeading, noTrailing}}, {60, 6, L"5'-0\""}, {60, 6, L"5'", {noTrailing}},
        {100 / 2.54, 6, L"3'-3 3/8\""}, {6, 6, L"6\"", {noLeading}}, {-6, 6, L"-0'-6\""},
        {0.5, 6, L"0'- 1/2\""}, {0.5, 6, L"0'-0 1/2\"", {includeZero}}, {0.5, 6, L"1/2\"", {noLeading}},
        {71.999, 6, L"6'-0\""}, {71.999, 6, L"6'", {noTrailing}}, {0.999, 6, L"1\"", {noLeading, noTrailing}},
        {11.988, 6, L"0'-11 63/64\""}, {kInfinity, 6, L"INF"},
        // clang-format on
    };
    for (const Case& inches : cases) {
        settings = inches.MakeSettings();
        settings.SetEnglishLengthDisplay(KZxUnit::kFeetAndInches);
        for (const wchar_t* unit : {L"in", L"ft"})
            EXPECT_EQ(Text(*Simple(unit), inches.value * 2.54, Mode::ValueOnly), inches.text) << unit;
    }
}

// Precision 0 stops at degrees, 1 at minutes and 2 at whole seconds; each step above adds a
// decimal to the seconds. Rounding happens once, at the last part shown: 10° 15' 29.5" at
// precision 1 stays 10° 15', where rounding the seconds to 30 first would have given 16'. A full
// part carries over, so 59.5 minutes reads 1° 0'.
TEST_F(Display, WritesDegreesMinutesAndSeconds) {
    const Case cases[] = {
        // clang-format off
        {30.5125, 2, L"30° 30' 45\""}, {30.5125, 1, L"30° 31'"}, {30.5125, 0, L"31°"}, {10.495, 0, L"10°"},
        {29.5 / 60, 0, L"0°"}, {-29.5 / 60, 0, L"-0°"}, {10 + 15 / 60. + 29.5 / 3600, 1, L"10° 15'"},
        {59.5 / 60, 1, L"1° 0'"}, {59.5 / 3600, 1, L"0° 1'"}, {59.96 / 3600, 3, L"0° 1' 0.0\""},
        {45 + 0.3 / 3600, 2, L"45°", {hiddenParts}}, {45 + 0.03 / 3600, 3, L"45°", {hiddenParts}},
        {45 + 59.6 / 3600, 2, L"45° 1'", {hiddenParts}}, {0.2, 0, L"", {hiddenZero}},
        {0.4 / 3600, 3, L"0° 0' 0.4\"", {hiddenZero}},
        {89.99999, 2, L"90° 0' 0\""}, {89.99999, 3, L"90° 0' 0.0\""}, {-30.5, 2, L"-30° 30' 0\""},
        {-1e-9, 0, L"0°"}, {-1e-9, -1, L"-0°"}, {10.25, 3, L"10° 15' 0,0\"", {comma}},
        {10.25, 3, L"10° 15' 0\"", {noTrailing}}, {1.5 / 3600, 4, L"0° 0' 1.5\"", {noTrailing}},
        {45, 2, L"45°", {hiddenParts}}, {45 + 30 / 3600., 2, L"45° 30\"", {hiddenParts}},
        {0, 2, L"", {hiddenZero}}, {-1e-5, 2, L"-", {hiddenZero}}, {kInfinity, 2, L"INF °"},
        // clang-format on
    };
    const KZxUnitSimple& degree = *Simple(L"deg");
    for (const Case& degrees : cases) {
        settings = degrees.MakeSettings();
        settings.SetDegreeDisplay(KZxUnit::kDegreesMinutesSeconds);
        settings.SetDisplaySymbol(true);
        EXPECT_EQ(Text(degree, degree.CoreEvaluate(context, degrees.value)), degrees.text);
    }
    settings.SetDisplaySymbol(false);
    // Precision 2 is left over from the last row of the table, which is why the seconds appear
    // without decimals.
    EXPECT_EQ(Text(*New<KZxAngleDocDef>(), degree.CoreEvaluate(context, 1.5)), L"1deg 30' 0\"");
    EXPECT_EQ(Text(*Simple(L"mdeg"), 1.0, Mode::UnitsOnly), L"deg");
}

} // namespace
