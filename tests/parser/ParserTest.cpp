/*
 * Feeds equation texts to the parser and checks the value, the printed form or the span blamed for
 * a failure. Parse returns a status, 1 for success and 0 for failure, with a span and an
 * expression tree, and most tests look at one of these. The fixture holds the parameter w, and
 * tests steer the parser through the shared context: equation type, lookup function, excluded
 * functions and display settings. Further tests use the trees after parsing, or call the parser's
 * entry points for units, single numbers and leading names directly.
 */
#include <support/Equations.h>

#include <vexadil/expr/ExprFunctions.h>
#include <vexadil/expr/ExprLeaves.h>
#include <vexadil/expr/ExprTerm.h>

#include <Hqx/ScopedValue.h>

#include <cfenv>
#include <numbers>

namespace {

// A count of zero or less gives an empty text, which the sums of a single term below depend on.
std::wstring Repeated(const std::wstring& text, int times) {
    std::wstring result;
    while (times-- > 0)
        result += text;
    return result;
}

class Parser : public EquationTest {
protected:
    // Gives the span of a failed parse, or -1, -1 if the text parsed, so comparing with a real
    // span also checks that the parse failed. The result with its tree dies inside the lambda,
    // before the second count, so any object still alive in the segment then was left behind by
    // the parser.
    Span FailureSpan(const std::wstring& text) {
        const std::size_t objects = segment->LiveObjectCount();
        const auto [status, span] = [&] {
            const Parsed parsed = Parse(text);
            return std::pair(parsed.status, parsed.span);
        }();
        EXPECT_EQ(segment->LiveObjectCount(), objects);
        return status == 0 ? span : Span{-1, -1};
    }

    // Lengths are held in centimetres, so w is one inch, or 25.4 mm.
    const YlmRef<KZxReal> w = AddReal(L"w", 2.54);
};

// A bare number takes the expected unit: 7 as mm is 0.7 cm. Powers rank below products and signs
// and group from the left, so 2*3^2 is (2*3)^2 = 36, -2^2 is 4 and 2^3^2 is 8^2 = 64. In 3/4 in
// the fraction is one number, 0.75 * 2.54 = 1.905, but 3/5 in is 3 divided by 5 in, or 3 / 12.7. A
// call may go without its closing bracket at the end of the text, as in max(1;2 cm.
TEST_F(Parser, GivesValuesInInternalUnits) {
    // clang-format off
    const struct { const wchar_t *text, *expected; double value; } cases[] = {
        {L"q = w * 2 + 1 1/2\"", L"mm", 8.89}, {L"5'-6 1/2\" + 10 mm", L"mm", 169.91}, {L"= 7", L"mm", 0.7},
        {L"w/2+10*sin(30)", L"mm", 1.77}, {L"w = 2 mm * w / (1 cm)", L"mm", 0.508}, {L"max(1;2 cm", L"mm", 2},
        {L"sin(30)", L"unitless", 0.5}, {L"2*3^2", L"unitless", 36}, {L"2^3^2", L"unitless", 64}, {L"-2^2", L"unitless", 4},
        {L"8 % 3 - 1 - 1", L"unitless", 0}, {L"pi rad", L"deg", std::numbers::pi}, {L"30°30'", L"deg", 0.532325421858270},
        {L"-5 Cel", L"K", 268.16}, {L"-5 K", L"K", -5}, {L"2 m^2", L"m^2", 20000}, {L"3 kg m/s^2", L"N", 300},
        {L"3/4 in", L"mm", 1.905}, {L"3/5 in", L"unitless", 3 / 12.7}, {L"1 1/2 mm", L"mm", 0.15},
        {L"(-1)^17.67e2", L"unitless", -1}, {L"(-1)^19.9e2", L"unitless", 1},
        // The sum fails to get a unit under a root that ignores the failure, and 3 is still made unitless.
        {L"sqrt((2 s - 2) + 2^0.5*(3 + 4 in))", L"mm", 4.314052674786196},
    };
    // clang-format on
    for (const auto& [text, expected, value] : cases)
        EXPECT_NEAR(ValueOf(text, expected), value, 1e-12) << text;
}

// Positions count from 1. A binary operator without a right side is blamed itself, as the plus of
// 2 + at 3, while an operand missing after a sign or bracket is reported just past the text, as 4
// for 2+-. An unclosed plain bracket is an error, unlike an unclosed call.
TEST_F(Parser, ReportsTheSpanOfBadCharacters) {
    // clang-format off
    const std::pair<const wchar_t*, Span> cases[] = {
        {L"", {0, 1}}, {L"q = ", {0, 5}}, {L"2 +", {3, 3}}, {L"-", {2, 2}}, {L"(1 + 2", {2, 7}}, {L"3 # 4", {3, 6}},
        {L"nobody", {1, 6}}, {L"1 + nobody", {3, 3}}, {L"2 w", {3, 3}}, {L"2 (3)", {3, 3}}, {L"mm = 1", {1, 2}},
        {L"2+-", {4, 4}}, {L"2*-+3", {4, 4}}, {L"2*(", {4, 4}}, {L"2+max(1", {8, 8}}, {L"sin(1;-)", {8, 8}},
        {L"(2+-)", {5, 5}}, {L"max(1)", {6, 6}}, {L"sin 1", {1, 3}}, {L"2 (mm", {3, 6}}, {L"2 mm^-1", {5, 8}},
        {L"pi m", {1, 2}}, {L"pi m/s", {1, 2}}, {L"pi mrad", {1, 2}}, {L"1 m^2000000000", {4, 15}},
        {L"1 (m^100)^100", {10, 14}},
    };
    // clang-format on
    for (const auto& [text, span] : cases)
        EXPECT_EQ(FailureSpan(text), span) << text;
    // With false as the third argument a name before the equals sign is not accepted, and the sign
    // at position 3 is blamed.
    EXPECT_EQ(Parse(L"w = 1", L"mm", false).span, Span(3, 3));
    // A failed parse still hands over a tree of what was read before the failure.
    EXPECT_EQ(Printed(*Parse(L"2 +").tree), L"2.000 mm");
}

// Brackets, signs and calls may nest 256 deep. The 257th is the one blamed, whatever the length of
// the text after it.
TEST_F(Parser, LimitsNestingAndDepth) {
    EXPECT_EQ(FailureSpan(Repeated(L"(", 100000)), Span(257, 257));
    EXPECT_EQ(FailureSpan(Repeated(L"-", 100000)), Span(257, 257));
    // Each abs( takes 4 characters, so 256 calls fill 1024 and the name of the next one lies at
    // 1025 to 1027.
    EXPECT_EQ(FailureSpan(Repeated(L"abs(", 1000) + L"1"), Span(1025, 1027));
    EXPECT_EQ(FailureSpan(L"1 " + Repeated(L"(", 100000)), Span(259, 259));
    // A chain of sums is limited too. Each +1 takes two characters after the first 1, so the
    // 2000th plus sign is at 4000. With 1999 of them the sum is 2000 mm, or 200 cm.
    EXPECT_EQ(FailureSpan(L"1" + Repeated(L"+1", 2000)), Span(4000, 4000));
    EXPECT_NEAR(ValueOf(L"1" + Repeated(L"+1", 1999)), 200, 1e-9);
    EXPECT_NEAR(ValueOf(Repeated(L"(", 256) + L"1" + Repeated(L")", 256)), 0.1, 1e-12);
    EXPECT_EQ(Parse(L"1 mm" + Repeated(L"*1 mm", 40)).status, 1);
}

// Nothing here measures time. If each level doubled the work, 40 levels would need 2^40 steps,
// about 10^12, and the test would not come to an end.
TEST_F(Parser, AnalysesSumsOfNestedCallsOfProductsInTimeWithTheirSize) {
    // With the angles of trigonometric calls stripped, each level of these goes through the level below twice.
    KZxExpressionModificationFunctionCtx unchanged{[](KZxExprTree*&, void*, KZxUnitComplex&) {}};
    context.SetExprModFnCtx(&unchanged);
    const struct { int depth, terms; } cases[] = {{4, 1}, {10, 1}, {10, 3}, {9, 7}, {8, 14}, {7, 40}, {16, 1}, {40, 2}};
    for (const wchar_t* level : {L"2*3L*cos(", L"2*3 mm*cos("}) {
        for (const auto& [depth, terms] : cases) {
            // With a depth of 2 and the first level text this gives 2*3L*cos(2*3L*cos(1)).
            const std::wstring term = Repeated(level, depth) + L"1" + Repeated(L")", depth);
            const std::wstring text = term + Repeated(L" + " + term, terms - 1);
            EXPECT_EQ(Parse(text).status, 1) << level << " " << depth << " deep, " << terms << " terms";
        }
    }

    // Here the numbers below cycle through their states as the digits of a counter do, so the analysis gives up.
    std::wstring mixed;
    for (const wchar_t* level : {L"2*3 mm*ln(", L"2*3L*sin(", L"2*3 mm*ln(", L"2*3 deg*cosh(", L"2*3 in*sqrt(",
                                 L"1.5*3L*tan(", L"2*3 deg*tan(", L"2*3L*exp(", L"2*3 deg*sin(", L"2*3 mm*cos(",
                                 L"2*3 mm*sqrt(", L"2*3 deg*tan(", L"2*3 mm*ln(", L"2*3L*sin("})
        mixed += level;
    // None of the calls is closed, which the parser accepts at the end of a text, so the missing
    // brackets are not what fails here.
    mixed += L"2*exp(1 mm + " + Repeated(L"2*exp(", 14) + L"2";
    const Parsed parsed = Parse(mixed, L"unitless");
    EXPECT_EQ(parsed.status, 0);
    // Giving up blames the whole text, from 1 to one past its last character, and not a single
    // place in it.
    EXPECT_EQ(parsed.span, Span(1, static_cast<int>(mixed.size()) + 1));
}

TEST_F(Parser, ChecksUnitsWithoutASignalWhenTheHostUnmasksFloatFaults) {
    // The unit's power overflows, and combining it with another gives no number.
    AddReal(L"h", 0.0);
    const std::wstring text = L"(w)-2/-1/w^(1e308/h)";
    // Parsed first with faults masked, as the reference for the second parse.
    const Parsed masked = Parse(text);
    constexpr int kFaults = FE_DIVBYZERO | FE_INVALID | FE_OVERFLOW;
    // Clears the flags that the first parse may have raised, since on some hardware a pending one
    // can fire as soon as its fault is unmasked.
    std::feclearexcept(FE_ALL_EXCEPT);
    // Set up before the faults are unmasked, so they are masked again however the test is left.
    const HqxScopeExit restore([] { fedisableexcept(FE_ALL_EXCEPT); });
    feenableexcept(kFaults);
    const Parsed unmasked = Parse(text);
    // The parser has to give the host its own fault mask back.
    EXPECT_EQ(fegetexcept(), kFaults);
    EXPECT_EQ(unmasked.status, masked.status);
    EXPECT_EQ(unmasked.span, masked.span);
}

// Here a power binds tighter than a product: 2*3^2 is 2*9 = 18, where the default equation type
// gives 36. The percent sign is no operator in this type and is blamed at 3.
TEST_F(Parser, GivesPowersTheirUsualRankInCurveEquations) {
    context.SetEquationType(KZxUnitContext::kCurveEquation);
    EXPECT_EQ(ValueOf(L"2*(3)^2", L"unitless"), 18);
    EXPECT_EQ(ValueOf(L"2*3^2", L"unitless"), 18);
    EXPECT_EQ(FailureSpan(L"8 % 3"), Span(3, 3));
    // Printed, the base gains a unit, which takes the power sign.
    EXPECT_EQ(FailureSpan(L"2^w"), Span(0, 0));
}

TEST_F(Parser, PrintsWhatItParsedAndFollowsARename) {
    EXPECT_EQ(Printed(*Parse(L"w/2+10*sin(30)").tree), L"w / 2.000 unitless + 10.000 mm * sin(30.0 deg)");
    const Parsed parsed = Parse(L"w + 1 mm");
    // The tree refers to the parameter and not to its name, so the tree parsed before the rename
    // prints the new one. The old name is unknown from then on.
    EXPECT_TRUE(w->SetName(L"width").IsOk());
    context.DisplaySettings()->SetReuseInitialPrecision(true);
    EXPECT_EQ(Printed(*parsed.tree), L"width + 1 mm");
    EXPECT_EQ(FailureSpan(L"w"), Span(1, 1));
    EXPECT_EQ(w->SetName(L"mm").Code(), 0xE01300DAu);

    // The tree is released by its owner here and handed to w as its new root.
    w->SetRoot(Parse(L"25.4 mm").tree.release());
    std::wstring shown;
    manager->Parser()->DisplaySettings().SetCommaDelimiter();
    EXPECT_TRUE(w->GetDisplayValue(manager, shown));
    EXPECT_EQ(shown, L"25,4 mm");

    manager->Parser()->DisplaySettings().SetGeneralPrecision(5);
    Reload();
    // Fetched from the segment again, because the settings must be read from the loaded parser and
    // not from the one that was changed.
    const KZxUnitDisplaySettings& loaded = segment->First<KZxUnitEquationParser>()->DisplaySettings();
    EXPECT_TRUE(loaded.GetGeneralPrecision() == 5 && loaded.GetDecimalVsComma());
}

// The source tree is destroyed before the clone is evaluated, so the clone cannot lean on it. With
// w at 2.54 the result is 1.27 + 0.5 = 1.77, and with the lookup answering 10 it is 5 + 0.5 = 5.5.
TEST_F(Parser, GivesTreesThatCanBeClonedAskedForValuesAndReadAsTerms) {
    Parsed parsed = Parse(L"w/2+10*sin(30)");
    const YlmOwned<KZxExprTree> clone(parsed.tree->DeepCloneExpression(segment));
    EXPECT_TRUE(clone->IsEqual(parsed.tree.get()));
    parsed.tree.reset();
    KZxCoreEvaluateCtx asking;
    asking.lookup = [](void*, YlmRef<KZxReal>) { return 10.0; };
    double own = 0.0, asked = 0.0;
    EXPECT_TRUE(clone->CoreEvaluate(own, nullptr) && clone->CoreEvaluate(asked, &asking));
    EXPECT_NEAR(own, 1.77, 1e-12);
    EXPECT_NEAR(asked, 5.5, 1e-12);

    const YlmRef<KZxReal> v = AddReal(L"v", 1.0);
    KZxExprTree::EquationType type = KZxExprTree::kNotAnalysable;
    KZxExprTermList terms;
    double constant = 0.0;
    // Like terms are gathered: 3*(w + 2) - v/4 + w becomes 4*w - 0.25*v + 6, with 2 cm counting as
    // 2.
    EXPECT_EQ(Parse(L"3 unitless*(w+2 cm)-v/4 unitless+w").tree->IsLinear(type, terms, constant), KZxExprTree::kLinear);
    ASSERT_EQ(terms.size(), 2u);
    EXPECT_TRUE(terms.front()->GetVariable() == v && terms.front()->GetCoefficient() == -0.25);
    EXPECT_TRUE(terms.back()->GetVariable() == w && terms.back()->GetCoefficient() == 4);
    EXPECT_NEAR(constant, 6, 1e-12);
    // The terms belong to the caller once IsLinear has filled the list.
    DeleteTerms(terms);
}

TEST_F(Parser, AsksTheHostForNamesAndHonoursExcludedFunctions) {
    // Answers the name s with the parameter passed as the context pointer, here w, and every other
    // name with null.
    KZxExternalVariableLookupFunctionCtx lookup{[](void* real, const std::wstring& name) {
                                                    return YlmRef<KZxReal>(name == L"s" ? static_cast<KZxReal*>(real)
                                                                                        : nullptr);
                                                },
                                                w.GetTarget()};
    context.SetLookupFnCtx(&lookup);
    // Directly after a number the unit wins, after an operator the parameter.
    EXPECT_EQ(Printed(*Parse(L"2 s * s", L"mm s").tree), L"2.000 s * w");
    context.SetExcludedFunctions({KZxExprFunctionOp::kSin});
    EXPECT_EQ(FailureSpan(L"sin(1)"), Span(1, 3));

    // Replaces the whole context, along with the lookup and the exclusions, and shows that one
    // made from a null pointer is enough to parse.
    context = KZxUnitContext(nullptr);
    EXPECT_EQ(Parse(L"cos(1)").status, 1);
}

// A composite such as N is kept for display and resolved only in the expanded form: s/N is s / (kg
// m/s^2), which gives s^3/( kg m ).
TEST_F(Parser, MultipliesUnitsAndKeepsCompositesForDisplay) {
    // clang-format off
    const struct { const wchar_t *text, *shown, *expanded; } cases[] = {
        {L"kg m/s^2", L"kg m/s^2", L"kg m/s^2"}, {L"(m/s)/s", L"m/s^2", L"m/s^2"},
        {L"m N", L"N m", L"kg m^2/s^2"}, {L"s/N", L"s/N", L"s^3/( kg m )"},
    };
    // clang-format on
    for (const auto& [text, shown, expanded] : cases) {
        std::wstring shownText, expandedText;
        UnitOf(text)->ReconstructString(context, shownText, 0, KZxUnitSimple::UnitsOnly);
        UnitOf(text)->ReconstructString(context, expandedText, 0, KZxUnitSimple::ExpandedUnitsOnly);
        EXPECT_EQ(shownText, shown);
        EXPECT_EQ(expandedText, expanded);
    }
    EXPECT_EQ(UnitOf(L"m^0.5")->LoneFactor()->PartialPower(), 0.5);

    // ParseUnit can fail and still deliver the unit read so far: it stops at the slash, position
    // 2, and leaves m in partial.
    KZxUnitComplex* partial = nullptr;
    KZxParserResult result;
    EXPECT_EQ(KZxUnitEquationParser::ParseUnit(segment, L"m/2", partial, result, context), 0);
    EXPECT_TRUE(result.StartBadChar() == 2 && *partial == *UnitOf(L"m"));
}

// A single number is read more generously than an equation: 3/5 in is 0.6 in here, or 1.524 cm,
// and not 3 divided by 5 in.
TEST_F(Parser, ReadsASingleNumberOrALeadingName) {
    // clang-format off
    const struct { const wchar_t* text; double value; Span span; } cases[] = {
        {L"-3/4", -0.075, {0, 0}}, {L"3/5 in", 1.524, {0, 0}}, {L"1 1/2\"", 3.81, {0, 0}},
        {L"", 0, {-1, -1}}, {L"w", 0, {0, 0}}, {L"1/0", 0, {3, 3}}, {L"1 + 2", 0, {3, 3}}, {L"1/3 w", 0, {2, 2}},
    };
    // clang-format on
    for (const auto& [text, value, span] : cases) {
        KZxExprTree* tree = nullptr;
        KZxParserResult result;
        // A value of 0 in the table marks a text that has to be refused, so no case can expect a
        // true zero.
        EXPECT_EQ(KZxUnitEquationParser::ParseSimpleExpression(text, tree, UnitOf(L"mm").get(), result, segment),
                  value != 0);
        EXPECT_NEAR(tree ? Ylm::Cast<KZxExprNumeric>(tree)->GetCoreValue() : 0, value, 1e-12) << text;
        EXPECT_EQ(Span(result.StartBadChar(), result.EndBadChar()), span) << text;
    }
    // Only the first text gives a new name, and its right side need not be valid. The other calls
    // must leave name as it is, so w is still there after the loop.
    std::wstring name;
    for (const wchar_t* text : {L"w = #", L"sin = 1", L"1 = 1", L"q + 1", L""})
        KZxUnitEquationParser::ParseNewNameInExpression(fragment, text, name, context);
    EXPECT_EQ(name, L"w");
}

} // namespace
