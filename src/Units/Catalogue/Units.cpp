// What the unit classes make of their rows in the table, and the few conversions that are not a plain factor.

#include <vexadil/units/Catalogue.h>

#include <vexadil/units/UnitComplex.h>
#include <vexadil/units/UnitManager.h>
#include <vexadil/units/UnitSystem.h>

#include <Main/Startup/ProcessWide.h>
#include <Units/Catalogue/UnitKind.h>

#include <Hqx/Util.h>

#include <algorithm>

namespace {

// Centimetres to the inch. MigrateInch uses the ratio of the two, whichever of them inchValue has
// chosen.
constexpr double kInch = 2.54;
constexpr double kOldInch = 2.5400051;

// Not the modern 273.15: stored temperatures were converted with this offset.
constexpr double kCelsiusZero = 273.16;
constexpr double kFahrenheitPerKelvin = 1.8;
constexpr double kFahrenheitFreezing = 32.0;

// What a whole family shares. The composite family has an empty docDefault, so DocDefault gives
// null for it, while the unitless family's generic unit is also its default.
struct FamilyClasses {
    KZxUnitKind::Factor generic;
    KZxUnitKind::Factor docDefault;
};

constexpr FamilyClasses kFamilies[] = {
    {{&KZxUnitSimpleLength::s_kind}, {&KZxLengthDocDef::s_kind}},
    {{&KZxUnitSimpleUnitless::s_kind}, {&KZxUnitSimpleUnitless::s_kind}},
    {{&KZxUnitSimpleAngle::s_kind}, {&KZxAngleDocDef::s_kind}},
    {{&KZxUnitSimpleMass::s_kind}, {&KZxMassDocDef::s_kind}},
    {{&KZxUnitSimpleTime::s_kind}, {&KZxTimeDocDef::s_kind}},
    {{&KZxUnitSimpleTemp::s_kind}, {&KZxTempDocDef::s_kind}},
    {{&KZxUnitSimpleCurrent::s_kind}, {&KZxCurrentDocDef::s_kind}},
    {{&KZxUnitSimpleSubstance::s_kind}, {&KZxSubstanceDocDef::s_kind}},
    {{&KZxUnitSimpleLuminosity::s_kind}, {&KZxLuminosityDocDef::s_kind}},
    {{&KZxUnitSimpleComposite::s_kind}, {}},
};

// Matches the index rounded down to a thousand with that of a generic unit: 2003 gives 2003 / 1000
// * 1000 = 2000. The result of the search is used directly, so every family in the unit table
// needs a row in kFamilies.
const FamilyClasses& FamilyOf(const KZxUnitKind& kind) {
    return *std::ranges::find(kFamilies, kind.Family(),
                              [](const FamilyClasses& family) { return family.generic.kind->index; });
}

} // namespace

// The environment is read at the first call only, so that all sizes in inches agree for the life
// of the process.
double inchValue() {
    static const double inch = HqxUtil::IsEnvVarDefined("R1INCH") ? kOldInch : kInch;
    return inch;
}

KZxUnitSimple* KZxCataloguedUnit::Make(double magnitude, YlmSegment* segment) const {
    return Kind().make(magnitude, segment);
}

KZxUnitSimple* KZxCataloguedUnit::BaseType(YlmSegment* segment) const {
    return FamilyOf(Kind()).generic.Make(segment);
}

KZxUnitSimple* KZxCataloguedUnit::DocDefault(YlmSegment* segment) const {
    return FamilyOf(Kind()).docDefault.Make(segment);
}

int KZxCataloguedUnit::BaseTypeIndex() const {
    return Kind().Family(); // The family's generic unit has its number.
}

// Differs from BaseTypeIndex for composite units alone, which give 0 here. SystemUnit looks units
// up by this number.
int KZxCataloguedUnit::BaseRegisteredIndex() const {
    const int family = Kind().Family();
    return family == kCompositeFamily ? 0 : family;
}

double KZxCataloguedUnit::Convert(const KZxUnitContext&) const {
    return Kind().size.Value();
}

// Applies only to a length measured in inches and raised to the first power. The factor is then
// 2.54 / 2.5400051, about 0.999998; otherwise it is left as the caller set it.
bool KZxCataloguedUnit::MigrateInch(double& factor, bool&) const {
    const bool migrates = Kind().size.isInInches && Kind().Family() == kLengthFamily && PartialPower() == 1.0;
    if (migrates)
        factor = kInch / kOldInch;
    return migrates;
}

const std::wstring& KZxCataloguedUnit::UnitStr(bool abbreviated, bool symbol) const {
    const std::uint32_t nameId = Kind().nameId;
    if (nameId == KZxUnitKind::kNoWord)
        return KZxUnitSimple::UnitStr(abbreviated, symbol);
    // The abbreviation's id must directly follow that of the full name, since `abbreviated` adds 0
    // or 1. The degree sign takes precedence over the abbreviation.
    const std::uint32_t id = symbol && nameId == Words::kDegreeName ? Words::kDegreeSymbol : nameId + abbreviated;
    return KZxProcessWide<KZxUnitCatalogue>::Get().Word(id);
}

// Null without a current unit system, without a unit for this family, or when that unit is itself
// a document default. The last test keeps KZxLengthDocDef::MigrateInch from being sent on to
// another document default.
const KZxUnitSimple* KZxCataloguedUnit::SystemUnit(const KZxUnitContext& context) const {
    const KZxUnitSystem* system = context.CurrentUnitSystem().GetTarget();
    const KZxUnitSimple* unit = system ? system->Lookup(BaseRegisteredIndex()).GetTarget() : nullptr;
    return unit && !unit->IsDocDef() ? unit : nullptr;
}

// Leaves the decision and the factor to the length unit of the current system. Once such a unit is
// found, `rebuild` is set even if nothing migrates, and after the call, so that it overrides what
// the unit stored there.
bool KZxLengthDocDef::MigrateInch(double& factor, bool& rebuild) const {
    const KZxUnitContext context(KZxUnitManager::LookupUnitManager(this), nullptr, nullptr, nullptr);
    const KZxUnitSimple* length = SystemUnit(context);
    if (!length)
        return false;
    const bool migrates = length->MigrateInch(factor, rebuild);
    rebuild = true;
    return migrates;
}

// Makes the complex unit and its factors in the same segment. All six places on each side are
// passed on, the empty ones as null. For a force that is kg and m above, s and s below.
KZxUnitComplex* KZxUnitSimpleComposite::CompositeDefinition(YlmSegment* segment) const {
    const KZxUnitKind::Definition* definition = Kind().definition;
    if (!definition)
        return nullptr;
    auto* expanded = Ylm::New<KZxUnitComplex>(segment);
    expanded->SetUnitOverride(true);
    for (const KZxUnitKind::Factor& factor : definition->numerator)
        expanded->AddToNumerator(factor.Make(segment));
    for (const KZxUnitKind::Factor& factor : definition->denominator)
        expanded->AddToDenominator(factor.Make(segment));
    return expanded;
}

double KZxUnitCelsius::CoreEvaluate(const KZxUnitContext&, double value) const {
    return value + kCelsiusZero;
}

double KZxUnitCelsius::DisplayEvaluate(const KZxUnitContext&, double value) const {
    return value - kCelsiusZero;
}

// A degree Celsius is as large as a kelvin, so moving the zero is the whole conversion, the same
// as in DisplayEvaluate and CoreEvaluate.
double KZxUnitCelsius::ZeroAdjust(bool fromKelvin, double value) const {
    return fromKelvin ? value - kCelsiusZero : value + kCelsiusZero;
}

// Takes off the freezing point before scaling: 212 gives 180 / 1.8 + 273.16 = 373.16.
// DisplayEvaluate undoes the steps in reverse order.
double KZxUnitFarenheit::CoreEvaluate(const KZxUnitContext&, double value) const {
    return (value - kFahrenheitFreezing) / kFahrenheitPerKelvin + kCelsiusZero;
}

double KZxUnitFarenheit::DisplayEvaluate(const KZxUnitContext&, double value) const {
    return (value - kCelsiusZero) * kFahrenheitPerKelvin + kFahrenheitFreezing;
}

// Fitted to this unit's factor of 1.8: the adjusted value times the factor is the reading.
double KZxUnitFarenheit::ZeroAdjust(bool fromKelvin, double value) const {
    // Neither conversion reads its context, so the one without a document will do. From 373.16 K
    // the reading is 212 and the result 212 / 1.8, about 117.78; the other direction multiplies by
    // 1.8 first and returns to 373.16.
    const KZxUnitContext& context = KZxUnitContext::WithoutDocument();
    return fromKelvin ? DisplayEvaluate(context, value) / kFahrenheitPerKelvin
                      : CoreEvaluate(context, value * kFahrenheitPerKelvin);
}
