#pragma once

// The two units and the two tests that unit checking keeps coming back to.

#include <vexadil/units/UnitComplex.h>

/// The segment may be null.
YlmOwned<KZxUnitComplex> MakeUnitless(YlmSegment* segment);
YlmOwned<KZxUnitComplex> MakeRadians(YlmSegment* segment);

/// Whether the two measure the same thing.
bool HaveSameBaseType(const KZxUnitComplex& a, const KZxUnitComplex& b);
/// An empty unit is unitless too.
bool IsUnitless(const KZxUnitComplex& unit);
