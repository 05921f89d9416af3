/*
 * Builds small expression trees by hand and checks what evaluating them, or turning them into
 * curves, gives. The results are compared in three ways: the value of a success, what a failure
 * leaves in the result, and what the exported curve returns. Later tests add a context, whose unit
 * system changes how parameters and angles are taken and whose lookup supplies the values of
 * reals. The last group evaluates the same tree repeatedly, with edits or trapping floating-point
 * faults in between, since a first evaluation and later ones run by different means and must
 * agree.
 */
#include <support/Expressions.h>
#include <support/ExternalModule.h>

#include <vexadil/units/ParserUtil.h>
#include <vexadil/values/SimpleValues.h>

#include <Hqx/ScopedValue.h>
#include <Wux/Equation.h>

#include <bit>
#include <cfenv>
#include <cfloat>
#include <functional>
#include <numbers>

namespace {

// Put into the result before an evaluation, so that finding it there afterwards means the
// evaluation wrote nothing. It must differ from the results expected of the nodes.
constexpr double kUntouched = -77.0;
constexpr double kPi = std::numbers::pi;

class Evaluation : public ExpressionTest {
protected:
    Tree Of(std::uint32_t id, double x) { return Call(id, {Number(x)}); }
    // On its own this division leaves DBL_MAX behind, and so does a Paren round it; under a sum, a
    // negation or max the result stays untouched.
    Tree Failing() { return Number(1) / Number(0); }

    /// What a failed evaluation leaves in its result.
    static double FailureOf(Tree tree, KZxCoreEvaluateCtx* context = nullptr) {
        double value = kUntouched;
        EXPECT_FALSE(tree->CoreEvaluate(value, context));
        return value;
    }

    // A core value of 2.54 stands for 25.4 mm, as lengths are held in centimetres: Number(10, mm)
    // counts as 1. GoogleTest constructs a new fixture for each test, so tests may change or
    // delete these two reals.
    const YlmRef<KZxReal> d0 = MakeReal(L"d0", 2.54, mm);
    const YlmRef<KZxReal> d1 = MakeReal(L"d1", 1.0, mm);
};

TEST_F(Evaluation, GivesOperatorsAndFunctionsTheirValues) {
    // The first case is 2.54 / 2 + 1 * 0.5 = 1.77. Floor and ceil take a value within a rounding
    // error of 3 as 3, round moves halves away from zero, and % keeps the sign of its left
    // operand. Min succeeds here although its third operand fails, whereas max in the failure test
    // fails on its second. A divisor of 1e-8 still divides; 1e-9 counts as zero there.
    const std::pair<Tree, double> cases[] = {
        {d0 / Number(2) + Number(10, mm) * Call(kSin, {Number(30, degree)}), 1.77},
        {-Paren(Tree(d0) - d1), -1.54},
        {Number(-8) % Number(3), -2},
        {Power(Number(2), Number(10)), 1024},
        {Number(1) / Number(1e-8), 1e8},
        {Of(kFloor, 2.9999999999999996), 3},
        {Of(kCeil, 3.0000000000000004), 3},
        {Of(kRound, -2.5), -3},
        {Of(kRound, 3e9 + 0.5), 3e9 + 1},
        {Of(kSign, -5), 0},
        {Of(kAbs, -0.5), 0.5},
        {Of(kMin, 2), 2},
        {Call(kMin, {Number(2), Number(3), Failing()}), 2},
        {Call(kMax, {Number(NAN), Number(1)}), 1},
        {Call(kPow, {Number(3), Number(2)}), 9},
    };
    for (const auto& [tree, value] : cases)
        EXPECT_NEAR(ValueOf(tree), value, 1e-12) << TextOf(tree);

    // Rounding -0.4 must give plus zero, which a comparison by value could not tell from minus
    // zero.
    EXPECT_FALSE(std::signbit(ValueOf(Of(kRound, -0.4))));
    for (int i = 0; i < 100; ++i)
        EXPECT_NEAR(ValueOf(Call(kRandom, {})), 0.5, 0.5);
}

TEST_F(Evaluation, AgreesWithTheExportedCurveOnEveryFunctionThatHasOne) {
    // The hyperbolic rows use x = ln 2, where the results are short: cosh is (2 + 1/2) / 2 = 1.25,
    // sinh is 0.75 and tanh 0.75 / 1.25 = 0.6. The last row shows that a power without an exponent
    // gives its base back.
    const struct {
        std::uint32_t id;
        double x, value;
    } cases[] = {
        {kCos, kPi / 3, 0.5},
        {kSin, kPi / 6, 0.5},
        {kTan, kPi / 4, 1},
        {kAcos, 0.5, kPi / 3},
        {kAsin, 0.5, kPi / 6},
        {kAtan, 1, kPi / 4},
        {kCosh, std::log(2), 1.25},
        {kSinh, std::log(2), 0.75},
        {kTanh, std::log(2), 0.6},
        {kAcosh, 1.25, std::log(2)},
        {kAsinh, 0.75, std::log(2)},
        {kAtanh, 0.6, std::log(2)},
        {kSqrt, 9, 3},
        {kExp, std::log(2), 2},
        {kLn, std::exp(2), 2},
        {kLog, 1000, 3},
        {kPow, 7, 7},
    };
    for (const auto& [id, x, value] : cases) {
        Wuxequation curve;
        EXPECT_NEAR(ValueOf(Of(id, x)), value, 1e-12) << id;
        // The curve's variable is d0, so x takes its place in Evaluate and the 2.54 that d0 holds
        // has no influence.
        EXPECT_TRUE(Call(id, {d0})->MakeHostEquation(curve, d0).IsOk());
        EXPECT_NEAR(curve.Evaluate(x), value, 1e-12) << id;
    }
}

TEST_F(Evaluation, FailsWithTheValueThatBelongsToTheNode) {
    // The value left by a failure depends on the node at the root. A quotient leaves DBL_MAX even
    // when it is the dividend that failed, while a sum, a negation and max leave the result alone.
    // Asin leaves 1 even for -1.5, so that is no clamped argument. The external call fails but
    // still leaves 2 + 3 = 5.
    const std::pair<Tree, double> cases[] = {
        {Number(1) / Number(1e-9), DBL_MAX},
        {Of(kAcos, 2) / Number(1), DBL_MAX},
        {Paren(Failing()), DBL_MAX},
        {Failing() + Number(2), kUntouched},
        {-Failing(), kUntouched},
        {Call(kMax, {Number(1), Failing()}), kUntouched},
        {Of(kAsin, -1.5), 1},
        {Make<KZxInt>(fragment, 3, false), 0},
        {Call(kSin, {}), kUntouched},
        {Of(kNoFunction, 1), kUntouched},
        {Of(kReservedA, 1), kUntouched},
        {Of(99, 1), kUntouched},
        {External(L"f", {Number(2), Number(3)}), 5},
    };
    for (const auto& [tree, value] : cases)
        EXPECT_EQ(FailureOf(tree), value) << TextOf(tree);
}

TEST_F(Evaluation, CatchesOnlyTheFaultsThatTheHostHasUnmasked) {
    const Tree overflow = Number(1e308) * Number(10);
    // The quotient 1e311 overflows below the root, so the fault strikes an operand and not the
    // product itself. That is why this tree leaves its result untouched, while the plain overflow,
    // which strikes at the root, leaves 1.
    const Tree above = Number(2) * (Number(1e308) / Number(1e-3));
    const Tree root = Of(kSqrt, -1);
    const Tree byNaN = Number(1) / Number(NAN);
    EXPECT_EQ(ValueOf(overflow), HUGE_VAL);

    // The overflow just evaluated has raised sticky flags, which are lowered before trapping is
    // switched on.
    std::feclearexcept(FE_ALL_EXCEPT);
    // The set of trapping faults outlives a function call, so it is reset on every way out;
    // otherwise later tests would run with traps on.
    const HqxScopeExit masked([] { fedisableexcept(FE_ALL_EXCEPT); });
    feenableexcept(FE_OVERFLOW);
    EXPECT_EQ(FailureOf(overflow), 1.0);
    EXPECT_EQ(FailureOf(above), kUntouched);
    EXPECT_EQ(FailureOf(External(L"f", {Number(1e308), Number(1e308)})), 1.0);
    // The square root of -1 is an invalid operation, not an overflow, so with that fault still
    // masked it succeeds with NaN.
    EXPECT_TRUE(std::isnan(ValueOf(root)));
    // Evaluating, whether it fails or not, must leave the host's choice of trapping faults as it
    // was.
    EXPECT_EQ(fegetexcept(), FE_OVERFLOW);

    // This adds to the faults already enabled; overflow keeps trapping.
    feenableexcept(FE_INVALID);
    EXPECT_EQ(FailureOf(root), 1.0);
    // Arithmetic on a quiet NaN raises no invalid fault, and a NaN divisor is not taken for zero,
    // so this succeeds.
    EXPECT_TRUE(std::isnan(ValueOf(byNaN)));
}

TEST_F(Evaluation, AsksTheLookupForEachOccurrenceFromLeftToRight) {
    KZxReals asked;
    KZxCoreEvaluateCtx context;
    context.lookupData = &asked;
    // The lambda captures nothing, so its list comes in through lookupData.
    context.lookup = [](void* data, YlmRef<KZxReal> real) {
        static_cast<KZxReals*>(data)->push_back(real);
        return 10.0;
    };
    // With 10 for every real this is 10 * 10 - 10 = 90, whatever d0 and d1 hold.
    EXPECT_EQ(ValueOf(Tree(d1) * d0 - d1, &context), 90.0);
    // d1 occurs twice and is asked for twice: an answer is not reused within one evaluation.
    EXPECT_EQ(asked, (KZxReals{d1, d0, d1}));
}

TEST_F(Evaluation, TakesVariablesAndAnglesButNotNumbersInTheUnitSystem) {
    KZxCoreEvaluateCtx context;
    context.unitSystem = CurrentSystem();
    // Under this unit system d0 is read as 25.4, in millimetres, but Number(10, mm) still counts
    // as its core value 1, hence 26.4. Sine takes degrees and asin gives them, while acosh, whose
    // result is no angle, is left as it is.
    const std::pair<Tree, double> cases[] = {
        {d0 + Number(10, mm), 26.4}, {Of(kSin, 30), 0.5}, {Of(kAsin, 0.5), 30}, {Of(kAcosh, 1.25), std::log(2)}};
    for (const auto& [tree, value] : cases)
        EXPECT_NEAR(ValueOf(tree, &context), value, 1e-12) << TextOf(tree);
    // The 1 that a failing acos leaves is not converted to degrees.
    EXPECT_EQ(FailureOf(Of(kAcos, 2), &context), 1.0);

    double value = 0.0;
    const Tree warm = Number(26.84, KZxUnitComplex(KZxUnitCelsius(), true));
    EXPECT_NEAR(ValueOf(warm), 300.0, 1e-9);
    EXPECT_TRUE(warm->ZeroAdjustCoreEvaluate(true, value, nullptr));
    EXPECT_NEAR(value, 26.84, 1e-9);
}

TEST_F(Evaluation, EvaluatesInGivenUnitsAtAnyDepthAndLeavesTheContextAlone) {
    // The second and third operands name the length and angle units in which the first is
    // evaluated; the result comes back as a core value.
    const auto inInches = [&](Tree tree) { return Call(kInUnits, {tree, Number(1, inch), Number(1, degree)}, &mm); };
    KZxCoreEvaluateCtx context;
    // In inches d0 is 1 and sin(30 degrees) is 0.5, so the sum is 1.5, which returns to core units
    // as 1.5 * 2.54 = 3.81.
    EXPECT_NEAR(ValueOf(inInches(d0 + Of(kSin, 30)), &context), 1.5 * 2.54, 1e-12);
    // In inches d0 - 1 is 0, so the division inside fails. The check after it thus covers the
    // context after a success and after a failure.
    EXPECT_EQ(FailureOf(inInches(Number(1) / (d0 - Number(1))), &context), kUntouched);
    EXPECT_EQ(context.unitSystem, nullptr);

    Tree nested = d0;
    // An inner call hands its outer one the core value 2.54, not 1 inch, so dividing by 2.54 gives
    // 1 again and each level yields 2.54. The innermost level reads d0 as 1 already and divides by
    // 1.
    for (int depth = 0; depth < 100; ++depth)
        nested = inInches(nested / Number(depth == 0 ? 1 : 2.54));
    EXPECT_NEAR(ValueOf(nested), 2.54, 1e-12);
}

TEST_F(Evaluation, FindsAndInvokesTheHostsFunctions) {
    OneModuleHost<QixExternalFunctionMgr> host(database.Interfaces());
    host.sources[L"Area"] = L"a * b";
    const KZxUnitContext units(manager);
    KZxCoreEvaluateCtx context(units);

    KZxExprFunctionOp* call = nullptr;
    std::uint32_t count = 0;
    // The part before the colon is 5 + 2039 + 4 = 2048 characters long. Two dots in a row are
    // accepted below, so repeated dots alone do not make a lookup fail.
    const std::wstring tooLong = L"Tools" + std::wstring(2039, L'.') + L"Math:Area";
    // With c_str() all the elements are character pointers, as the deduced initializer list needs
    // one common type.
    for (const std::wstring name : {L"Area", L"Tools:Area", L"Tools.Math:Volume", tooLong.c_str()})
        EXPECT_FALSE(KZxUnitParserUtil::LookupFunction(name, segment, nullptr, units, call, count)) << name;
    // A failed lookup would leave nothing to call, so this must stop the test rather than go on.
    ASSERT_TRUE(KZxUnitParserUtil::LookupFunction(L"Tools..Math:Area", segment, nullptr, units, call, count));
    EXPECT_EQ(count, 2u);

    // The lookup tells how many arguments the function takes but leaves appending them to the
    // caller.
    call->AppendOperand(Number(3).node);
    call->AppendOperand(Tree(d1).node);
    EXPECT_EQ(ValueOf(call, &context), 3.0);
    d1->SetValue(-1.0);
    // The same call reads d1 anew, and with -1 in it is expected to fail and leave 1, not the
    // product -3.
    EXPECT_EQ(FailureOf(call, &context), 1.0);
}

TEST_F(Evaluation, GivesATemplatesModuleTheSourceThatTheCallCarries) {
    OneModuleHost<QixStaticExternalFunctionMgr> host(Ylm::StaticInterfaceSet());
    KZxExprExternalFunctionOp* call = External(L"Tools.Math|old:Area", {Number(2), Number(3)});
    // The new source contains a bar itself, and the host must receive it whole.
    call->SetNameAfterBar(L"a | b");
    KZxCoreEvaluateCtx context;
    context.segment = segment;
    // Outside the template segment the call fails and leaves the sum 2 + 3; inside it the host's
    // function gives the product 6.
    EXPECT_EQ(FailureOf(call, &context), 5.0);
    context.segment = Ylm::TemplateSegment();
    EXPECT_EQ(ValueOf(call, &context), 6.0);
    EXPECT_EQ(host.sources[L"Area"], L"a | b");
}

TEST_F(Evaluation, GivesTheSameOutcomeEachTime) {
    // From its second evaluation on, a tree runs a flat form of itself.
    const Tree trees[] = {
        d0 / Number(2) + Number(10, mm) * Call(kSin, {Number(30, degree)}),
        -Paren(Tree(d0) - d1) * Power(d1, Number(2)) % Number(3),
        Call(kMin, {Number(2), d0, Failing()}),
        Call(kPow, {d0}) - Call(kPow, {d1, Number(0.5)}),
        Number(1) / Paren(d0 - Number(2.54)),
        Number(2) * (Failing() + d0),
        d0 / Paren(Of(kAcos, 2)),
        d1 - Of(kAsin, -1.5),
        Tree(Make<KZxInt>(fragment, 3, false)) * d0,
        Paren(Make<KZxInt>(fragment, 3, false)),
        Call(kSin, {}) + d0,
        Number(1e308) * d0 + Of(kSqrt, -1),
        Number(-NAN) + Number(NAN) * Paren(-Number(NAN)),
        External(L"f", {Number(2), d1}) * d0,
        Call(kInUnits, {d0 + Of(kSin, 30), Number(1, inch), Number(1, degree)}, &mm),
    };
    KZxReals asked;
    KZxCoreEvaluateCtx asking;
    asking.lookupData = &asked;
    asking.lookup = [](void* data, YlmRef<KZxReal> real) {
        static_cast<KZxReals*>(data)->push_back(real);
        // The nth question is answered with 2n, so asking in another order changes the value as
        // well as the list. The count starts again because the list is emptied after each
        // evaluation.
        return 2.0 * static_cast<double>(static_cast<KZxReals*>(data)->size());
    };
    const HqxScopeExit masked([] { fedisableexcept(FE_ALL_EXCEPT); });
    // The masked round has to come first, as feenableexcept can only add faults.
    for (const int faults : {0, FE_OVERFLOW | FE_INVALID}) {
        feenableexcept(faults);
        for (const Tree& tree : trees) {
            for (KZxCoreEvaluateCtx* context : {static_cast<KZxCoreEvaluateCtx*>(nullptr), &asking}) {
                // Starting both results from the same number makes failures that write nothing
                // compare equal too.
                double first = kUntouched;
                const bool succeeded = tree->CoreEvaluate(first, context);
                const KZxReals firstAsked = std::exchange(asked, {});
                for (int again = 0; again < 2; ++again) {
                    double value = kUntouched;
                    EXPECT_EQ(tree->CoreEvaluate(value, context), succeeded) << TextOf(tree);
                    // Comparing bits lets a NaN equal itself and still tells apart the signs of
                    // NaNs and zeros.
                    EXPECT_EQ(std::bit_cast<std::uint64_t>(value), std::bit_cast<std::uint64_t>(first)) << TextOf(tree);
                    EXPECT_EQ(std::exchange(asked, {}), firstAsked) << TextOf(tree);
                }
            }
        }
    }
}

TEST_F(Evaluation, GivesTheRightNaNOfTwoWhicheverWayItWasBuilt) {
    for (int time = 0; time < 3; ++time) {
        // The sign bit is what tells the two NaNs apart here. The expected one is the right
        // operand's, although x86 arithmetic passes on its first source operand, so the order in
        // which operands reach the instruction matters.
        EXPECT_FALSE(std::signbit(ValueOf(Number(-NAN) + Number(NAN))));
        EXPECT_TRUE(std::signbit(ValueOf(Number(NAN) * Number(-NAN))));
        EXPECT_FALSE(std::signbit(ValueOf(Paren(Number(-NAN)) * d0 * Number(NAN))));
    }
}

TEST_F(Evaluation, FollowsEditsOfATreeThatItEvaluatedBefore) {
    KZxExprNumeric* factor = Leaf(2, unitless);
    auto* call = static_cast<KZxExprFunctionOp*>(Call(kMax, {d1}).node);
    const Tree tree = Tree(d0) * factor + call;
    const auto expect = [&](double value) {
        // Two evaluations after each edit check the one that first meets the change and the one
        // that follows it.
        for (int time = 0; time < 2; ++time)
            EXPECT_DOUBLE_EQ(ValueOf(tree), value);
    };
    expect(2.54 * 2 + 1);
    factor->SetCoreValue(3);
    expect(2.54 * 3 + 1);
    d0->SetValue(1.0);
    expect(1.0 * 3 + 1);
    call->AppendOperand(Number(5).node);
    expect(1.0 * 3 + 5);
    // ReplaceChild does not delete the operand it takes out; the test does so itself, once the
    // tree no longer holds it.
    tree->ReplaceChild(call, Number(7).node);
    delete call;
    expect(1.0 * 3 + 7);
    // The variable node stays in the tree but its parameter is gone, so the sum fails without
    // writing.
    Ylm::Delete(d0);
    for (int time = 0; time < 2; ++time)
        EXPECT_EQ(FailureOf(tree), kUntouched);
}

TEST_F(Evaluation, LetsALookupEvaluateTheSameTreeAndEditOthers) {
    struct Trees {
        Tree evaluated;
        KZxExprNumeric* elsewhere;
    };
    KZxExprNumeric* elsewhere = Leaf(4, unitless);
    const Tree other = Number(2) * elsewhere;
    Trees trees{Tree(d0) + Number(1), elsewhere};
    KZxCoreEvaluateCtx context;
    context.lookupData = &trees;
    context.lookup = [](void* data, YlmRef<KZxReal> real) {
        const auto& [evaluated, number] = *static_cast<Trees*>(data);
        // This edits a tree other than the one being evaluated. The running tree asks for one
        // real, so the number rises by 1 per round and `other` gives 8, 10 and 12.
        number->SetCoreValue(number->GetCoreValue() + 1);
        double inner = 0.0;
        // The null context keeps the inner evaluation from calling this lookup again, which would
        // never end.
        EXPECT_TRUE(evaluated->CoreEvaluate(inner, nullptr));
        return inner + real->GetNominalValue();
    };
    for (int time = 0; time < 3; ++time) {
        EXPECT_EQ(ValueOf(other), 2 * (4.0 + time));
        // The lookup returns 3.54 + 2.54, and the outer sum adds its 1: 7.08.
        EXPECT_DOUBLE_EQ(ValueOf(trees.evaluated, &context), 2.54 + 1 + 2.54 + 1);
    }
}

TEST_F(Evaluation, SeesWhatALookupChangesWhileItRuns) {
    // Evaluated once without a context, then twice with a lookup that makes the change; the second evaluation on runs
    // the flat form, which must go on from the nodes as the lookup left them.
    d0->SetValue(1.0);
    d1->SetValue(2.0);
    const auto replacing = [this](Tree sum) {
        // The old right operand is deleted while the sum that held it is still being evaluated.
        // Clearing the pointer makes later calls do nothing, so the swap happens once.
        return [this, sum, right = sum->GetOperands()[1].get()]() mutable {
            if (right) {
                sum->ReplaceChild(right, Number(7).node);
                delete std::exchange(right, nullptr);
            }
        };
    };
    const Tree later = Tree(d0) + Tree(d1) * Call(kSqrt, {d1});
    const Tree constant = Tree(d0) + Number(2) * Number(3);
    KZxExprNumeric* five = Leaf(5, unitless);
    const Tree changing = Tree(d0) + five;
    struct {
        Tree tree;
        std::function<void()> edit;
        double values[3];
    } cases[] = {
        {later, replacing(later), {1 + 2 * std::sqrt(2.0), 8, 8}},
        {constant, replacing(constant), {7, 8, 8}},
        {changing, [five] { five->SetCoreValue(five->GetCoreValue() + 10); }, {6, 16, 26}},
    };
    for (auto& [tree, edit, values] : cases) {
        KZxCoreEvaluateCtx editing;
        editing.lookupData = &edit;
        editing.lookup = [](void* data, YlmRef<KZxReal> real) {
            (*static_cast<std::function<void()>*>(data))();
            return real->GetNominalValue();
        };
        EXPECT_DOUBLE_EQ(ValueOf(tree), values[0]);
        EXPECT_DOUBLE_EQ(ValueOf(tree, &editing), values[1]) << TextOf(tree);
        EXPECT_DOUBLE_EQ(ValueOf(tree, &editing), values[2]) << TextOf(tree);
    }
}

TEST_F(Evaluation, ExportsASnapshotOfTheOtherParameters) {
    Wuxequation curve;
    const Tree tree = d0 * Power(d1, Number(3)) - -Paren(d1 / Number(4)) + Call(kPow, {Number(10, mm) + d1, Number(2)});
    ASSERT_TRUE(tree->MakeHostEquation(curve, d1).IsOk());
    d0->SetValue(100.0);
    // d0 went into the curve as 2.54, so setting it to 100 afterwards has no effect. With d1 = 2
    // the parts are 2.54 * 8, 2 / 4 and (1 + 2)^2.
    EXPECT_NEAR(curve.Evaluate(2.0), 2.54 * 8 + 0.5 + 9, 1e-12);
}

TEST_F(Evaluation, ReportsTheLeftmostThingThatNoCurveCanHold) {
    const Tree integer = Make<KZxInt>(fragment, 3, false);
    // In the first case both operands are unfit and the left one is reported. In the last, abs and
    // the % inside it are both unfit, and the inner one is reported. The place recorded in the
    // result is compared along with the code, so changing either breaks a case.
    const std::tuple<Tree, HqxResTypeBase, std::string, int> cases[] = {
        {integer + Number(1) % Number(2), 0xE01300DB, "Units\\ExprTree", 2390},
        {d0 * External(L"f", {}), 0xE01300DC, "Units\\ExprTree", 1986},
        {Call(kRandom, {}), 0xE01300DD, "Units\\ExprTree", 1441},
        {Of(kAbs, 1), 0xE01300DD, "Units\\ExprTree", 1545},
        {Call(kAbs, {Number(1) % Number(2)}), 0xE01300DE, "Units\\ExprBuiltinOp", 1134},
    };
    for (const auto& [tree, code, file, line] : cases) {
        Wuxequation curve;
        const HqxResult result = tree->MakeHostEquation(curve, d1);
        EXPECT_EQ(std::tuple(result.Code(), result.File(), result.Line()), std::tuple(code, file, line));
    }
}

} // namespace
