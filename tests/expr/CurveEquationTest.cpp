/*
 * Checks equations typed for one coordinate of a curve, from text through unit handling to
 * evaluation, export, cloning and loading. The Coordinate helper makes an equation from text and
 * gives a null reference when the text is refused; At evaluates it at one parameter value. The
 * reals d0 and d1 serve as parameters whose later changes the equations must follow.
 */
#include <support/Equations.h>

#include <vexadil/expr/VariableEquation.h>

#include <numbers>

using namespace WuxEquationCurve;
using testing::ElementsAre;

namespace {

class CurveEquation : public EquationTest {
protected:
    YlmRef<KZxVariableEquation> Coordinate(const std::wstring& text, EquationType type = kParametric,
                                           CoordinateSystem system = kCartesian, int index = 1) {
        YlmRef<KZxVariableEquation> equation;
        KZxVariableEquation::MakeCoordinateEquation(text, type, system, index, fragment, manager, equation, true);
        return equation;
    }

    static double At(KZxVariableEquation& equation, double t) {
        // Starting from NaN makes a comparison fail if the evaluation leaves the value unset.
        double value = NAN;
        equation.CoreEvaluate(t, value);
        return value;
    }

    const YlmRef<KZxReal> d0 = AddReal(L"d0", 2.54), d1 = AddReal(L"d1", 1.0);
};

TEST_F(CurveEquation, WritesOutTheUnitFactors) {
    // clang-format off
    const struct { const wchar_t* text; EquationType type; CoordinateSystem system; int index; const wchar_t* printed; double t, value; } cases[] = {
        {L"10*cos(t*360)", kParametric, kCartesian, 1, L"1 mm * 10 unitless * cos(1 deg * t * 360 unitless)", 0.5, -1},
        {L"5*asin(t)", kParametric, kCartesian, 1, L"1 mm * 5 unitless * ( asin(t) / 1 deg )", 0.5, 15},
        {L"t+90", kParametric, kSpherical, 2, L"1 deg * t + 1 deg * 90 unitless", 90, std::numbers::pi},
        {L"z = t+d1", kParametric, kCylindrical, 3, L"1 mm * t + d1", 2, 1.2},
        {L"2*x", kExplicit, kCartesian, 2, L"2 unitless * x", 3, 6},
    };
    // clang-format on
    for (const auto& [text, type, system, index, printed, t, value] : cases) {
        const YlmRef<KZxVariableEquation> equation = Coordinate(text, type, system, index);
        // Lengths come out in centimetres and angles in radians. For the first case cos(180 deg)
        // is -1, and 10 mm times -1 is -1 cm; for the second asin(0.5) is 30 deg, and 5 mm times
        // 30 is 15 cm.
        ASSERT_TRUE(equation.HasTarget()) << text;
        std::wstring shown;
        equation->GetEquationString(manager, shown);
        EXPECT_EQ(shown, printed);
        EXPECT_EQ(equation->GetOriginalEquationString(), text);
        EXPECT_NEAR(At(*equation, t), value, 1e-12) << text;
        Wuxequation exported;
        EXPECT_TRUE(equation->MakeHostEquation(exported).IsOk());
        EXPECT_NEAR(exported.Evaluate(t), value, 1e-12) << text;
    }
}

TEST_F(CurveEquation, ARefusalLeavesNothingButUsesUpAName) {
    const std::size_t objects = segment->LiveObjectCount();
    for (const wchar_t* text : {L"30 deg", L"t + 1 deg", L"round(t)", L"d0*asin(t)", L"sqrt(asin(t))", L"2 +"})
        EXPECT_TRUE(Coordinate(text).IsNull()) << text;
    // Testing a valid text must not leave objects behind either, so it comes before the count is
    // compared.
    EXPECT_TRUE(KZxVariableEquation::IsValidCoordinateEquation(L"t", kParametric, kCartesian, 1, fragment, manager));
    EXPECT_EQ(segment->LiveObjectCount(), objects);
    EXPECT_THAT(TokensOf(Coordinate(L"t")), testing::Contains("\"e6\""));
}

TEST_F(CurveEquation, FollowsItsParametersThroughRemakeCloneAndLoad) {
    const YlmRef<KZxVariableEquation> equation = Coordinate(L"d0*t^2+d1*t+d0");
    const auto constraint = Make<KZxVariableEquationConstraint>(fragment, equation);
    KZxDependencies dependencies;
    constraint->GetDependencies(&dependencies);
    // Dependencies follow the text from left to right, and d0 is listed twice because it occurs
    // twice.
    ASSERT_EQ(dependencies.size(), 3u);
    EXPECT_TRUE(dependencies[0].GetNode() == d0 && dependencies[1].GetNode() == d1 && dependencies[2].GetNode() == d0);
    // Only the internal parameter is put forward for deletion together with the constraint; d0 is
    // not.
    d1->SetFlag(KZxScalar::kInternalParameter);
    EXPECT_THAT(constraint->GetDeleteNominees().Set(), ElementsAre(d1));

    Wuxequation exported;
    equation->MakeHostEquation(exported);
    d0->SetValue(1);
    // The export keeps the old d0: 2.54 * 4 + 1 * 2 + 2.54 = 14.7. The equation itself follows the
    // change: 1 * 4 + 1 * 2 + 1 = 7, even after a refused remake.
    EXPECT_NEAR(exported.Evaluate(2), 14.7, 1e-12);
    EXPECT_FALSE(equation->MakeCoordinateEquation(L"30 deg", kParametric, kCartesian, 1, fragment, manager, true));
    EXPECT_EQ(At(*equation, 2), 7.0);

    const YlmRef<KZxVariableEquation> clone = CloneOf(equation, {fragment, d0, d1});
    // With the original gone, the clone must stand on nodes of its own, and it is the equation
    // found after the reload.
    delete equation.GetTarget();
    EXPECT_EQ(At(*clone, 2), 7.0);
    EXPECT_TRUE(clone->GetEquationUnits());
    Reload();
    EXPECT_EQ(At(*segment->First<KZxVariableEquation>(), 2), 7.0);
}

TEST_F(CurveEquation, AFailedEvaluationChangesNothing) {
    const YlmRef<KZxVariableEquation> equation = Coordinate(L"d0/t");
    double value = 5;
    // Dividing by t = 0 fails, and value must still hold the 5 it had before.
    const HqxResult result = equation->CoreEvaluate(0, value);
    EXPECT_EQ(std::tuple(result.Code(), result.Line(), value), std::tuple(0xE01300DF, 881, 5));
    EXPECT_EQ(segment->Objects<KZxReal>().back()->GetValue(), 1.0);
    // An equation that was never given a text fails with the same code.
    EXPECT_EQ(KZxVariableEquation().CoreEvaluate(0, value).Code(), 0xE01300DFu);
}

} // namespace
