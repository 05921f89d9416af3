// The unit of an expression.

#include <Units/Expr/ExprUnits.h>

#include <vexadil/expr/ExprLeaves.h>
#include <vexadil/expr/ExprOperators.h>
#include <vexadil/units/Catalogue.h>
#include <vexadil/values/Real.h>

#include <Units/Expr/Arithmetic.h>
#include <Units/Expr/BuiltinFunctions.h>

namespace {

using Status = KZxUnit::EvalStatus;
constexpr Status kSuccess = KZxUnit::kEvalSuccess;
constexpr Status kIncompatible = KZxUnit::kIncompatibleUnits;

} // namespace

bool IsAngle(const KZxUnitComplex& unit) {
    const KZxUnitSimple* lone = unit.LoneFactor();
    if (lone && lone->BaseRegisteredIndex() == kAngleFamily && lone->PartialPower() == 1.0)
        return true;
    return HaveSameBaseType(unit, *MakeRadians(nullptr));
}

Status RaiseUnit(KZxUnitComplex& base, KZxExprTree& exponent, const KZxUnitComplex& exponentUnit) {
    if (!IsUnitless(exponentUnit))
        return kIncompatible;
    double value = 1.0;
    exponent.CoreEvaluate(value, nullptr);
    base.SetPartialPower(value);
    return kSuccess;
}

YlmOwned<KZxUnitComplex> MakeUnitless(YlmSegment* segment) {
    return Ylm::MakeOwnedAdopting<KZxUnitComplex>(segment, Ylm::MakeOwned<KZxUnitConstant>(segment), true);
}

YlmOwned<KZxUnitComplex> MakeRadians(YlmSegment* segment) {
    return Ylm::MakeOwnedAdopting<KZxUnitComplex>(segment, Ylm::MakeOwned<KZxUnitRadian>(segment), true);
}

bool HaveSameBaseType(const KZxUnitComplex& a, const KZxUnitComplex& b) {
    // Nearly every unit has one factor, and two of those can be compared without building anything.
    if (const KZxUnitSimple* x = a.LoneFactor(), *y = b.LoneFactor(); x && y) {
        const int family = x->BaseRegisteredIndex();
        return family == y->BaseRegisteredIndex() &&
               (family == kUnitlessFamily || std::fabs(x->PartialPower() - y->PartialPower()) < kExprTolerance);
    }
    return a.HasSameBaseType(b);
}

bool IsUnitless(const KZxUnitComplex& unit) {
    if (const KZxUnitSimple* lone = unit.LoneFactor())
        return lone->BaseRegisteredIndex() == kUnitlessFamily;
    return HaveSameBaseType(unit, *MakeUnitless(nullptr));
}

void KZxExprTree::StoreUnit(const KZxUnitComplex& unit) {
    *m_unit = unit;
    m_unit->SetUnitOverride(false);
}

// Leaves

Status KZxExprTree::UnitEvaluate(YlmSegment* /*segment*/, KZxUnitComplex& unit, bool /*acceptUnitlessAngles*/) {
    unit = *m_unit;
    return kSuccess;
}

Status KZxExprVariable::UnitEvaluate(YlmSegment* /*segment*/, KZxUnitComplex& unit, bool /*acceptUnitlessAngles*/) {
    if (UnitOverride())
        unit = *m_unit;
    else if (const KZxReal* real = Ylm::Cast<KZxReal>(m_variable); real && real->GetUnitType())
        unit = *real->GetUnitType();
    return kSuccess;
}

// Operators

Status KZxExprUnaryMinusOp::UnitEvaluate(YlmSegment* segment, KZxUnitComplex& unit, bool acceptUnitlessAngles) {
    KZxUnitComplex operand;
    if (const Status status = Left()->UnitEvaluate(segment, operand, acceptUnitlessAngles); status != kSuccess)
        return status;
    unit = operand;
    StoreUnit(operand);
    return kSuccess;
}

Status KZxExprParenOp::UnitEvaluate(YlmSegment* segment, KZxUnitComplex& unit, bool acceptUnitlessAngles) {
    KZxUnitComplex operand;
    if (const Status status = Left()->UnitEvaluate(segment, operand, acceptUnitlessAngles); status != kSuccess)
        return status;
    unit = UnitOverride() ? *m_unit : operand;
    if (!UnitOverride())
        StoreUnit(operand);
    return kSuccess;
}

Status KZxExprBinaryOp::UnitEvaluate(YlmSegment* segment, KZxUnitComplex& unit, bool acceptUnitlessAngles) {
    KZxUnitComplex left;
    KZxUnitComplex right;
    Status status = Left()->UnitEvaluate(segment, left, acceptUnitlessAngles);
    if (status == kSuccess)
        status = Right()->UnitEvaluate(segment, right, acceptUnitlessAngles);
    return status == kSuccess ? CombineUnits(left, right, unit) : status;
}

Status KZxExprBinaryOp::CombineUnits(KZxUnitComplex& left, KZxUnitComplex& right, KZxUnitComplex& unit) {
    switch (GetOperation()) {
    case Operation::kAdd:
    case Operation::kSubtract:
    case Operation::kModulo:
        if (!HaveSameBaseType(left, right))
            return kIncompatible;
        unit.AssignTaking(left);
        break;
    case Operation::kDivide:
        right.Invert();
        [[fallthrough]];
    case Operation::kMultiply:
        unit.CombineTaking(left, right);
        break;
    case Operation::kPower:
        if (RaiseUnit(left, *Right(), right) != kSuccess)
            return kIncompatible;
        unit.AssignTaking(left);
        break;
    }
    StoreUnit(unit);
    return kSuccess;
}

// Calls

Status KZxExprVarLenOp::UnitEvaluate(YlmSegment* /*segment*/, KZxUnitComplex& /*unit*/, bool /*acceptUnitlessAngles*/) {
    return kSuccess;
}

Status KZxExprExternalFunctionOp::UnitEvaluate(YlmSegment* segment, KZxUnitComplex& unit, bool acceptUnitlessAngles) {
    return KZxExprVarLenOp::UnitEvaluate(segment, unit, acceptUnitlessAngles);
}

Status KZxExprFunctionOp::UnitEvaluate(YlmSegment* segment, KZxUnitComplex& unit, bool acceptUnitlessAngles) {
    return UnitOfCall(*this, unit, acceptUnitlessAngles,
                      [segment](KZxExprTree& argument, KZxUnitComplex& given, bool accept) {
                          return argument.UnitEvaluate(segment, given, accept);
                      });
}
