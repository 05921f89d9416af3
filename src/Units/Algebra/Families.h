#pragma once

#include <vexadil/units/UnitSimple.h>

#include <algorithm>

/// The families of which a unit system holds a unit, in the order in which it lists them.
inline constexpr int kBaseFamilies[] = {kLengthFamily, kMassFamily,    kTimeFamily,      kTemperatureFamily,
                                        kAngleFamily,  kCurrentFamily, kSubstanceFamily, kLuminosityFamily};

inline bool IsBaseFamily(int family) {
    return std::ranges::find(kBaseFamilies, family) != std::end(kBaseFamilies);
}

/// Powers, prefixes and fractions that differ by less than this count as equal.
constexpr double kUnitTolerance = 1e-8;

constexpr double kInchesPerFoot = 12.0;
