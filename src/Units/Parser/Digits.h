#pragma once

#include <cmath>
#include <string>

/// What the displays of numbers, lengths and angles share.
namespace Digits {

/// Longer texts are cut.
constexpr int kMaxLength = 255;

/// Whether the whole part, rounded up, still fits in 32 bits. False for NaN.
inline bool HasSmallWholePart(double value) {
    return std::fabs(value) < 2147483646.0;
}

/// What is added to a value so that a half, which binary fractions often miss by a hair, rounds up.
double RoundingMargin(int precision);

/// As the C library prints it with "%.*f".
std::wstring Fixed(double value, int precision);

/// A fraction of less than one, rounded.
struct Fraction {
    Fraction(double fraction, int precision);

    void DropTrailingZeros() { decimals.erase(decimals.find_last_not_of(L'0') + 1); }

    bool roundsToOne = false;
    std::wstring decimals;
};

} // namespace Digits
