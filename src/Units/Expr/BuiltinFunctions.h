#pragma once

#include <vexadil/expr/ExprFunctions.h>
#include <vexadil/parser/EquationParser.h>

#include <Units/Expr/Arithmetic.h>

#include <optional>

/// What a function asks of the units of its arguments, and the unit that it gives.
enum class KZxFunctionUnits : std::uint8_t {
    kNone,          ///< Leaves the caller's unit as it is.
    kAngleToNumber, ///< Takes a plain number too when the caller accepts unitless angles.
    kNumberToAngle,
    kNumberToNumber,
    kInverseHyperbolic, ///< A number to a number; angles inside the argument may be unitless.
    kAnyToNumber,
    kNumber, ///< Takes no argument.
    kSameAsArgument,
    kSquareRoot,
    kPower,
    kOwn, ///< The unit of the call's own node.
};

/// What numbers typed without a unit are taken for inside a function's arguments.
enum class KZxFunctionArguments : std::uint8_t { kAsOutside, kAngles, kNumbers, kBaseAndExponent, kInUnits };

struct KZxBuiltinFunction {
    using CurveMaker = HqxResult (*)(const Wuxequation& operand, Wuxequation& out);

    std::optional<KZxUnitEquationParser::StringCacheEnum> name;
    KZxFunctionUnits units = KZxFunctionUnits::kNone;
    KZxFunctionArguments arguments = KZxFunctionArguments::kAsOutside;
    /// The value of a function of one argument, with angles in radians; null for any other.
    double (*value)(double) = nullptr;
    /// Its counterpart among the equation curves, if it has one.
    CurveMaker curve = nullptr;
};

/// An unknown id has a row of defaults.
const KZxBuiltinFunction& BuiltinFunction(std::uint32_t id);

/// `AngleFactor`, without a call where there is no unit system.
inline double AngleFactorOf(const KZxCoreEvaluateCtx* context) {
    return context && context->unitSystem ? AngleFactor(context) : 1.0;
}

/// The value of a call with one argument, `x`, for any function but `pow`, `max`, `min`, `random` and the evaluation in
/// units. A function without a value fails and leaves `result` alone.
inline bool EvaluateOneArgument(const KZxBuiltinFunction& function, std::uint32_t id, double x, double& result,
                                const KZxCoreEvaluateCtx* context, const KZxArithmetic& arithmetic) {
    const auto value = function.value;
    if (!value)
        return false;
    if (function.units == KZxFunctionUnits::kAngleToNumber)
        return arithmetic(
            result, [value](double angle, double factor) { return value(angle * factor); }, x, AngleFactorOf(context));
    if (function.units != KZxFunctionUnits::kNumberToAngle)
        return arithmetic(
            result, [value](double number, double) { return value(number); }, x, 0.0);

    if (id != KZxExprFunctionOp::kAtan && IsBeyondOne(x)) {
        result = 1.0;
        return false;
    }
    return arithmetic(
        result, [value](double number, double factor) { return value(number) / factor; }, x, AngleFactorOf(context));
}

/// That of `pow`, `max` or `min` with two arguments.
inline bool EvaluateTwoArguments(std::uint32_t id, double x, double w, double& result,
                                 const KZxArithmetic& arithmetic) {
    // Not the library's maximum and minimum: a NaN on either side selects the second argument.
    if (id == KZxExprFunctionOp::kMax)
        return arithmetic(
            result, [](double a, double b) { return a > b ? a : b; }, x, w);
    if (id == KZxExprFunctionOp::kMin)
        return arithmetic(
            result, [](double a, double b) { return b > a ? a : b; }, x, w);
    return arithmetic(result, Power, x, w);
}

/// The value of `random`: from 0 to 1, in 32767 steps.
double RandomNumber();
