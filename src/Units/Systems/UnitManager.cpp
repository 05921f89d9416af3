/*
 * Creates and destroys a manager with its equation parser and its unit systems, predefined and
 * custom. A process-wide function, once set, finds the manager that belongs to an object.
 */
#include <vexadil/units/UnitManager.h>

#include <vexadil/parser/EquationParser.h>
#include <vexadil/units/UnitSystem.h>

namespace {

// While this is null, `LookupUnitManager` finds no manager for any object.
KZxUnitManager::LookupFunction lookupFunction = nullptr;

template <class System>
YlmRef<KZxUnitSystem> MakeSystem(YlmSegment* segment) {
    KZxUnitSystem* system = Ylm::New<System>(segment);
    system->Initialize(segment);
    return system;
}

} // namespace

YlmRef<KZxUnitManager> KZxUnitManager::Make(YlmSegment* segment) {
    return new (s_metaType, segment) KZxUnitManager(segment);
}

KZxUnitManager::KZxUnitManager(YlmSegment* segment)
    : m_parser(Ylm::New<KZxUnitEquationParser>(segment)), m_system(Ylm::New<KZxUnitSystemManager>(segment)) {
    m_system->Initialize(segment);
}

KZxUnitManager::~KZxUnitManager() {
    Ylm::Delete(m_parser);
    Ylm::Delete(m_system);
}

YlmRef<KZxUnitManager> KZxUnitManager::LookupUnitManager(const YlmRef<YlmIDed>& object) {
    return lookupFunction ? lookupFunction(object) : nullptr;
}

void KZxUnitManager::OverrideLookupFunction(LookupFunction function) {
    lookupFunction = function;
}

KZxUnitSystemManager::~KZxUnitSystemManager() {
    // `m_all` is left out, since it repeats the systems of these two lists and they would be
    // deleted twice.
    for (const Systems* systems : {&m_predefined, &m_custom}) {
        for (const YlmRef<KZxUnitSystem>& system : *systems)
            Ylm::Delete(system);
    }
}

// A second call keeps the predefined systems but adds another custom one and makes that current.
void KZxUnitSystemManager::Initialize(YlmSegment* segment) {
    InitializePredefined(segment);
    m_current = m_custom.emplace_back(MakeSystem<KZxUnitSystemCustom>(segment));
}

void KZxUnitSystemManager::InitializePredefined(YlmSegment* segment) {
    if (m_predefined.empty()) {
        m_predefined = {MakeSystem<KZxUnitSystemCGS>(segment), MakeSystem<KZxUnitSystemEnglish>(segment),
                        MakeSystem<KZxUnitSystemMKS>(segment)};
    }
}

// Rebuilds the shared list on each call, so iterators from an earlier call do not outlast the
// next.
const KZxUnitSystemManager::Systems& KZxUnitSystemManager::UnitSystems() {
    m_all = m_predefined;
    m_all.insert(m_all.end(), m_custom.begin(), m_custom.end());
    return m_all;
}

// The destructor deletes an added system too. It also goes into `m_all`, so that a reference
// returned earlier by `UnitSystems` shows it.
bool KZxUnitSystemManager::AddCustomUnitSystem(const YlmRef<KZxUnitSystem>& system) {
    m_custom.push_back(system);
    m_all.push_back(system);
    return true;
}
