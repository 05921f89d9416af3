#include <vexadil/units/Catalogue.h>

#include <vexadil/units/ParserUtil.h>

#include <Main/Startup/ProcessWide.h>
#include <Units/Catalogue/UnitKind.h>

#include <memory>

namespace {

/// Hosts show the units of a category in this order.
constexpr auto kRegistrarOrder =
    KindsOf<KZxUnitSimpleAngle, KZxUnitRadian, KZxUnitDegree, KZxUnitGrad, KZxUnitSimpleComposite, KZxUnitAcre,
            KZxUnitCircularMil, KZxUnitLiter, KZxUnitGallon, KZxUnitQuart, KZxUnitPint, KZxUnitCup, KZxUnitOunceVolume,
            KZxUnitPascal, KZxUnitPSI, KZxUnitKSI, KZxUnitNewton, KZxUnitDyne, KZxUnitLbForce, KZxUnitOunceForce,
            KZxUnitWatt, KZxUnitHorsepower, KZxUnitJoule, KZxUnitErg, KZxUnitCalorie, KZxUnitBTU, KZxUnitRPM,
            KZxUnitMilesPerHour, KZxUnitFeetPerSecond, KZxUnitMetersPerSecond, KZxUnitSteradian, KZxUnitHertz,
            KZxUnitLumen, KZxUnitLux, KZxUnitVolt, KZxUnitOhm, KZxUnitCoulomb, KZxUnitFarad, KZxUnitSiemens, KZxUnitMho,
            KZxUnitWeber, KZxUnitMaxwell, KZxUnitTesla, KZxUnitGamma, KZxUnitGauss, KZxUnitHenry, KZxUnitOersted,
            KZxUnitSimpleCurrent, KZxUnitAmperage, KZxUnitSimpleLength, KZxUnitMeter, KZxUnitMicron, KZxUnitInch,
            KZxUnitFoot, KZxUnitYard, KZxUnitMile, KZxUnitNauticalMile, KZxUnitMil, KZxUnitSimpleLuminosity,
            KZxUnitCandela, KZxUnitSimpleMass, KZxUnitGram, KZxUnitSlug, KZxUnitLbMass, KZxUnitOunceMass,
            KZxUnitSimpleSubstance, KZxUnitMole, KZxUnitSimpleTemp, KZxUnitKelvin, KZxUnitCelsius, KZxUnitFarenheit,
            KZxUnitSimpleTime, KZxUnitSecond, KZxUnitMinute, KZxUnitHour, KZxUnitSimpleUnitless, KZxUnitConstant>();

} // namespace

KZxUnitCatalogue::KZxUnitCatalogue() {
    for (const KZxUnitKind* kind : kRegistrarOrder)
        registrars.emplace_back(*kind);
}

// The transient segment outlives the library, and must not be left with objects whose code is gone.
KZxUnitCatalogue::~KZxUnitCatalogue() {
    DestroyCategories();
}

void KZxUnitCatalogue::DestroyCategories() {
    for (const KZxUnitCategory* category : categories) {
        for (const KZxUnitSimple* unit : category->Units())
            delete unit;
        delete category->BaseUnit();
        delete category;
    }
    categories.clear();
    for (std::wstring& word : words)
        std::wstring().swap(word);
}

const std::list<KZxUnitRegistery>& UnitRegistrarList() {
    return KZxProcessWide<KZxUnitCatalogue>::Get().registrars;
}

std::int32_t KZxUnitRegistery::Category() const {
    return m_kind->Family();
}

std::int32_t KZxUnitRegistery::Id() const {
    return m_kind->index;
}

KZxUnitSimple* KZxUnitRegistery::Make(YlmSegment* segment) const {
    return m_kind->make(1.0, segment);
}

void KZxUnitRegistery::InitStrings() const {
    if (m_kind->nameId == KZxUnitKind::kNoWord)
        return;
    const std::uint32_t lastId = m_kind->nameId == Words::kDegreeName ? Words::kDegreeSymbol : m_kind->nameId + 1;
    KZxUnitCatalogue& catalogue = KZxProcessWide<KZxUnitCatalogue>::Get();
    for (std::uint32_t id = m_kind->nameId; id <= lastId; ++id)
        catalogue.Word(id) = KZxUnitParserUtil::LoadUnitString(HqxStringResource(id), true);
}

std::list<KZxUnitCategory*>* KZxUnitCategory::m_pUnitCategoryList = nullptr;

std::list<KZxUnitCategory*>* KZxUnitCategory::CategoryList() {
    if (!m_pUnitCategoryList)
        BuildCategories();
    return m_pUnitCategoryList;
}

void KZxUnitCategory::BuildCategories() {
    KZxUnitCatalogue& catalogue = KZxProcessWide<KZxUnitCatalogue>::Get();
    m_pUnitCategoryList = &catalogue.categories;
    try {
        // Each family's generic class precedes its units.
        for (const KZxUnitRegistery& registrar : UnitRegistrarList()) {
            std::unique_ptr<KZxUnitSimple> unit(registrar.Make(Ylm::TransientSegment()));
            if (registrar.Id() == registrar.Category()) {
                std::unique_ptr<KZxUnitCategory> category(new KZxUnitCategory(unit.get()));
                m_pUnitCategoryList->push_back(category.get());
                category.release();
            } else {
                Find(registrar.Category())->m_units.push_back(unit.get());
            }
            unit.release();
            registrar.InitStrings();
        }
    } catch (...) {
        // Half the categories would serve every later request: the next one builds them again instead.
        catalogue.DestroyCategories();
        m_pUnitCategoryList = nullptr;
        throw;
    }
}

KZxUnitCategory* KZxUnitCategory::Find(std::int32_t id) {
    if (!m_pUnitCategoryList)
        return nullptr;
    for (KZxUnitCategory* category : *m_pUnitCategoryList) {
        if (category->m_baseUnit->RegisteredIndex() == id)
            return category;
    }
    return nullptr;
}
