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
template <class Operation>
bool Calculate(double& result, Operation operation, double x, double y) {
    if (Os::UnmaskedFloatFaults() != 0)
        return CalculateInTrap(result, operation, x, y);
    result = operation(x, y);
    return true;
}
