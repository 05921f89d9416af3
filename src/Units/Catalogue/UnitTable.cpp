/*
 * Expands the unit list in UnitTable.inc twice: first into a class definition and a constant row
 * for each unit, then into the calls that install their metaclasses. The names before it serve the
 * rows' arguments: composite definitions as lists of factors, a helper for sizes in inches, and
 * one maker signature for every class. KZxCataloguedUnit later answers from these rows through
 * Kind().
 */
#include <vexadil/units/Catalogue.h>

#include <Main/Startup/ClassDefinition.h>
#include <Units/Catalogue/UnitKind.h>

namespace {

using Definition = KZxUnitKind::Definition;
using Factor = KZxUnitKind::Factor;

constexpr std::uint32_t kNoWord = KZxUnitKind::kNoWord;

using namespace UnitFactors;
constexpr Factor dm{&KZxUnitMeter::s_kind, 0.1};

// Places left out of the six keep a null kind, for which Factor::Make gives null.
constexpr Definition kArea{{m, m}, {}};
constexpr Definition kCubicDecimetre{{dm, dm, dm}, {}};
constexpr Definition kVolume{{m, m, m}, {}};
constexpr Definition kPressure{{kg}, {m, s, s}};
constexpr Definition kForce{{kg, m}, {s, s}};
constexpr Definition kCgsForce{{g, cm}, {s, s}};
constexpr Definition kPower{{kg, m, m}, {s, s, s}};
constexpr Definition kEnergy{{kg, m, m}, {s, s}};
constexpr Definition kCgsEnergy{{g, cm, cm}, {s, s}};
constexpr Definition kSpeed{{cm}, {s}};
constexpr Definition kAngularSpeed{{rad}, {s}};
constexpr Definition kSolidAngle{{m, m}, {m, m}};
constexpr Definition kFrequency{{}, {s}};
constexpr Definition kLuminousFlux{{m, m, cd}, {m, m}};
constexpr Definition kIlluminance{{m, m, cd}, {m, m, m, m}};
constexpr Definition kPotential{{kg, m, m}, {s, s, s, A}};
constexpr Definition kResistance{{kg, m, m}, {s, s, s, A, A}};
constexpr Definition kCharge{{s, A}, {}};
// Fills all six numerator places, the most that a Definition can hold.
constexpr Definition kCapacitance{{s, s, s, s, A, A}, {kg, m, m}};
constexpr Definition kConductance{{s, s, s, A, A}, {kg, m, m}};
constexpr Definition kMagneticFlux{{kg, m, m}, {s, s, A}};
constexpr Definition kFluxDensity{{kg}, {s, s, A}};
constexpr Definition kInductance{{kg, m, m}, {s, s, A, A}};
constexpr Definition kFieldStrength{{A}, {m}};

// Stores the count and not the length, because the inch is chosen at run time: Inches(1, 72) gives
// inchValue() * 1 / 72, about 0.0353.
constexpr KZxUnitKind::Size Inches(double count, double divisor = 1.0) {
    KZxUnitKind::Size size(count);
    size.divisor = divisor;
    size.isInInches = true;
    return size;
}

template <class Unit>
KZxUnitSimple* MakeUnit([[maybe_unused]] double magnitude, YlmSegment* segment) {
    // A class that cannot be constructed from a number drops the magnitude.
    if constexpr (std::is_constructible_v<Unit, double>)
        return Ylm::New<Unit>(segment, magnitude);
    else
        return Ylm::New<Unit>(segment);
}

} // namespace

// With constinit, a row that needed run-time initialisation would fail to build.
#define KZX_UNIT(Class, guid, ...)                                                                                     \
    KZX_DEFINE_CLASS(Class, guid, 0, kYlmConcreteClass);                                                               \
    constinit const KZxUnitKind Class::s_kind{Class::kRegisteredIndex, MakeUnit<Class>, __VA_ARGS__};
#include "UnitTable.inc"
#undef KZX_UNIT

KZxUnitMetaTypes::KZxUnitMetaTypes() {
#define KZX_UNIT(Class, ...) YlmMeta<Class>::Install();
#include "UnitTable.inc"
#undef KZX_UNIT
}
