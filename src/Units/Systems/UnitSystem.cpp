/*
 * Keeps the units that a system uses for the base families, and fills the CGS, metric, English and
 * custom systems with their defaults. `m_units` lists what `Lookup` searches, while `m_owned`
 * holds those among them that the system must delete; `Append` and `TakeOut` change both together.
 * The `Instance` methods make new compound units and leave the listed ones alone.
 */
#include <vexadil/units/UnitSystem.h>

#include <vexadil/units/UnitComplex.h>
#include <vexadil/units/UnitManager.h>

#include <Units/Algebra/Families.h>
#include <Units/Catalogue/UnitKind.h>

#include <Hqx/Messages.h>

namespace {

using Factor = KZxUnitKind::Factor;

using namespace UnitFactors;
constexpr Factor mm{&KZxUnitMeter::s_kind, 0.001};
constexpr Factor in{&KZxUnitInch::s_kind};
constexpr Factor lb{&KZxUnitLbMass::s_kind};
constexpr Factor K{&KZxUnitKelvin::s_kind};
constexpr Factor degF{&KZxUnitFarenheit::s_kind};
constexpr Factor deg{&KZxUnitDegree::s_kind};
constexpr Factor mol{&KZxUnitMole::s_kind};

/// The systems differ in these four families only.
std::array<Factor, std::size(kBaseFamilies)> UnitsWith(Factor length, Factor mass, Factor temperature, Factor angle) {
    return {length, mass, s, temperature, angle, A, mol, cd};
}

// Null when the system has no such unit. The new unit gets the magnitude that the listed one has
// in this context.
KZxUnitComplex* Instance(const YlmRef<KZxUnitSimple>& unit, const KZxUnitContext& context, YlmSegment* segment) {
    if (!unit.HasTarget())
        return nullptr;
    return Ylm::New<KZxUnitComplex>(segment, unit->Make(unit->Magnitude(context), segment), true);
}

KZxUnitComplex* Cube(const Factor& side, YlmSegment* segment) {
    auto* cube = Ylm::New<KZxUnitComplex>(segment, side.Make(segment), true);
    cube->AddToNumerator({side.Make(segment), side.Make(segment)});
    return cube;
}

} // namespace

// The first match wins: a second unit of a family stays hidden until the first is taken out.
YlmRef<KZxUnitSimple> KZxUnitSystem::Lookup(int family) const {
    for (const YlmRef<KZxUnitSimple>& unit : m_units) {
        if (unit.HasTarget() && unit->BaseRegisteredIndex() == family)
            return unit;
    }
    return nullptr;
}

KZxUnitComplex* KZxUnitSystem::InstanceAngle(const KZxUnitContext& context, YlmSegment* segment) const {
    return Instance(Angle(), context, segment);
}

KZxUnitComplex* KZxUnitSystem::InstanceLength(const KZxUnitContext& context, YlmSegment* segment) const {
    return Instance(Length(), context, segment);
}

KZxUnitComplex* KZxUnitSystem::InstanceMass(const KZxUnitContext& context, YlmSegment* segment) const {
    return Instance(Mass(), context, segment);
}

KZxUnitComplex* KZxUnitSystem::InstanceTime(const KZxUnitContext& context, YlmSegment* segment) const {
    return Instance(Time(), context, segment);
}

KZxUnitComplex* KZxUnitSystem::InstanceVolume(const KZxUnitContext& context, YlmSegment* segment) const {
    // The system asked is the manager's current one, which need not be this one, and a context
    // with the manager alone keeps the rest of the caller's context out of that choice.
    const KZxUnitContext ofManager(context.Manager(), nullptr, nullptr, nullptr);
    const KZxUnitSystem* current = ofManager.CurrentUnitSystem().GetTarget();
    const KZxUnitSimple* length = current ? current->Length().GetTarget() : nullptr;
    // Goes by the kind of length and not its magnitude, so every length in metres, whatever its
    // prefix, gives cubic millimetres. Without a current system or a length in it the kind is 0.
    switch (length ? length->RegisteredIndex() : 0) {
    case KZxUnitMeter::kRegisteredIndex:
        return Cube(mm, segment);
    case KZxUnitInch::kRegisteredIndex:
        return Cube(in, segment);
    default:
        return nullptr;
    }
}

// A unit that already has an owner is only listed; one without is owned from here on. Null is
// ignored.
void KZxUnitSystem::Append(KZxUnitSimple* unit) {
    if (unit && !Ylm::IsOwned(m_units.emplace_back(unit)))
        m_owned.emplace_back(unit);
}

void KZxUnitSystem::TakeOut(const YlmRef<KZxUnitSimple>& unit) {
    m_units.remove(unit);
    if (const auto owned = std::ranges::find(m_owned, unit.GetTarget(), &YlmOwned<KZxUnitSimple>::get);
        owned != m_owned.end()) {
        // Released before the entry is erased, which would otherwise delete a unit that the caller
        // may still use.
        owned->release();
        m_owned.erase(owned);
    }
}

// The list goes first, so that it never refers to deleted units. Listed units with another owner
// survive.
void KZxUnitSystem::DeleteUnits() {
    m_units.clear();
    m_owned.clear();
}

KZxUnitSystemCGS::KZxUnitSystemCGS() : KZxUnitSystem(Hqx::LoadHqxMessage(Words::kCgsSystem)) {}

void KZxUnitSystemCGS::Initialize(YlmSegment* segment) {
    for (const Factor& unit : UnitsWith(cm, g, K, rad))
        Append(unit.Make(segment));
}

KZxUnitSystemMKS::KZxUnitSystemMKS() : KZxUnitSystem(Hqx::LoadHqxMessage(Words::kMetricSystem)) {}

void KZxUnitSystemMKS::Initialize(YlmSegment* segment) {
    for (const Factor& unit : UnitsWith(m, kg, K, rad))
        Append(unit.Make(segment));
}

KZxUnitSystemEnglish::KZxUnitSystemEnglish() : KZxUnitSystem(Hqx::LoadHqxMessage(Words::kEnglishSystem)) {}

void KZxUnitSystemEnglish::Initialize(YlmSegment* segment) {
    for (const Factor& unit : UnitsWith(in, lb, degF, rad))
        Append(unit.Make(segment));
}

KZxUnitSystemCustom::KZxUnitSystemCustom() : KZxUnitSystem(Hqx::LoadHqxMessage(Words::kCustomSystem)) {}

// Makes new units in this system's own segment, so later changes to the source do not reach it. A
// null source gives a system without units until `Initialize` or `AddUnit` is called.
KZxUnitSystemCustom::KZxUnitSystemCustom(const YlmRef<KZxUnitSystem>& source)
    : KZxUnitSystem(source.HasTarget() ? source->Name() : Hqx::LoadHqxMessage(Words::kCustomSystem)) {
    if (!source.HasTarget())
        return;
    // Copies at most one unit for each base family, the one that `Lookup` finds.
    for (const int family : kBaseFamilies) {
        if (const KZxUnitSimple* unit = source->Lookup(family).GetTarget())
            Append(unit->Make(unit->Magnitude(KZxUnitContext::WithoutDocument()), Ylm::SegmentOf(this)));
    }
}

void KZxUnitSystemCustom::Initialize(YlmSegment* segment) {
    for (const Factor& unit : UnitsWith(cm, kg, K, deg))
        Append(unit.Make(segment));
}

// True even for null, which adds nothing. Does not look for another unit of the same family;
// `ReplaceUnit` does.
bool KZxUnitSystemCustom::AddUnit(YlmRef<KZxUnitSimple> unit) {
    Append(unit.GetTarget());
    return true;
}

bool KZxUnitSystemCustom::RemoveUnit(YlmRef<KZxUnitSimple> unit) {
    TakeOut(unit);
    return true;
}

// Changes nothing and returns false unless the unit is of a base family for which the system
// already has one.
bool KZxUnitSystemCustom::ReplaceUnit(YlmRef<KZxUnitSimple> unit) {
    if (!unit.HasTarget() || !IsBaseFamily(unit->BaseRegisteredIndex()))
        return false;
    const YlmRef<KZxUnitSimple> replaced = Lookup(unit->BaseRegisteredIndex());
    if (replaced.IsNull())
        return false;
    // Must come before the append: if a unit replaces itself, the other order would remove the new
    // entry along with the old.
    TakeOut(replaced);
    Append(unit.GetTarget());
    return true;
}

bool KZxUnitSystemCustom::DeleteAllUnits() {
    DeleteUnits();
    return true;
}
