/*
 * Checks what can be done with an expression tree besides evaluating it: cloning, comparing,
 * walking, replacing operands, printing, reading it as linear terms, finding constants and
 * functions by name, and dumping. Trees are put together with the fixture's operators and helpers,
 * and the results are checked as text, as values or by the identity of nodes. Several tests keep
 * subtrees in variables of their own so that their node pointers can be compared or handed to an
 * edit.
 */
#include <support/Expressions.h>

#include <vexadil/expr/ExprTerm.h>
#include <vexadil/units/ParserUtil.h>
#include <vexadil/values/SimpleValues.h>

using testing::ElementsAre;

namespace {

using Nodes = std::vector<KZxExprTree*>;

class Trees : public ExpressionTest {
protected:
    // The name is k throughout, yet the printing test expects "pi" and "gravity" for values that
    // match those constants; k appears where no known value fits.
    Tree Constant(double value, const KZxUnitComplex& unit) {
        return Ylm::New<KZxExprConstant>(segment, &unit, value, L"k");
    }
    // Overwrites the unit in place and returns the same tree, not a copy.
    Tree Labelled(Tree tree, const KZxUnitComplex& unit) {
        *tree->Unit() = unit;
        return tree;
    }
    // Evaluates to 2.54 / 2 + 1 * 0.5 = 1.77, as 10 mm counts as 1. A new tree is built per call.
    Tree Example() { return a / Number(2) + Number(10, mm) * Call(kSin, {Number(30, degree)}); }

    const YlmRef<KZxReal> a = MakeReal(L"a", 2.54, mm);
    const YlmRef<KZxReal> b = MakeReal(L"b", 1.0, mm);
};

TEST_F(Trees, ADeepCloneIsEqualAndOutlivesItsSource) {
    // The negated zero brings a constant and a unary operator into the clone without changing the
    // value.
    const Tree source = Example() + -Constant(0, mm);
    const YlmOwned<KZxExprTree> clone(source->DeepCloneExpression(Ylm::TransientSegment()));
    EXPECT_TRUE(clone->IsEqual(source.node));
    // The text has to be taken now, because the source is deleted before the comparison. A clone
    // that shared nodes with it would not survive that.
    const std::wstring text = TextOf(source);
    delete source.node;
    EXPECT_EQ(TextOf(clone.get()), text);
    EXPECT_NEAR(ValueOf(clone.get()), 1.77, 1e-12);

    // The fixture sees to it that the part cloned before the call is not left behind.
    EXPECT_EQ((Example() + Call(kAbs, {External(L"f", {})}))->DeepCloneExpression(Ylm::TransientSegment()), nullptr);
}

TEST_F(Trees, ComparesStructureValuesAndKindsOfUnit) {
    // Numbers match within a tolerance that lies between 5e-9 and 2e-8. 10 mm equals 1 cm, but
    // 2.54 cm does not equal 1 inch although their core values agree. The unit set on a sum is
    // ignored. The question is not symmetric: a number accepts a constant of the same value, but a
    // constant does not accept a number.
    const std::tuple<Tree, Tree, bool> cases[] = {
        {Number(1), Number(1 + 5e-9), true},
        {Number(1), Number(1.00000002), false},
        {Number(10, mm), Number(1, cm), true},
        {Number(2.54, cm), Number(1, inch), false},
        {Number(3), Constant(3, unitless), true},
        {Constant(3, unitless), Number(3), false},
        {Tree(a) + b, Labelled(Tree(a) + b, inch), true},
        {Tree(a) + b, Tree(a) + a, false},
        {Tree(a) + b, Tree(a) - b, false},
        {Paren(a), Tree(a) + b, false},
        {Call(kMax, {a}), Call(kMin, {a}), false},
        {Call(kMax, {a}), Call(kMax, {a, b}), false},
        {External(L"M:f", {a}), External(L"M:f", {a}), true},
        {External(L"M:f", {a}), External(L"N:f", {a}), false},
    };
    for (const auto& [asked, other, isEqual] : cases)
        EXPECT_EQ(asked->IsEqual(other.node), isEqual) << TextOf(asked) << " and " << TextOf(other);
}

TEST_F(Trees, WalksInTheirOrders) {
    const Tree leaf = a;
    const Tree cosine = Call(kCos, {leaf});
    const Tree sine = Call(kSin, {cosine});
    const Tree negated = -Tree(b);
    const Tree sum = sine - negated;

    Nodes all, children, terms, outer, inner, cosines;
    // Gives a node before its operands, left to right; the last of the six is the unnamed variable
    // node for b.
    sum->GatherAllChildren(all);
    sum->GatherImmediateChildren(children);
    sum->GatherExpressionTerms(terms);
    // An empty list of ids admits any function. With false the walk stops at the outermost call,
    // sine; with true it goes inside and lists the inner call first.
    sum->GatherFunctionPrimaryExpressions({}, outer, false);
    sum->GatherFunctionPrimaryExpressions({}, inner, true);
    sum->GatherFunctionPrimaryExpressions({kCos}, cosines, true);
    EXPECT_THAT(all, ElementsAre(sum.node, sine.node, cosine.node, leaf.node, negated.node, testing::_));
    EXPECT_THAT(children, ElementsAre(sine.node, negated.node));
    EXPECT_EQ(terms, children);
    EXPECT_THAT(outer, ElementsAre(sine.node));
    EXPECT_THAT(inner, ElementsAre(cosine.node, sine.node));
    EXPECT_THAT(cosines, ElementsAre(cosine.node));

    KZxExprTree* parent = nullptr;
    EXPECT_TRUE(sum->FindParentInExpr(leaf.node, parent) && parent == cosine.node);
    // The root counts as found but has no parent, so the pointer left over from the search before
    // must be set to null.
    EXPECT_TRUE(sum->FindParentInExpr(sum.node, parent) && !parent);
    EXPECT_FALSE(negated->FindParentInExpr(leaf.node, parent));
}

TEST_F(Trees, ReplacesAChildThatIsKeptOrAlreadyDeleted) {
    const Tree kept = a;
    const Tree doomed = b;
    const Tree sum = kept + doomed;
    // A tree is not its own operand, so there is nothing to replace.
    EXPECT_FALSE(sum->ReplaceChild(sum.node, nullptr));
    // The replacement contains the very node it replaces, which therefore must not be deleted on
    // the way out.
    EXPECT_TRUE(sum->ReplaceChild(kept.node, (Number(2) * kept).node));
    // Made while the doomed node still exists, so the new node cannot receive its address.
    const Tree three = Number(3);
    delete doomed.node;
    EXPECT_TRUE(sum->ReplaceChild(doomed.node, three.node));
    EXPECT_EQ(TextOf(sum), L"2 U * a + 3 U");
}

TEST_F(Trees, TellsWhatTheyUse) {
    const Tree tree = Tree(a) * Make<KZxInt>(fragment, 3, false) + Call(kMax, {b, a, External(L"f", {})});
    KZxReals used;
    // Gives a, b, a: repeats are kept and the integer is passed over. The second question appends
    // to the same list and, without a, adds just b.
    tree->GetParametersUsed(&used, nullptr);
    const KZxReals excluded{a};
    tree->GetParametersUsed(&used, &excluded);
    EXPECT_EQ(used, (KZxReals{a, b, a, b}));

    EXPECT_FALSE(tree->IncludesEquationVariable());
    b->SetCurveEquationVariable(true);
    EXPECT_TRUE(tree->IncludesEquationVariable());
    // The external call stands among the arguments of max and is not reported; as an operand of
    // the sum below it is.
    EXPECT_FALSE(tree->UsesExternalFunction());
    EXPECT_TRUE((tree + External(L"f", {}))->UsesExternalFunction());
}

TEST_F(Trees, PrintAsTheyAreWritten) {
    const KZxUnitComplex radian(KZxUnitRadian(), true);
    // The base of a power gets brackets unless it is a Paren, which prints its own with spaces
    // inside. A rescale call prints the units of its last two operands without their numbers, so 5
    // inch becomes "in". The source after a module's bar is left out.
    const std::pair<Tree, const wchar_t*> cases[] = {
        {-Paren(Tree(a) - b) % a, L"-( a - b ) % a"},
        {Power(a, Number(2)), L"(a) ^ 2 U"},
        {Power(Paren(a), b), L"( a ) ^ b"},
        {Labelled(Paren(Labelled(a, cm)), inch), L"( a cm )in"},
        {Constant(3.141592654, radian) * Constant(980.665, mm) * Constant(2.71828, mm), L"pi rad * gravity * k"},
        {Call(kMax, {a, Call(kRandom, {})}), L"max(a;rand())"},
        {Call(kReservedA, {a}), L"(a)"},
        {Call(kInUnits, {a, Number(5, inch), Number(1, degree)}), L"rescale(a;in;deg)"},
        {Tree(External(L"f", {a, b})) + External(L"M.N|source:g", {}), L"VBA:f(a;b) + M.N:g()"},
    };
    for (const auto& [tree, text] : cases)
        EXPECT_EQ(TextOf(tree), text);

    // A context without a manager has no display settings, and the defaults serve.
    KZxUnitContext context(nullptr);
    std::wstring text;
    EXPECT_TRUE(Example()->ReconstructString(context, text));
    // For this equation type the base of a power is printed without the added brackets.
    context.SetEquationType(KZxUnitContext::kCurveEquation);
    // Printing appends to the string it is given, so the first text stays in front of the
    // separator.
    EXPECT_TRUE(Power(a, b)->ReconstructString(context, text += L"; "));
    EXPECT_EQ(Shortened(text), L"a / 2.000 U + 10.000 mm * sin(30.0 deg); a ^ b");
}

TEST_F(Trees, StopPrintingAtAParameterThatIsGone) {
    const Tree tree = Call(kMax, {Paren(Tree(a) + b), a}) + a;
    delete b.GetTarget();
    std::wstring text;
    EXPECT_FALSE(tree->ReconstructString(KZxUnitContext(manager), text));
    // What was printed before the failure stays. One bracket still follows the unknown name,
    // without the space that Paren puts before its own; the second argument and the last term are
    // missing.
    EXPECT_EQ(text, L"max(( a + " + KZxUnitParserUtil::GetUnknownVariableName() + L")");
}

TEST_F(Trees, ANumbersOwnFormatDoesNotSpreadToTheNext) {
    KZxExprNumeric* fraction = Leaf(1.5, inch);
    fraction->SetValueFormat(KZxUnit::kFractionalInches);
    fraction->SetPrecision(1);
    KZxExprNumeric* decimal = Leaf(0.3, inch);
    decimal->SetPrecision(1);
    const Tree sum = Tree(fraction) + decimal + Number(2, inch);

    // The flag decides whether the decimal's own precision of 1 counts: "0.300" without it, "0.3"
    // with it. The last number has no precision of its own and prints three digits both times.
    for (const auto& [reuse, expected] :
         {std::pair(false, L"1 1/2\" + 0.300 in + 2.000 in"), std::pair(true, L"1 1/2\" + 0.3 in + 2.000 in")}) {
        KZxUnitDisplaySettings settings;
        settings.SetReuseInitialPrecision(reuse);
        // Printing is handed a pointer to the settings, so the copy shows whether a number's own
        // format was left behind in them.
        const KZxUnitDisplaySettings before = settings;
        std::wstring text;
        sum->ReconstructString(KZxUnitContext(manager, nullptr, &settings, nullptr), text);
        EXPECT_EQ(text, expected);
        EXPECT_EQ(settings, before);
    }
}

TEST_F(Trees, ReadAsTermsAndAConstant) {
    using Terms = std::vector<std::pair<YlmRefBase, double>>;
    // Builds a new a * a per call, as the two cases that use it each need a tree of their own.
    const auto nonLinear = [&] { return Paren(Tree(a) * a); };
    const struct {
        Tree tree;
        int type;
        Terms terms;
        double constant;
    } cases[] = {
        {Number(3) * Paren(a + Number(2, cm)) - b / Number(4) + a, 2, {{b, -0.25}, {a, 4}}, 6},
        {-Paren(a - Number(3)), 2, {{a, -1}}, 3},
        {Number(5) - Paren(a + Number(1)) * Number(2), 2, {{a, -2}}, 3},
        {Tree(a) - a, 2, {{a, 0}}, 0},
        {Number(2) + Power(Number(2), Call(kRandom, {})), 1, {}, 0},
        {Tree(a) * b, 3, {{a, 1}, {b, 1}}, 0},
        {Number(1) / a, 3, {{a, 1}}, 0},
        {a % Number(2), 3, {{a, 1}}, 0},
        {Call(kSin, {a * Number(2)}), 3, {{a, 2}}, 0},
        {nonLinear() - b / Number(0), 3, {{a, 2}, {b, -1}}, 0},
        {b / Number(0) - nonLinear(), 0, {}, 0},
        {a + Call(kAcos, {Number(2)}), 0, {}, 0},
        // Without a parameter a subtree is constant, even where it fails to evaluate: the unit check counts on that.
        {Call(kAcos, {Number(2)}) * Paren(Number(1) / Number(0)), 1, {}, 0},
    };
    for (const auto& expected : cases) {
        SCOPED_TRACE(testing::PrintToString(TextOf(expected.tree)));
        KZxExprTree::EquationType worst{};
        KZxExprTermList list;
        double constant = 0.0;
        EXPECT_EQ(expected.tree->IsLinear(worst, list, constant), expected.type);
        EXPECT_EQ(expected.tree->Linearity(), expected.type);
        Terms terms;
        // The list holds pointers that the caller must free, so variables and coefficients are
        // copied out before DeleteTerms.
        for (const KZxExprTerm* term : list)
            terms.emplace_back(term->GetVariable(), term->GetCoefficient());
        DeleteTerms(list);
        EXPECT_EQ(terms, expected.terms);
        EXPECT_EQ(constant, expected.constant);
    }
}

TEST_F(Trees, ComeFromTheNamesOfConstantsAndFunctions) {
    KZxExprConstant* constant = nullptr;
    const YlmRef<KZxUnitComplex> radian = Make<KZxUnitComplex>(KZxUnitRadian(), true);
    EXPECT_FALSE(KZxUnitParserUtil::LookupConstant(L"a", segment, nullptr, constant));
    ASSERT_TRUE(KZxUnitParserUtil::LookupConstant(L"gravity", segment, nullptr, constant));
    EXPECT_NEAR(constant->Unit()->DisplayEvaluate(KZxUnitContext(manager), ValueOf(constant)), 9.80665, 1e-12);
    EXPECT_EQ(constant->Unit()->GetPartialPower(KZxUnitSecond::kRegisteredIndex), -2.0);
    // The name is known but an angle does not fit it, so the lookup succeeds and sets the constant
    // to null. The unit survives this call, as the next one passes it again.
    EXPECT_TRUE(KZxUnitParserUtil::LookupConstant(L"gravity", segment, radian.GetTarget(), constant) && !constant);
    ASSERT_TRUE(KZxUnitParserUtil::LookupConstant(L"pi", segment, radian.GetTarget(), constant));
    EXPECT_EQ(TextOf(constant), L"pi rad");
    // The unit object passed in no longer exists after the lookups, so a caller must not go on
    // using it.
    EXPECT_TRUE(radian.IsTargetDeleted());

    // Every function that prints a name is found again under it.
    for (std::uint32_t id = kCos; id <= kAtanh; id = id == kRandom ? kInUnits : id + 1) {
        const std::wstring text = TextOf(Call(id, {}));
        KZxExprFunctionOp* call = nullptr;
        std::uint32_t count = 0;
        // A call without arguments prints as its name and "()", so cutting two characters leaves
        // the name.
        ASSERT_TRUE(KZxUnitParserUtil::LookupFunction(text.substr(0, text.size() - 2), segment, &mm,
                                                      KZxUnitContext(manager), call, count));
        EXPECT_EQ(call->GetFunctionId(), id);
        // The unit is offered to every lookup, but just the kInUnits call may take it.
        EXPECT_EQ(*call->Unit() == mm, id == kInUnits) << id;
    }
}

TEST_F(Trees, DumpTheirUnitAndOperands) {
    std::vector<IDumpObj*> children;
    std::vector<std::wstring> names;
    std::wstring label;
    (Tree(a) + b)->Dump_Children(IDumpObj::kDefaultChildren, label, children);
    KZxExprTerm term(a, 2.0);
    // Adds to the children of the sum already collected, so "[Variable]" follows the sum's three
    // entries.
    term.Dump_Children(IDumpObj::kDefaultChildren, label, children);
    for (IDumpObj* child : children)
        child->Dump_Name(names);
    // The names are read first, because some of the dumped objects may be temporaries that end
    // here.
    Ylm::DisposeOfTemporaries(children);
    term.Dump_Name(names);
    EXPECT_THAT(names, ElementsAre(L"[Unit]", L"[Left]", L"[Right]", L"[Variable]", L"KZxExprTerm", L"\"a\""));
}

} // namespace
