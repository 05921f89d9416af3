#pragma once

#include <Hqx/Result.h>

#include <functional>
#include <memory>

/// An operand of `WuxEquationCurve` is a null equation.
constexpr HqxResTypeBase kWuxNullEquation = 0xE0150401;

/// A function of one variable, or null. Copies share it, and it never changes.
class VEXADIL_PLATFORM_API Wuxequation {
public:
    using Function = std::function<double(double)>;

    Wuxequation() = default;
    explicit Wuxequation(Function function) : m_function(std::make_shared<const Function>(std::move(function))) {}

    bool IsNull() const { return !m_function; }
    /// NaN for a null equation.
    double Evaluate(double parameter) const;

private:
    std::shared_ptr<const Function> m_function;
};

/// Builds equations. Angles are in radians, `out` may be one of the operands, and a failure leaves it as it was.
namespace WuxEquationCurve {

/// The variable of a parametric curve is a plain number; that of an explicit one is its other coordinate.
enum EquationType : std::int32_t { kParametric = 0, kExplicit = 1 };
enum CoordinateSystem : std::int32_t { kCartesian = 0, kSpherical = 1, kCylindrical = 2 };

VEXADIL_PLATFORM_API HqxResult MakeConstant(double value, Wuxequation& out);
VEXADIL_PLATFORM_API HqxResult MakeEquationVar(Wuxequation& out);

VEXADIL_PLATFORM_API HqxResult MakePlusFn(const Wuxequation& left, const Wuxequation& right, Wuxequation& out);
VEXADIL_PLATFORM_API HqxResult MakeBinaryMinusFn(const Wuxequation& left, const Wuxequation& right, Wuxequation& out);
VEXADIL_PLATFORM_API HqxResult MakeMultFn(const Wuxequation& left, const Wuxequation& right, Wuxequation& out);
VEXADIL_PLATFORM_API HqxResult MakeDivFn(const Wuxequation& left, const Wuxequation& right, Wuxequation& out);
VEXADIL_PLATFORM_API HqxResult MakePowFn(const Wuxequation& left, const Wuxequation& right, Wuxequation& out);

VEXADIL_PLATFORM_API HqxResult MakeUnaryMinusFn(const Wuxequation& operand, Wuxequation& out);
VEXADIL_PLATFORM_API HqxResult MakeCosFn(const Wuxequation& operand, Wuxequation& out);
VEXADIL_PLATFORM_API HqxResult MakeSinFn(const Wuxequation& operand, Wuxequation& out);
VEXADIL_PLATFORM_API HqxResult MakeTanFn(const Wuxequation& operand, Wuxequation& out);
VEXADIL_PLATFORM_API HqxResult MakeAcosFn(const Wuxequation& operand, Wuxequation& out);
VEXADIL_PLATFORM_API HqxResult MakeAsinFn(const Wuxequation& operand, Wuxequation& out);
VEXADIL_PLATFORM_API HqxResult MakeAtanFn(const Wuxequation& operand, Wuxequation& out);
VEXADIL_PLATFORM_API HqxResult MakeCoshFn(const Wuxequation& operand, Wuxequation& out);
VEXADIL_PLATFORM_API HqxResult MakeSinhFn(const Wuxequation& operand, Wuxequation& out);
VEXADIL_PLATFORM_API HqxResult MakeTanhFn(const Wuxequation& operand, Wuxequation& out);
VEXADIL_PLATFORM_API HqxResult MakeAcoshFn(const Wuxequation& operand, Wuxequation& out);
VEXADIL_PLATFORM_API HqxResult MakeAsinhFn(const Wuxequation& operand, Wuxequation& out);
VEXADIL_PLATFORM_API HqxResult MakeAtanhFn(const Wuxequation& operand, Wuxequation& out);
VEXADIL_PLATFORM_API HqxResult MakeSqrtFn(const Wuxequation& operand, Wuxequation& out);
VEXADIL_PLATFORM_API HqxResult MakeExpFn(const Wuxequation& operand, Wuxequation& out);
VEXADIL_PLATFORM_API HqxResult MakeLnFn(const Wuxequation& operand, Wuxequation& out);
/// To base 10.
VEXADIL_PLATFORM_API HqxResult MakeLogFn(const Wuxequation& operand, Wuxequation& out);

} // namespace WuxEquationCurve
