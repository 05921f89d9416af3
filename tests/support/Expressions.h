/*
 * Lets a test write an expression in C++ and get the matching tree of nodes. The operators take
 * and return `Tree`, a bare pointer to a node, and C++ precedence decides which operands each of
 * them receives. An operator node goes into the segment of its first operand, while leaves and
 * calls go into the fixture's. The fixture also compares the object count of the transient segment
 * at the start and the end, so a test that leaves objects there fails.
 */
#pragma once

// Expression trees built by hand: `d0 / Number(2) + Call(kSin, {Degrees(30)})`.

#include <support/Host.h>

#include <vexadil/expr/ExprFunctions.h>
#include <vexadil/expr/ExprLeaves.h>
#include <vexadil/expr/ExprOperators.h>
#include <vexadil/graph/Fragment.h>
#include <vexadil/units/Catalogue.h>
#include <vexadil/units/UnitComplex.h>
#include <vexadil/units/UnitManager.h>
#include <vexadil/units/UnitSystem.h>
#include <vexadil/values/Real.h>

/// A node in a segment. It converts from a parameter, and each use as an operand hands the node over.
struct Tree {
    Tree(KZxExprTree* node) : node(node) {}
    // Each conversion makes a new variable node, so a parameter can appear in a tree more than
    // once, unlike a `Tree`.
    template <std::derived_from<KZxScalar> Scalar>
    Tree(const YlmRef<Scalar>& parameter)
        : node(Ylm::New<KZxExprVariable>(Ylm::SegmentOf(parameter), parameter, nullptr)) {}

    KZxExprTree* operator->() const { return node; }

    KZxExprTree* node = nullptr;
};

// `second` is empty for a unary operator and holds one `Tree` for a binary one.
template <class Operator>
Tree Apply(Tree first, std::same_as<Tree> auto... second) {
    return Ylm::New<Operator>(Ylm::SegmentOf(first.node), nullptr, first.node, second.node...);
}

// clang-format off
inline Tree operator+(Tree left, Tree right) { return Apply<KZxExprPlusOp>(left, right); }
inline Tree operator-(Tree left, Tree right) { return Apply<KZxExprBinaryMinusOp>(left, right); }
inline Tree operator*(Tree left, Tree right) { return Apply<KZxExprMultOp>(left, right); }
inline Tree operator/(Tree left, Tree right) { return Apply<KZxExprDivOp>(left, right); }
inline Tree operator%(Tree left, Tree right) { return Apply<KZxExprModuloOp>(left, right); }
inline Tree operator-(Tree operand) { return Apply<KZxExprUnaryMinusOp>(operand); }
// C++ ranks `^` below `+`, so an operator of that name would group `a + b ^ c` as `(a + b) ^ c`.
inline Tree Power(Tree base, Tree exponent) { return Apply<KZxExprPowerOp>(base, exponent); }
// C++ parentheses shape the tree without leaving a node in it; this adds the node.
inline Tree Paren(Tree contents) { return Apply<KZxExprParenOp>(contents); }
// clang-format on

/// A document in millimetres and degrees, with a fragment.
class ExpressionTest : public DocumentTest {
protected:
    using enum KZxExprFunctionOp::FunctionId;

    ExpressionTest() {
        // Held from before the replacement, so that the old unit can still be deleted after it.
        const YlmRef<KZxUnitSimple> replaced = CurrentSystem()->Length();
        CurrentSystem()->ReplaceUnit(Make<KZxUnitMeter>(0.001));
        Ylm::Delete(replaced);
        // Called before the count, so whatever this leaves in the transient segment belongs to the
        // baseline.
        KZxUnitCategory::CategoryList();
        m_transientObjects = Ylm::TransientSegment()->LiveObjectCount();
    }
    // Runs before the members are destroyed, just as the constructor counts after they are made,
    // so both counts include the members' own objects.
    ~ExpressionTest() override { EXPECT_EQ(Ylm::TransientSegment()->LiveObjectCount(), m_transientObjects); }

    KZxUnitSystem* CurrentSystem() const { return manager->System()->CurrentUnitSystem().GetTarget(); }

    // Copies `unit` into the segment for each real, so one constant such as `mm` can serve many.
    YlmRef<KZxReal> MakeReal(const std::wstring& name, double value, const KZxUnitComplex& unit) {
        return Make<KZxReal>(fragment, name, value, Make<KZxUnitComplex>(unit).GetTarget(), false, nullptr, false,
                             false);
    }

    /// The value is the one that is typed, not the internal one.
    KZxExprNumeric* Leaf(double value, const KZxUnitComplex& unit) {
        const double core = unit.CoreEvaluate(KZxUnitContext::WithoutDocument(), value);
        return Ylm::New<KZxExprNumeric>(segment, &unit, core, KZxExprNumeric::kNoPrecision);
    }
    Tree Number(double value) { return Leaf(value, unitless); }
    Tree Number(double value, const KZxUnitComplex& unit) { return Leaf(value, unit); }

    Tree Call(std::uint32_t id, const std::vector<Tree>& arguments, const KZxUnitComplex* unit = nullptr) {
        return WithArguments(Ylm::New<KZxExprFunctionOp>(segment, unit, id), arguments);
    }
    KZxExprExternalFunctionOp* External(const std::wstring& name, const std::vector<Tree>& arguments) {
        auto* call = Ylm::New<KZxExprExternalFunctionOp>(segment);
        call->SplitQualifiedName(name);
        // The returned `Tree` is dropped in favour of `call`, which keeps its concrete type for
        // the caller.
        WithArguments(call, arguments);
        return call;
    }

    /// Fails the test when the evaluation fails.
    static double ValueOf(Tree tree, KZxCoreEvaluateCtx* context = nullptr) {
        double value = 0.0;
        EXPECT_TRUE(tree->CoreEvaluate(value, context));
        return value;
    }
    /// Without trailing zeros, and with "U" for the word of the unitless unit.
    std::wstring TextOf(Tree tree) const {
        const KZxUnitContext context(manager);
        context.DisplaySettings()->SetTrailingZero(false);
        std::wstring text;
        tree->ReconstructString(context, text);
        return Shortened(text);
    }
    static std::wstring Shortened(std::wstring text) {
        const std::wstring word = KZxUnitConstant().UnitStr(true, false);
        // The step after each replacement passes the inserted "U", so it is not searched again. If
        // the word were "ul", "2 ul + 3 ul" would change at 2, then at 8, and end as "2 U + 3 U".
        for (std::size_t at = 0; (at = text.find(word, at)) != std::wstring::npos; ++at)
            text.replace(at, word.size(), L"U");
        return text;
    }

    const KZxUnitComplex unitless{KZxUnitConstant(), true};
    const KZxUnitComplex mm{KZxUnitMeter(0.001), true};
    const KZxUnitComplex cm{KZxUnitMeter(0.01), true};
    const KZxUnitComplex inch{KZxUnitInch(), true};
    const KZxUnitComplex degree{KZxUnitDegree(), true};
    const KZxUnitComplex second{KZxUnitSecond(), true};

    YlmRef<KZxUnitManager> manager = KZxUnitManager::Make(segment);
    YlmRef<KZxFragment> fragment = Make<KZxFragment>();

private:
    static Tree WithArguments(KZxExprVarLenOp* call, const std::vector<Tree>& arguments) {
        for (const Tree& argument : arguments)
            call->AppendOperand(argument.node);
        return call;
    }

    std::size_t m_transientObjects = 0;
};
