#include <vexadil/units/UnitSystem.h>

#include <vexadil/units/UnitComplex.h>
#include <vexadil/units/UnitManager.h>

#include <Units/Algebra/Families.h>
#include <Units/Catalogue/UnitKind.h>

#include <Hqx/Messages.h>

namespace {

using Factor = KZxUnitKind::Factor;

constexpr Factor kMetre{&KZxUnitMeter::s_kind};
constexpr Factor kCentimetre{&KZxUnitMeter::s_kind, 0.01};
constexpr Factor kMillimetre{&KZxUnitMeter::s_kind, 0.001};
constexpr Factor kInch{&KZxUnitInch::s_kind};
constexpr Factor kGram{&KZxUnitGram::s_kind};
constexpr Factor kKilogram{&KZxUnitGram::s_kind, 1000.0};
constexpr Factor kPound{&KZxUnitLbMass::s_kind};
constexpr Factor kKelvin{&KZxUnitKelvin::s_kind};
constexpr Factor kFahrenheit{&KZxUnitFarenheit::s_kind};
constexpr Factor kRadian{&KZxUnitRadian::s_kind};
constexpr Factor kDegree{&KZxUnitDegree::s_kind};

/// The systems differ in these four families only.
std::array<Factor, std::size(kBaseFamilies)> UnitsWith(Factor length, Factor mass, Factor temperature, Factor angle) {
    return {length,
            mass,
            Factor{&KZxUnitSecond::s_kind},
            temperature,
            angle,
            Factor{&KZxUnitAmperage::s_kind},
            Factor{&KZxUnitMole::s_kind},
            Factor{&KZxUnitCandela::s_kind}};
}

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
    const KZxUnitContext ofManager(context.Manager(), nullptr, nullptr, nullptr);
    const KZxUnitSystem* current = ofManager.CurrentUnitSystem().GetTarget();
    const KZxUnitSimple* length = current ? current->Length().GetTarget() : nullptr;
    switch (length ? length->RegisteredIndex() : 0) {
    case KZxUnitMeter::kRegisteredIndex:
        return Cube(kMillimetre, segment);
    case KZxUnitInch::kRegisteredIndex:
        return Cube(kInch, segment);
    default:
        return nullptr;
    }
}

void KZxUnitSystem::Append(KZxUnitSimple* unit) {
    if (unit && !Ylm::IsOwned(m_units.emplace_back(unit)))
        m_owned.emplace_back(unit);
}

void KZxUnitSystem::TakeOut(const YlmRef<KZxUnitSimple>& unit) {
    m_units.remove(unit);
    if (const auto owned = std::ranges::find(m_owned, unit.GetTarget(), &YlmOwned<KZxUnitSimple>::get);
        owned != m_owned.end()) {
        owned->release();
        m_owned.erase(owned);
    }
}

void KZxUnitSystem::DeleteUnits() {
    m_units.clear();
    m_owned.clear();
}

KZxUnitSystemCGS::KZxUnitSystemCGS() : KZxUnitSystem(Hqx::LoadHqxMessage(Words::kCgsSystem)) {}

void KZxUnitSystemCGS::Initialize(YlmSegment* segment) {
    for (const Factor& unit : UnitsWith(kCentimetre, kGram, kKelvin, kRadian))
        Append(unit.Make(segment));
}

KZxUnitSystemMKS::KZxUnitSystemMKS() : KZxUnitSystem(Hqx::LoadHqxMessage(Words::kMetricSystem)) {}

void KZxUnitSystemMKS::Initialize(YlmSegment* segment) {
    for (const Factor& unit : UnitsWith(kMetre, kKilogram, kKelvin, kRadian))
        Append(unit.Make(segment));
}

KZxUnitSystemEnglish::KZxUnitSystemEnglish() : KZxUnitSystem(Hqx::LoadHqxMessage(Words::kEnglishSystem)) {}

void KZxUnitSystemEnglish::Initialize(YlmSegment* segment) {
    for (const Factor& unit : UnitsWith(kInch, kPound, kFahrenheit, kRadian))
        Append(unit.Make(segment));
}

KZxUnitSystemCustom::KZxUnitSystemCustom() : KZxUnitSystem(Hqx::LoadHqxMessage(Words::kCustomSystem)) {}

KZxUnitSystemCustom::KZxUnitSystemCustom(const YlmRef<KZxUnitSystem>& source)
    : KZxUnitSystem(source.HasTarget() ? source->Name() : Hqx::LoadHqxMessage(Words::kCustomSystem)) {
    if (!source.HasTarget())
        return;
    for (const int family : kBaseFamilies) {
        if (const KZxUnitSimple* unit = source->Lookup(family).GetTarget())
            Append(unit->Make(unit->Magnitude(KZxUnitContext::WithoutDocument()), Ylm::SegmentOf(this)));
    }
}

void KZxUnitSystemCustom::Initialize(YlmSegment* segment) {
    for (const Factor& unit : UnitsWith(kCentimetre, kKilogram, kKelvin, kDegree))
        Append(unit.Make(segment));
}

bool KZxUnitSystemCustom::AddUnit(YlmRef<KZxUnitSimple> unit) {
    Append(unit.GetTarget());
    return true;
}

bool KZxUnitSystemCustom::RemoveUnit(YlmRef<KZxUnitSimple> unit) {
    TakeOut(unit);
    return true;
}

bool KZxUnitSystemCustom::ReplaceUnit(YlmRef<KZxUnitSimple> unit) {
    if (!unit.HasTarget() || !IsBaseFamily(unit->BaseRegisteredIndex()))
        return false;
    const YlmRef<KZxUnitSimple> replaced = Lookup(unit->BaseRegisteredIndex());
    if (replaced.IsNull())
        return false;
    TakeOut(replaced);
    Append(unit.GetTarget());
    return true;
}

bool KZxUnitSystemCustom::DeleteAllUnits() {
    DeleteUnits();
    return true;
}
