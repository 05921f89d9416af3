#pragma once

// The two units and the two tests that unit checking keeps coming back to, and the units of calls.

#include <vexadil/expr/ExprFunctions.h>
#include <vexadil/units/Catalogue.h>
#include <vexadil/units/UnitComplex.h>

#include <Units/Expr/BuiltinFunctions.h>

/// The segment may be null.
YlmOwned<KZxUnitComplex> MakeUnitless(YlmSegment* segment);
YlmOwned<KZxUnitComplex> MakeRadians(YlmSegment* segment);

/// Whether the two measure the same thing.
bool HaveSameBaseType(const KZxUnitComplex& a, const KZxUnitComplex& b);
/// An empty unit is unitless too.
bool IsUnitless(const KZxUnitComplex& unit);
bool IsAngle(const KZxUnitComplex& unit);

/// Turns `base` into the unit of its power. An exponent that fails to evaluate counts with what it leaves behind.
KZxUnit::EvalStatus RaiseUnit(KZxUnitComplex& base, KZxExprTree& exponent, const KZxUnitComplex& exponentUnit);

/// Does what assigning a new unit of one such factor would, without the new unit.
template <class Factor>
void AssignLone(KZxUnitComplex& unit) {
    if (unit.DisplayOverride()) {
        unit = *Ylm::MakeOwned<KZxUnitComplex>(nullptr, Ylm::New<Factor>(nullptr), true);
        return;
    }
    unit.Clear();
    unit.AddToNumerator(Ylm::New<Factor>(Ylm::SegmentOf(&unit)));
    unit.SetUnitOverride(true);
}

/// The unit of a call of a built-in function. `argumentUnit(argument, unit, acceptUnitlessAngles)` gives the status and
/// unit of an argument, as its `UnitEvaluate` would: a caller that knows some of them need not evaluate them again.
template <class ArgumentUnit>
KZxUnit::EvalStatus UnitOfCall(const KZxExprFunctionOp& call, KZxUnitComplex& unit, bool acceptUnitlessAngles,
                               ArgumentUnit argumentUnit) {
    using enum KZxFunctionUnits;
    constexpr KZxUnit::EvalStatus kSuccess = KZxUnit::kEvalSuccess;
    constexpr KZxUnit::EvalStatus kIncompatible = KZxUnit::kIncompatibleUnits;
    const KZxFunctionUnits rule = BuiltinFunction(call.GetFunctionId()).units;
    const KZxExprTree::Operands arguments = call.GetOperands();
    if (arguments.empty() && rule != kNone && rule != kNumber)
        return kIncompatible;

    switch (rule) {
    case kNone:
        return kSuccess;
    case kOwn:
        unit = *call.Unit();
        return kSuccess;
    case kAnyToNumber:
        if (const KZxUnit::EvalStatus status = argumentUnit(*arguments[0], unit, acceptUnitlessAngles);
            status != kSuccess)
            return status;
        [[fallthrough]];
    case kNumber:
        AssignLone<KZxUnitConstant>(unit);
        return kSuccess;
    case kSameAsArgument:
        return argumentUnit(*arguments[0], unit, acceptUnitlessAngles);
    case kSquareRoot: {
        // A mismatch under the root goes unreported: stored equations were accepted that way.
        KZxUnitComplex square;
        argumentUnit(*arguments[0], square, acceptUnitlessAngles);
        square.SetPartialPower(0.5);
        unit = square;
        return kSuccess;
    }
    case kPower: {
        KZxUnitComplex base;
        KZxUnitComplex exponent;
        if (argumentUnit(*arguments[0], base, acceptUnitlessAngles) != kSuccess || arguments.size() < 2)
            return kIncompatible;
        KZxUnit::EvalStatus status = argumentUnit(*arguments[1], exponent, acceptUnitlessAngles);
        if (status == kSuccess)
            status = RaiseUnit(base, *arguments[1], exponent);
        if (status == kSuccess)
            unit = base;
        return status;
    }
    default: {
        // One kind of unit in, one kind out.
        KZxUnitComplex given;
        const KZxUnit::EvalStatus status =
            argumentUnit(*arguments[0], given, acceptUnitlessAngles || rule == kInverseHyperbolic);
        if (status != kSuccess)
            return status;
        const bool fits =
            rule == kAngleToNumber ? IsAngle(given) || (acceptUnitlessAngles && IsUnitless(given)) : IsUnitless(given);
        if (!fits)
            return kIncompatible;
        if (rule == kNumberToAngle)
            AssignLone<KZxUnitRadian>(unit);
        else
            AssignLone<KZxUnitConstant>(unit);
        return kSuccess;
    }
    }
}
