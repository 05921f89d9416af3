/*
 * Composes functions of one variable out of closures. Each operator wraps its operands and a plain
 * function in a new equation, so a formula becomes a tree that is walked from its root at every
 * evaluation. The two `Apply` overloads do the checking and wrapping. A null operand is the one
 * error returned while building; domain errors surface later, as NaN or infinity from `Evaluate`.
 */
#include <Wux/Equation.h>

#include <cmath>
#include <limits>

namespace {

constexpr HqxError kNullOperand(kWuxNullEquation, "Wux/Equation", 1);

// Takes a plain function pointer, to which the captureless lambdas below convert. `out` is
// assigned only after the check, which is what keeps it unchanged on failure.
HqxResult Apply(const Wuxequation& operand, Wuxequation& out, double (*function)(double)) {
    if (operand.IsNull())
        return kNullOperand;
    // The closure copies the operand, which shares its function and keeps it alive. A reference
    // could dangle or, when `out` is the operand itself, make the equation call itself without
    // end.
    out = Wuxequation([=](double t) { return function(operand.Evaluate(t)); });
    return {};
}

HqxResult Apply(const Wuxequation& left, const Wuxequation& right, Wuxequation& out,
                double (*function)(double, double)) {
    // One null operand is enough to fail, even if the other is a constant 0 in a product.
    if (left.IsNull() || right.IsNull())
        return kNullOperand;
    out = Wuxequation([=](double t) { return function(left.Evaluate(t), right.Evaluate(t)); });
    return {};
}

} // namespace

double Wuxequation::Evaluate(double parameter) const {
    return m_function ? (*m_function)(parameter) : std::numeric_limits<double>::quiet_NaN();
}

namespace WuxEquationCurve {

// With `MakeEquationVar` this supplies the leaves of the tree. For 2t + 1, multiply a constant 2
// by the variable and add a constant 1; at t = 3 that evaluates to 6 + 1 = 7.
HqxResult MakeConstant(double value, Wuxequation& out) {
    out = Wuxequation([value](double) { return value; });
    return {};
}

HqxResult MakeEquationVar(Wuxequation& out) {
    out = Wuxequation([](double t) { return t; });
    return {};
}

HqxResult MakePlusFn(const Wuxequation& left, const Wuxequation& right, Wuxequation& out) {
    return Apply(left, right, out, [](double x, double y) { return x + y; });
}

HqxResult MakeBinaryMinusFn(const Wuxequation& left, const Wuxequation& right, Wuxequation& out) {
    return Apply(left, right, out, [](double x, double y) { return x - y; });
}

HqxResult MakeMultFn(const Wuxequation& left, const Wuxequation& right, Wuxequation& out) {
    return Apply(left, right, out, [](double x, double y) { return x * y; });
}

// A zero divisor is no error: with IEEE doubles 1 / 0 evaluates to infinity and 0 / 0 to NaN, at
// that parameter alone.
HqxResult MakeDivFn(const Wuxequation& left, const Wuxequation& right, Wuxequation& out) {
    return Apply(left, right, out, [](double x, double y) { return x / y; });
}

// A negative base with a fractional exponent gives NaN, so -8 to the power 1/3 is not -2.
HqxResult MakePowFn(const Wuxequation& left, const Wuxequation& right, Wuxequation& out) {
    return Apply(left, right, out, [](double x, double y) { return std::pow(x, y); });
}

HqxResult MakeUnaryMinusFn(const Wuxequation& operand, Wuxequation& out) {
    return Apply(operand, out, [](double x) { return -x; });
}

HqxResult MakeCosFn(const Wuxequation& operand, Wuxequation& out) {
    return Apply(operand, out, [](double x) { return std::cos(x); });
}

HqxResult MakeSinFn(const Wuxequation& operand, Wuxequation& out) {
    return Apply(operand, out, [](double x) { return std::sin(x); });
}

HqxResult MakeTanFn(const Wuxequation& operand, Wuxequation& out) {
    return Apply(operand, out, [](double x) { return std::tan(x); });
}

// Operands outside -1 to 1 evaluate to NaN, as in `MakeAsinFn`.
HqxResult MakeAcosFn(const Wuxequation& operand, Wuxequation& out) {
    return Apply(operand, out, [](double x) { return std::acos(x); });
}

HqxResult MakeAsinFn(const Wuxequation& operand, Wuxequation& out) {
    return Apply(operand, out, [](double x) { return std::asin(x); });
}

HqxResult MakeAtanFn(const Wuxequation& operand, Wuxequation& out) {
    return Apply(operand, out, [](double x) { return std::atan(x); });
}

HqxResult MakeCoshFn(const Wuxequation& operand, Wuxequation& out) {
    return Apply(operand, out, [](double x) { return std::cosh(x); });
}

HqxResult MakeSinhFn(const Wuxequation& operand, Wuxequation& out) {
    return Apply(operand, out, [](double x) { return std::sinh(x); });
}

HqxResult MakeTanhFn(const Wuxequation& operand, Wuxequation& out) {
    return Apply(operand, out, [](double x) { return std::tanh(x); });
}

HqxResult MakeAcoshFn(const Wuxequation& operand, Wuxequation& out) {
    return Apply(operand, out, [](double x) { return std::acosh(x); });
}

HqxResult MakeAsinhFn(const Wuxequation& operand, Wuxequation& out) {
    return Apply(operand, out, [](double x) { return std::asinh(x); });
}

HqxResult MakeAtanhFn(const Wuxequation& operand, Wuxequation& out) {
    return Apply(operand, out, [](double x) { return std::atanh(x); });
}

HqxResult MakeSqrtFn(const Wuxequation& operand, Wuxequation& out) {
    return Apply(operand, out, [](double x) { return std::sqrt(x); });
}

HqxResult MakeExpFn(const Wuxequation& operand, Wuxequation& out) {
    return Apply(operand, out, [](double x) { return std::exp(x); });
}

// The natural logarithm: 0 gives minus infinity and a negative number NaN, as in `MakeLogFn`.
HqxResult MakeLnFn(const Wuxequation& operand, Wuxequation& out) {
    return Apply(operand, out, [](double x) { return std::log(x); });
}

HqxResult MakeLogFn(const Wuxequation& operand, Wuxequation& out) {
    return Apply(operand, out, [](double x) { return std::log10(x); });
}

} // namespace WuxEquationCurve
