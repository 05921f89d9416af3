#pragma once

#include <Os/FloatFaults.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>

/// Numbers that differ by less count as equal, and a divisor below it as zero.
constexpr double kExprTolerance = 1e-8;

/// Orders magnitudes, with NaN last. Comparing a NaN or a denormal as a number is itself a floating-point fault.
constexpr std::uint64_t MagnitudeBits(double value) {
    return std::bit_cast<std::uint64_t>(value) << 1;
}

constexpr bool IsZeroDivisor(double divisor) {
    return MagnitudeBits(divisor) < MagnitudeBits(kExprTolerance);
}

constexpr bool IsNaN(double value) {
    return MagnitudeBits(value) > MagnitudeBits(HUGE_VAL);
}

/// An addition or a multiplication of two NaNs gives the one that the compiler happened to put first. This gives the
/// right one's, quieted, as the library's builds always have. The value is computed in any case, for its faults.
template <class Operation>
struct KZxCommutative {
    double operator()(double x, double y) const {
        constexpr std::uint64_t kQuiet = std::uint64_t{1} << 51;
        const double value = Operation()(x, y);
        if (!IsNaN(value) || !IsNaN(x) || !IsNaN(y))
            return value;
        return std::bit_cast<double>(std::bit_cast<std::uint64_t>(y) | kQuiet);
    }
};
using KZxSum = KZxCommutative<std::plus<>>;
using KZxProduct = KZxCommutative<std::multiplies<>>;

inline double Power(double base, double exponent) {
    return std::pow(base, exponent);
}

/// False for NaN.
constexpr bool IsBeyondOne(double value) {
    return MagnitudeBits(value) > MagnitudeBits(1.0) && MagnitudeBits(value) <= MagnitudeBits(HUGE_VAL);
}

template <class Operation>
[[gnu::cold, gnu::noinline]] bool CalculateInTrap(double& result, Operation operation, double x, double y) {
    const Os::FloatFaultTrap trap;
    const volatile double first = x;
    const volatile double second = y;
    const volatile double value = operation(double{first}, double{second});
    const bool isFault = trap.Caught() != 0;
    result = isFault ? 1.0 : value;
    return !isFault;
}

/// Stores `operation(x, y)`. A floating-point fault that the host has unmasked gives 1 and false in place of a signal;
/// a masked one gives its infinity or NaN and true.
///
/// It holds the masks as they were when it was made: a caller that makes one for many nodes makes it again after
/// anything that may have changed them, such as a call into the host.
class KZxArithmetic {
public:
    KZxArithmetic() = default;

    template <class Operation>
    bool operator()(double& result, Operation operation, double x, double y) const {
        if (m_isTrapped)
            return CalculateInTrap(result, operation, x, y);
        result = operation(x, y);
        return true;
    }

private:
    bool m_isTrapped = Os::UnmaskedFloatFaults() != 0;
};

/// The same for one node, with the masks as they are now.
template <class Operation>
bool Calculate(double& result, Operation operation, double x, double y) {
    return KZxArithmetic()(result, operation, x, y);
}
