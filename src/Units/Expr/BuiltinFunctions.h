#pragma once

#include <vexadil/expr/ExprFunctions.h>
#include <vexadil/parser/EquationParser.h>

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
