/*
 * Checks that equations are read, printed and reloaded correctly under a locale with a decimal
 * comma.
 */
#include <support/Equations.h>

#include <clocale>

namespace {

using DecimalComma = EquationTest;

TEST_F(DecimalComma, ChangesOnlyTheDefaultMarkOfPrintedNumbers) {
    InFreshProcess([&] {
        setenv("LOCPATH", LOCALES, 1);
        ASSERT_TRUE(std::setlocale(LC_ALL, "comma"));
        const wchar_t* const text = L"1.25 mm + 2,5e1 µm + 1 1/2\"";
        // In centimetres: 0.125 + 0.0025 + 3.81, so point and comma both count as decimal marks.
        EXPECT_NEAR(ValueOf(text), 3.9375, 1e-12);
        EXPECT_EQ(Printed(*Parse(L"1.25 mm + 0,5").tree), L"1.250 mm + 0.500 mm");
        // The earlier context still printed points; one made under the new locale prints commas.
        context = KZxUnitContext(KZxUnitManager::Make(segment));
        EXPECT_EQ(Printed(*Parse(L"1.25 mm + 0,5").tree), L"1,250 mm + 0,500 mm");

        AddReal(L"größe", 0.125);
        Reload();
        EXPECT_EQ(segment->First<KZxReal>()->GetValue(), 0.125);
    });
}

} // namespace
