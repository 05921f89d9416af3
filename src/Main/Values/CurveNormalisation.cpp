// The host's curves are in centimetres and radians, while users write them with plain numbers that mean the document's
// units. These rewrites put the missing unit factors into the tree.

#include <vexadil/expr/VariableEquation.h>

#include <vexadil/expr/ExprFunctions.h>
#include <vexadil/expr/ExprLeaves.h>
#include <vexadil/expr/ExprOperators.h>
#include <vexadil/units/Catalogue.h>
#include <vexadil/units/UnitSystem.h>

#include <Units/Parser/Dimension.h>

#include <Hqx/ScopedValue.h>

namespace {

using Call = KZxExprFunctionOp;
using Tree = YlmOwned<KZxExprTree>;
using Nodes = std::vector<KZxExprTree*>;

Nodes TermsOf(KZxExprTree& tree) {
    Nodes terms;
    tree.GatherExpressionTerms(terms);
    return terms;
}

/// Inner calls come first, so rewriting the arguments of one never deletes a call that is still to come.
Nodes CallsIn(KZxExprTree& tree, const std::set<int>& ids, bool insideArguments) {
    Nodes calls;
    tree.GatherFunctionPrimaryExpressions(ids, calls, insideArguments);
    return calls;
}

/// Each rewrite works on a copy and returns it, or null to leave the tree as it is.
class Normaliser {
public:
    Normaliser(KZxVariableEquationExpressionModificationFnData& data, const KZxUnitSystem& system)
        : m_data(data), m_angle(system.InstanceAngle(*data.context, Ylm::TransientSegment())) {}

    /// Reads plain-number terms in the expected unit, and those within trigonometric calls in the angle unit.
    Tree NormalizeTerms(KZxExprTree& tree, const KZxUnitComplex& expected) {
        Tree clone(tree.DeepCloneExpression(m_data.segment));
        if (!clone || !m_angle)
            return nullptr;
        bool changed = m_data.isFirstPass && NormalizeCalls(clone, expected);

        const KZxDimension wanted = DimensionOf(expected);
        Nodes plainTerms;
        for (KZxExprTree* term : TermsOf(*clone)) {
            const KZxDimension dimension = DimensionOf(*term);
            if (dimension.AgreesWith(m_plain))
                plainTerms.push_back(term);
            else if (!dimension.AgreesWith(wanted))
                return nullptr;
        }
        for (KZxExprTree* term : plainTerms)
            MultiplyByUnitFactor(clone, term, expected);
        changed |= !plainTerms.empty();
        return changed && DimensionOf(*clone).AgreesWith(wanted) ? std::move(clone) : nullptr;
    }

private:
    /// True when the argument of a trigonometric call was rewritten.
    bool NormalizeCalls(Tree& tree, const KZxUnitComplex& expected) {
        const HqxScopedValue nested(m_data.isFirstPass, false);
        if (Tree rewritten = NormalizeAngleResults(*tree, expected, true))
            tree = std::move(rewritten);
        bool changed = false;
        for (KZxExprTree* call : CallsIn(*tree, m_takingAngles, true)) {
            if (const KZxExprTree::Operands arguments = call->GetOperands(); arguments.size() == 1)
                changed |= ReplaceArgument(*call, arguments[0].get(), NormalizeTerms(*arguments[0], *m_angle));
        }
        return changed;
    }

    /// In terms that mix angles into the expected unit, turns the results of arc functions into plain numbers.
    Tree NormalizeAngleResults(KZxExprTree& tree, const KZxUnitComplex& expected, bool isTop) {
        Tree clone(tree.DeepCloneExpression(m_data.segment));
        for (KZxExprTree* call : isTop ? CallsIn(*clone, {}, true) : Nodes())
            NormalizeAngleResultsInArguments(*static_cast<Call*>(call));

        std::vector<int> allowed{kAngleFamily, kUnitlessFamily};
        if (const KZxUnitSimple* simple = expected.LoneFactor(); simple && simple->PartialPower() == 1.0)
            allowed.push_back(simple->RegisteredIndex());
        const KZxDimension wanted = DimensionOf(expected);
        bool changed = false;
        for (KZxExprTree* term : TermsOf(*clone)) {
            const KZxDimension dimension(*term, m_data.context->TransientSegment(), true);
            if (dimension.IsEmpty())
                return nullptr;
            if (dimension.AgreesWith(wanted) || dimension.AgreesWith(m_plain) ||
                !dimension.BaseType().CheckUnits(allowed))
                continue;
            for (KZxExprTree* call : CallsIn(*term, m_givingAngles, false)) {
                DivideByUnitFactor(clone, call, *m_angle);
                changed = true;
            }
        }
        return changed ? std::move(clone) : nullptr;
    }

    void NormalizeAngleResultsInArguments(Call& call) {
        const auto id = static_cast<int>(call.GetFunctionId());
        if (!m_takingAngles.contains(id) && !m_takingNumbers.contains(id))
            return;
        const KZxUnitComplex& unit = m_takingAngles.contains(id) ? *m_angle : m_unitless;
        const KZxExprTree::Operands arguments = call.GetOperands();
        for (const Tree& argument : arguments.size() > 2 ? arguments.first(1) : arguments)
            ReplaceArgument(call, argument.get(), NormalizeAngleResults(*argument, unit, false));
    }

    static bool ReplaceArgument(KZxExprTree& call, KZxExprTree* argument, Tree replacement) {
        if (!replacement)
            return false;
        call.ReplaceChild(argument, replacement.release());
        delete argument;
        return true;
    }

    void MultiplyByUnitFactor(Tree& root, KZxExprTree* node, const KZxUnitComplex& unit) {
        Wrap(root, node, [&] { return New<KZxExprMultOp>(nullptr, UnitFactor(unit), node); });
    }

    void DivideByUnitFactor(Tree& root, KZxExprTree* node, const KZxUnitComplex& unit) {
        Wrap(root, node,
             [&] { return New<KZxExprParenOp>(nullptr, New<KZxExprDivOp>(nullptr, node, UnitFactor(unit))); });
    }

    /// Puts what `makeAround` builds around a node of the tree in that node's place.
    template <class Maker>
    static void Wrap(Tree& root, KZxExprTree* node, Maker makeAround) {
        KZxExprTree* parent = nullptr;
        root->FindParentInExpr(node, parent);
        if (parent) {
            parent->ReplaceChild(node, nullptr);
            parent->ReplaceChild(nullptr, makeAround());
        } else {
            root.release();
            root.reset(makeAround());
        }
    }

    /// A leaf for one of the unit.
    KZxExprTree* UnitFactor(const KZxUnitComplex& unit) {
        return New<KZxExprNumeric>(&unit, unit.CoreEvaluate(*m_data.context, 1.0), KZxExprNumeric::kNoPrecision);
    }

    template <class Node, class... Arguments>
    KZxExprTree* New(Arguments... arguments) {
        return Ylm::New<Node>(m_data.segment, arguments...);
    }

    template <class UnitOrTree>
    KZxDimension DimensionOf(UnitOrTree& subject) const {
        return KZxDimension(subject, m_data.context->TransientSegment());
    }

    const std::set<int> m_takingAngles{Call::kCos, Call::kSin, Call::kTan, Call::kCosh, Call::kSinh, Call::kTanh};
    const std::set<int> m_givingAngles{Call::kAcos, Call::kAsin, Call::kAtan};
    const std::set<int> m_takingNumbers{Call::kAcos, Call::kAsin, Call::kAtan, Call::kAcosh, Call::kAsinh, Call::kAtanh,
                                        Call::kLn,   Call::kLog,  Call::kSqrt, Call::kPow,   Call::kExp};

    KZxVariableEquationExpressionModificationFnData& m_data;
    const YlmOwned<KZxUnitComplex> m_angle;
    const KZxUnitComplex m_unitless{KZxUnitConstant(), false};
    const KZxDimension m_plain = DimensionOf(m_unitless);
};

} // namespace

void KZxVariableEquation::VariableEquationExpressionModificationFn(KZxExprTree*& tree, void* data,
                                                                   KZxUnitComplex& expected) {
    auto& modification = *static_cast<KZxVariableEquationExpressionModificationFnData*>(data);
    const YlmRef<KZxUnitSystem> system = modification.context->CurrentUnitSystem();
    if (!system.HasTarget())
        return;
    if (Tree rewritten = Normaliser(modification, *system).NormalizeTerms(*tree, expected))
        delete std::exchange(tree, rewritten.release());
}
