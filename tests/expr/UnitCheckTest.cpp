/*
 * Checks which unit an expression tree works out to and which unit a bare number gets from its
 * place in the tree. UnitOf runs UnitEvaluate and turns the result into text; PostParseAnalysis
 * rewrites the bare numbers in place, and TextOf then shows what they became. Evaluation stores
 * units on the nodes, so the cases build operators of their own around the shared x. The last
 * tests nest deeply enough that repeated work would not finish in useful time.
 */
#include <support/Expressions.h>

namespace {

/// A host's number, which will not say whether it is linear.
struct Unanalysable : KZxExprNumeric {
    YLM_DECLARE_CLASS(Unanalysable, KZxExprNumeric)
    using KZxExprNumeric::KZxExprNumeric;
    EquationType Linearize(EquationType&, KZxExprTermList*, double&) override { return kNotAnalysable; }
};
REGISTER_TEST_CLASS(Unanalysable);

class UnitCheck : public ExpressionTest {
protected:
    /// As the parser makes a number that is typed without a unit where millimetres are expected.
    Tree Bare(double value) {
        KZxExprNumeric* leaf = Leaf(value, mm);
        // Only this flag tells the leaf from Number(value, mm): in the analysis cases x *
        // Number(2, mm) keeps its mm, while the bare 2 and 3 on either side of x become unitless.
        leaf->SetAutoUnit(true);
        return leaf;
    }

    /// "incompatible", or the text of the unit.
    std::wstring UnitOf(Tree tree, bool acceptUnitlessAngles = false) {
        KZxUnitComplex unit;
        if (tree->UnitEvaluate(Ylm::TransientSegment(), unit, acceptUnitlessAngles) != KZxUnit::kEvalSuccess)
            return L"incompatible";
        std::wstring text;
        unit.ReconstructString(context, text, 0.0, KZxUnitSimple::UnitsOnly);
        return Shortened(text);
    }

    const YlmRef<KZxReal> x = MakeReal(L"x", 2.54, mm);
    const KZxUnitContext context{manager};
    KZxPostParseCtx analysis{segment, &context, &mm, nullptr, manager.GetTarget()};
};

TEST_F(UnitCheck, WorksOutTheUnitOfEveryKindOfNode) {
    // The parenthesis is labelled in seconds by hand while x inside stays in mm. The table expects
    // "s", so a unit set on the node wins over that of its operand.
    const Tree relabelled = Paren(x);
    *relabelled->Unit() = second;
    // Builds a new mm + s sum for each use, because evaluation stores units on operators and a
    // shared tree could carry them into the next case.
    const auto mismatch = [&] { return x + Number(1, second); };
    // Sums and remainders take the unit of the left operand, so 10 mm + 2 in gives mm. An exponent
    // is computed first: 4 / 2 makes (1 in)^2 an area, which may be subtracted from x * x.
    // Functions differ in what they demand: sin refuses a plain 30, asinh does not look inside its
    // argument, and max takes mm from its first argument without comparing the second.
    const std::pair<Tree, const wchar_t*> cases[] = {
        {Number(10, mm) + Number(2, inch), L"mm"},
        {-Paren(Number(2, inch) % x), L"in"},
        {-mismatch() * x, L"incompatible"},
        {Tree(x) * x / Number(1, second), L"mm^2/s"},
        {Tree(x) * x - Power(Number(1, inch), Number(4) / Number(2)), L"mm^2"},
        {Power(x, x), L"incompatible"},
        {relabelled, L"s"},
        {Call(kSin, {Number(30, degree)}), L"U"},
        {Call(kSin, {Number(30)}), L"incompatible"},
        {Call(kAsinh, {Call(kSin, {Number(30)})}), L"U"},
        {Call(kAtan, {Number(1)}), L"rad"},
        {Call(kFloor, {x}), L"incompatible"},
        {Call(kExp, {x}), L"U"},
        {Call(kExp, {mismatch()}), L"incompatible"},
        {Call(kSqrt, {Power(x, Number(2))}), L"mm"},
        {Call(kSqrt, {mismatch()}), L""},
        {Call(kPow, {x, Number(3)}), L"mm^3"},
        {Call(kPow, {x}), L"incompatible"},
        {Call(kMax, {x, Number(1, second)}), L"mm"},
        {Call(kAbs, {}), L"incompatible"},
        {Call(kRandom, {}), L"U"},
        {Call(kInUnits, {mismatch()}, &inch), L"in"},
        {External(L"f", {mismatch()}), L""},
    };
    for (const auto& [tree, unit] : cases)
        EXPECT_EQ(UnitOf(tree), unit) << TextOf(tree);
    EXPECT_EQ(UnitOf(Call(kSin, {Number(30)}), true), L"U");
}

TEST_F(UnitCheck, AnOperatorKeepsItsUnitButNotAsAWrittenOne) {
    const Tree sum = Number(2, inch) + x;
    const Tree tree = Paren(sum);
    UnitOf(tree);
    EXPECT_EQ(*sum->Unit(), inch);
    EXPECT_EQ(TextOf(tree), L"( 2 in + x )");
}

TEST_F(UnitCheck, GivesBareNumbersTheUnitOfTheirPlace) {
    // A product needs the expected mm once. In 2 * 3 the first bare factor takes it and the second
    // becomes unitless; beside x both do, since x already supplies the length. A sum passes mm on
    // to its terms, an exponent is unitless, and missing arguments do not stop the analysis.
    const std::pair<Tree, const wchar_t*> cases[] = {
        {x / Bare(2) + Bare(10) * Call(kSin, {Bare(30)}), L"x / 2 U + 10 mm * sin(30 deg)"},
        {Bare(2) * Bare(3), L"2 mm * 3 U"},
        {Number(2) * Bare(3), L"2 U * 3 mm"},
        {Bare(2) * x * Bare(3), L"2 U * x * 3 U"},
        {Bare(2) * Paren(Bare(3) + Number(1, inch)), L"2 U * ( 3 mm + 1 in )"},
        {Bare(2) * Paren(Number(1, inch) + Bare(3)), L"2 U * ( 1 in + 3 mm )"},
        {x * Number(2, mm), L"x * 2 mm"},
        {Bare(2) / x, L"2 mm / x"},
        {Power(Bare(2), -Bare(3)), L"(2 mm) ^ -3 U"},
        {Call(kLn, {Bare(2)}) + Call(kExp, {Bare(2)}), L"ln(2 U) + exp(2 mm)"},
        {Call(kPow, {Bare(2), Call(kCos, {Bare(3)})}), L"pow(2 mm;cos(3 U))"},
        {Call(kPow, {Bare(2)}) + Call(kInUnits, {}), L"pow(2 mm) + rescale()"},
        {Call(kInUnits, {Call(kSin, {Bare(2)}), Number(1, inch)}), L"rescale(sin(2 U);in)"},
    };
    for (const auto& [tree, text] : cases) {
        EXPECT_EQ(tree->PostParseAnalysis(analysis), KZxUnit::kAnalysed);
        EXPECT_EQ(TextOf(tree), text);
    }

    // A zero divisor stops the analysis, where x / Bare(2) went through, and both bare numbers
    // then keep the mm they were made with.
    const Tree stuck = Paren(x / Bare(0)) * Bare(2);
    EXPECT_EQ(stuck->PostParseAnalysis(analysis), KZxUnit::kNotLinear);
    EXPECT_EQ(TextOf(stuck), L"( x / 0 mm ) * 2 mm");

    // Numbers alone make a constant product, but a host's node among them answers for itself.
    const Tree host = Ylm::New<Unanalysable>(segment, &mm, 1.0, KZxExprNumeric::kNoPrecision);
    const Tree hosted = Bare(2) * Call(kSin, {host});
    EXPECT_EQ(hosted->PostParseAnalysis(analysis), KZxUnit::kNotLinear);
    EXPECT_EQ(TextOf(hosted), L"2 mm * sin(10 mm)");
}

TEST_F(UnitCheck, AnglesNeedAUnitSystemAndCanBeStrippedAgain) {
    const Tree sine = Call(kSin, {Bare(30)});
    KZxPostParseCtx withoutManager = analysis;
    withoutManager.unitManager = nullptr;
    sine->PostParseAnalysis(withoutManager);
    EXPECT_EQ(TextOf(sine), L"sin(30 mm)");

    // The first pass must turn 30 mm into 30 deg, so that the second, with stripping on, has an
    // angle to strip.
    sine->PostParseAnalysis(analysis);
    analysis.stripAnglesInTrig = true;
    sine->PostParseAnalysis(analysis);
    EXPECT_EQ(TextOf(sine), L"sin(30 U)");
}

// Each of these would take longer than anyone waits if every level did the work of the one below it twice.
TEST_F(UnitCheck, AnalysesLongProductsAndDeepCallsPromptly) {
    const auto flickering = [&] { return Paren(Bare(2) + Number(1, inch)); };
    Tree plain = Number(1, mm);
    Tree leftNested = flickering();
    Tree rightNested = flickering();
    Tree calls = Bare(2);
    // Work that doubled at each of these 60 levels would come to 2^60 steps, about 10^18.
    for (int depth = 0; depth < 60; ++depth) {
        plain = plain * Number(1, mm);
        leftNested = leftNested * Paren(Number(1, inch) + Bare(2));
        rightNested = Number(1, inch) * Paren(Number(1, inch) + Bare(2) * rightNested);
        calls = Call(kInUnits, {calls, Number(1, inch)});
    }
    for (const Tree& tree : {plain, leftNested, rightNested, calls})
        EXPECT_EQ(tree->PostParseAnalysis(analysis), KZxUnit::kAnalysed);
    EXPECT_EQ(UnitOf(plain), L"mm^61");
}

// Stripping angles turns each cosine's argument back and forth, and every level analyses the call below it twice.
TEST_F(UnitCheck, AnalysesNestedProductsThatItGoesThroughTwiceAtEveryLevel) {
    analysis.replacementUnit = &unitless;
    analysis.stripAnglesInTrig = true;
    const auto nested = [&](int depth) {
        Tree tree = Bare(1);
        while (depth-- > 0)
            tree = Bare(2) * Number(3, second) * Call(kCos, {tree});
        return tree;
    };
    // Depth 4 ends quickly even if each level doubles the work, at 16 times; depth 40 would need
    // about 10^12 and so shows that results are reused.
    EXPECT_EQ(nested(4)->PostParseAnalysis(analysis), KZxUnit::kAnalysed);
    EXPECT_EQ(nested(40)->PostParseAnalysis(analysis), KZxUnit::kAnalysed);
}

} // namespace
