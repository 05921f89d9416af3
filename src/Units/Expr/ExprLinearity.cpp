// Reading an expression as a sum of terms.

#include <vexadil/expr/ExprFunctions.h>
#include <vexadil/expr/ExprLeaves.h>
#include <vexadil/expr/ExprOperators.h>
#include <vexadil/expr/ExprTerm.h>
#include <vexadil/values/Scalar.h>

#include <Main/Startup/ClassDefinition.h>
#include <Units/Expr/Arithmetic.h>

#include <Hqx/HashedMap.h>

// Reads an expression as a constant plus variables with coefficients, and classes it as constant,
// linear, non-linear or not analysable. Each Linearize returns the class of its own subtree, while
// the `type` reference carries the worst class met so far in the whole walk. Operators hold each
// operand in a Part, which gathers that operand's terms apart so that they can be scaled before
// they join the caller's list. Constant subtrees report just their class, and CoreEvaluate
// supplies the value where a linear operator needs it.
KZX_DEFINE_CLASS(KZxExprTerm, "553DA303-D6C4-11D0-BCCC-080009DC6306", 0, kYlmConcreteClass);

namespace {

using Type = KZxExprTree::EquationType;
using Operation = KZxExprBinaryOp::Operation;
using enum KZxExprTree::EquationType;

/// What one operand comes to. Terms that are not merged into the caller's list go with it.
class Part {
public:
    Part(KZxExprTree& operand, Type& worst, KZxExprTermList* destination)
        : m_operand(operand), m_destination(destination) {
        // Stands in the body because Linearize writes to `constant` and m_terms, which are
        // declared after `type` and would not yet be initialised in the initialiser list. Without
        // a destination no terms are gathered.
        type = operand.Linearize(worst, destination ? &m_terms : nullptr, constant);
    }
    // A copy would delete the same terms a second time.
    Part(const Part&) = delete;
    Part& operator=(const Part&) = delete;
    ~Part() { DeleteTerms(m_terms); }

    void Merge(double factor = 1.0) {
        // AddScaledTerms empties m_terms, so the destructor deletes only what was never merged.
        if (m_destination)
            AddScaledTerms(*m_destination, m_terms, factor);
    }
    /// Fills in the constant of a constant operand, which the walk leaves out.
    bool Settle() { return type != kConstant || m_operand.CoreEvaluate(constant, nullptr); }

    Type type = kNotAnalysable;
    double constant = 0.0;

private:
    KZxExprTree& m_operand;
    KZxExprTermList* m_destination = nullptr;
    KZxExprTermList m_terms;
};

Type MergeNonLinear(Part& left, Part& right, Type& worst) {
    // The terms go over unscaled and the constants are dropped. Setting `worst` makes the
    // operators further out treat their terms the same way.
    left.Merge();
    right.Merge();
    return worst = kNonLinear;
}

/// In these three, one operand is linear and the other linear or constant.
Type LinearSum(Part& left, Part& right, double sign, double& constant) {
    if (!left.Settle() || !right.Settle())
        return kNotAnalysable;
    // For (x + 3) - 2 the left constant is 3, the settled right one 2 and the sign -1, which adds
    // 1.
    constant += left.constant + sign * right.constant;
    left.Merge();
    right.Merge(sign);
    return kLinear;
}

Type LinearProduct(Part& left, Part& right, Type& worst, double& constant) {
    // Two constants and any non-linear part are dealt with before this call, so equal types mean
    // linear times linear.
    if (left.type == right.type)
        return MergeNonLinear(left, right, worst);
    Part& factor = left.type == kConstant ? left : right;
    Part& linear = left.type == kConstant ? right : left;
    if (!factor.Settle())
        return kNotAnalysable;
    // For 4 * (x + 2) the factor is 4: the constant grows by 8 and the coefficient of x becomes 4.
    constant += factor.constant * linear.constant;
    linear.Merge(factor.constant);
    return kLinear;
}

Type LinearQuotient(Part& dividend, Part& divisor, Type& worst, double& constant) {
    if (divisor.type == kLinear)
        return MergeNonLinear(dividend, divisor, worst);
    // Settle must run first, since it fills in the constant that the zero test reads. The dividend
    // is linear here, so its own constant is already complete.
    if (!divisor.Settle() || IsZeroDivisor(divisor.constant))
        return kNotAnalysable;
    // (x + 6) / 2 adds 3 and gives x the coefficient 0.5.
    constant += dividend.constant / divisor.constant;
    dividend.Merge(1.0 / divisor.constant);
    return kLinear;
}

} // namespace

void AddScaledTerms(KZxExprTermList& into, KZxExprTermList& from, double factor) {
    if (from.empty())
        return;
    // Keyed by variable, so that each one ends up with a single term in `into`.
    HqxHashedMap<YlmRefBase, KZxExprTerm*> byVariable;
    for (KZxExprTerm* term : into)
        byVariable.add({term->GetVariable(), term}, false);

    while (!from.empty()) {
        KZxExprTerm* term = from.back();
        term->SetCoefficient(term->GetCoefficient() * factor);
        KZxExprTerm* holder = byVariable.EntryAt(byVariable.add({term->GetVariable(), term}, false)).second;
        // The entry is the term itself when its variable was not in the map yet. Then the list
        // node moves over and `into` owns the term.
        if (holder == term) {
            into.splice(into.end(), from, std::prev(from.end()));
        } else {
            // With 2x in `into` and 3x coming in at factor -1, the holder becomes -1. A sum of 0
            // keeps its term, so the variable still counts as occurring.
            holder->SetCoefficient(holder->GetCoefficient() + term->GetCoefficient());
            from.pop_back();
            delete term;
        }
    }
}

void DeleteTerms(KZxExprTermList& terms) {
    for (KZxExprTerm* term : terms)
        delete term;
    terms.clear();
}

void KZxExprTerm::Dump_Name(std::vector<std::wstring>& names) {
    YlmIDed::Dump_Name(names);
    names.push_back(L'"' + (m_variable.HasTarget() ? m_variable->GetName() : std::wstring()) + L'"');
}

void KZxExprTerm::Dump_Attributes(YlmDumpAttrs& attributes) {
    YlmIDed::Dump_Attributes(attributes);
    attributes.AddAttr(L"Coefficient", m_coefficient);
}

void KZxExprTerm::Dump_Children(ChildrenType type, std::wstring& label, std::vector<IDumpObj*>& children) {
    YlmIDed::Dump_Children(type, label, children);
    if (type != kDefaultChildren || !m_variable.HasTarget())
        return;
    auto* folder = new YlmTempDumpObj(L"[Variable]");
    folder->AddChild(m_variable.GetTarget());
    children.push_back(folder);
}

Type KZxExprTree::Linearity() {
    // `std::max` must be able to raise this start value, so kNotAnalysable has to rank lowest.
    Type worst = kNotAnalysable;
    double constant = 0.0;
    return Linearize(worst, nullptr, constant);
}

Type KZxExprNumeric::Linearize(Type& /*type*/, KZxExprTermList* /*terms*/, double& /*constant*/) {
    return kConstant;
}

Type KZxExprVariable::Linearize(Type& /*type*/, KZxExprTermList* terms, double& /*constant*/) {
    // The receiver of the list owns the new term. The coefficient 1 is scaled later by the
    // operators around the variable.
    if (terms)
        terms->push_back(Ylm::New<KZxExprTerm>(Ylm::TransientSegment(), m_variable, 1.0));
    return kLinear;
}

Type KZxExprParenOp::Linearize(Type& type, KZxExprTermList* terms, double& constant) {
    return Left()->Linearize(type, terms, constant);
}

Type KZxExprUnaryMinusOp::Linearize(Type& type, KZxExprTermList* terms, double& constant) {
    Part operand(*Left(), type, terms);
    if (operand.type != kNotAnalysable) {
        // -(x + 3) gives x the coefficient -1 and takes 3 from the constant.
        operand.Merge(-1.0);
        constant -= operand.constant;
    }
    return operand.type;
}

Type KZxExprBinaryOp::Linearize(Type& type, KZxExprTermList* terms, double& constant) {
    Part left(*Left(), type, terms);
    Part right(*Right(), type, terms);
    if (left.type == kNotAnalysable || right.type == kNotAnalysable)
        return kNotAnalysable;

    const Type worse = std::max(left.type, right.type);
    // Raised before the operators are told apart, because the test for non-linear below asks about
    // the whole expression seen so far. The comparison needs the classes to rise from constant
    // through linear to non-linear.
    type = std::max(type, worse);
    if (worse == kConstant)
        return kConstant;

    const Operation operation = GetOperation();
    // At least one operand is not constant here, so even x to the power 1 counts as non-linear.
    if (operation == Operation::kPower || operation == Operation::kModulo)
        return MergeNonLinear(left, right, type);
    const double sign = operation == Operation::kSubtract ? -1.0 : 1.0;
    // Once any part of the whole expression is non-linear, the terms only say which parameters occur.
    if (type == kNonLinear) {
        left.Merge();
        right.Merge(sign);
        // The subtree's own class is returned, which may still be linear: in x * y + (z + 1) the
        // right side answers linear although `type` is already non-linear.
        return worse;
    }
    if (operation == Operation::kMultiply)
        return LinearProduct(left, right, type, constant);
    if (operation == Operation::kDivide)
        return LinearQuotient(left, right, type, constant);
    return LinearSum(left, right, sign, constant);
}

Type KZxExprVarLenOp::Linearize(Type& type, KZxExprTermList* terms, double& /*constant*/) {
    Type result = kConstant;
    for (const YlmOwned<KZxExprTree>& operand : m_operands) {
        Part argument(*operand, type, terms);
        // Sticks as the result, but the loop goes on so that later arguments still add their
        // variables.
        if (argument.type == kNotAnalysable) {
            result = kNotAnalysable;
        } else if (argument.type != kConstant) {
            // Any argument that is not constant makes the call non-linear, whatever the function.
            type = kNonLinear;
            if (result != kNotAnalysable)
                result = kNonLinear;
            argument.Merge();
        }
    }
    return result;
}
