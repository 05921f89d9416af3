/*
 * Describes the built-in functions in a table indexed by function id: the name, the rules for
 * units and arguments, and the code for the value and the curve. BuiltinFunction hands out a row,
 * from which EvaluateOneArgument computes and the analysis after parsing chooses how to treat the
 * arguments. Rows without a value function are computed elsewhere, such as `pow`, `max` and `min`
 * in EvaluateTwoArguments and `random` in RandomNumber. A row's place is its id, so rows cannot be
 * reordered or left out.
 */
#include <Units/Expr/BuiltinFunctions.h>

#include <Wux/Equation.h>

#include <cmath>
#include <ctime>
#include <limits>
#include <random>

namespace {

using namespace WuxEquationCurve;
using enum KZxFunctionUnits;
using Arguments = KZxFunctionArguments;
using Parser = KZxUnitEquationParser;

/// Lets a result that only rounding has kept from a whole number count as that number.
constexpr double kRoundingSlack = 10 * std::numeric_limits<double>::epsilon();

// The slack is about 2.2e-15, so 3 - 4.4e-16 gives 3 and not 2. It is absolute: beyond 32
// neighbouring doubles lie over 7e-15 apart, the sum rounds back to x, and this is a plain floor.
double Floor(double x) {
    return std::floor(x + kRoundingSlack);
}

// The mirror image of Floor: 3 + 4.4e-16 gives 3 and not 4.
double Ceil(double x) {
    return std::ceil(x - kRoundingSlack);
}

// Halves go away from zero, so 2.5 gives 3 and -2.5 gives -3.
double Round(double x) {
    // The sum turns -0 into 0.
    return std::round(x) + 0.0;
}

// A step between two values: zero, negative numbers and NaN all give 0.
double Sign(double x) {
    return x > 0.0 ? 1.0 : 0.0;
}

// clang-format off
/// By function id.
constexpr KZxBuiltinFunction kFunctions[] = {
    {},
    {Parser::kCosName,     kAngleToNumber,     Arguments::kAngles,          ::cos,   MakeCosFn},
    {Parser::kSinName,     kAngleToNumber,     Arguments::kAngles,          ::sin,   MakeSinFn},
    {Parser::kTanName,     kAngleToNumber,     Arguments::kAngles,          ::tan,   MakeTanFn},
    {Parser::kAcosName,    kNumberToAngle,     Arguments::kNumbers,         ::acos,  MakeAcosFn},
    {Parser::kAsinName,    kNumberToAngle,     Arguments::kNumbers,         ::asin,  MakeAsinFn},
    {Parser::kAtanName,    kNumberToAngle,     Arguments::kNumbers,         ::atan,  MakeAtanFn},
    {Parser::kCoshName,    kAngleToNumber,     Arguments::kAngles,          ::cosh,  MakeCoshFn},
    {Parser::kSinhName,    kAngleToNumber,     Arguments::kAngles,          ::sinh,  MakeSinhFn},
    {Parser::kTanhName,    kAngleToNumber,     Arguments::kAngles,          ::tanh,  MakeTanhFn},
    {Parser::kSqrtName,    kSquareRoot,        Arguments::kAsOutside,       ::sqrt,  MakeSqrtFn},
    {Parser::kExpName,     kAnyToNumber,       Arguments::kAsOutside,       ::exp,   MakeExpFn},
    {Parser::kPowName,     kPower,             Arguments::kBaseAndExponent},
    {Parser::kLnName,      kNumberToNumber,    Arguments::kNumbers,         ::log,   MakeLnFn},
    {Parser::kLogName,     kNumberToNumber,    Arguments::kNumbers,         ::log10, MakeLogFn},
    {Parser::kFloorName,   kNumberToNumber,    Arguments::kAsOutside,       Floor},
    {Parser::kCeilName,    kNumberToNumber,    Arguments::kAsOutside,       Ceil},
    {Parser::kRoundName,   kNumberToNumber,    Arguments::kAsOutside,       Round},
    {Parser::kAbsName,     kSameAsArgument,    Arguments::kAsOutside,       ::fabs},
    {Parser::kSignName,    kAnyToNumber,       Arguments::kAsOutside,       Sign},
    {Parser::kMaxName,     kSameAsArgument},
    {Parser::kMinName,     kSameAsArgument},
    {Parser::kRandomName,  kNumber},
    {}, {}, {}, // The reserved ids and the external call.
    {Parser::kRescaleName, kOwn,               Arguments::kInUnits},
    {Parser::kAcoshName,   kInverseHyperbolic, Arguments::kNumbers,         ::acosh, MakeAcoshFn},
    {Parser::kAsinhName,   kInverseHyperbolic, Arguments::kNumbers,         ::asinh, MakeAsinhFn},
    {Parser::kAtanhName,   kInverseHyperbolic, Arguments::kNumbers,         ::atanh, MakeAtanhFn},
};
// clang-format on
static_assert(std::size(kFunctions) == KZxExprFunctionOp::kAtanh + 1);

} // namespace

// The row lives as long as the program, so callers may keep the reference.
const KZxBuiltinFunction& BuiltinFunction(std::uint32_t id) {
    return kFunctions[id < std::size(kFunctions) ? id : KZxExprFunctionOp::kNoFunction];
}

double RandomNumber() {
    // The generator is the library's own, so that the host's `rand` keeps its sequence.
    constexpr int kSteps = 32767;
    // Seeded once, at the first call, from the clock in seconds; later calls continue the same
    // sequence.
    static std::minstd_rand generator(static_cast<std::uint32_t>(std::time(nullptr)));
    // Both ends are included, so 0 and 1 can each come up, and a draw of 16383 gives about
    // 0.49998. Dividing by a double keeps the fraction.
    return std::uniform_int_distribution(0, kSteps)(generator) / double{kSteps};
}
