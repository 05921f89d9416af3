#include <vexadil/graph/StateCollector.h>

#include <Main/Startup/ClassDefinition.h>

#include <Qix/FeatExtLibUtil.h>

KZX_DEFINE_CLASS(KZxStateCollector, "90874D74-D1F8-11D0-BCCA-080009DC6306", 1, kYlmConcreteClass);

namespace {

constexpr std::size_t kUsualStateCount = 10;

bool IsComatoseForHost(const KZxStateCollector* collector) {
    auto* host = Ylm::FindInterface<QixFeatExtLibUtil>(Ylm::StaticInterfaceSet());
    std::uint32_t health = KZxObject::kHealthy;
    return host && host->GetCollectorInputHealth(collector, health) && health == KZxObject::kComatose;
}

} // namespace

KZxStateCollector::KZxStateCollector(YlmRef<KZxStateSet> set, const YlmRef<KZxFragment>& fragment)
    : KZxDirectedConstraint(fragment), m_set(std::move(set)) {
    m_states.reserve(kUsualStateCount);
}

void KZxStateCollector::Add(YlmRef<KZxState> state) {
    m_states.push_back(std::move(state));
    ReportDependencyChange();
}

void KZxStateCollector::Remove(YlmRef<KZxState> state) {
    const auto entry = std::ranges::find(m_states, state);
    if (entry == m_states.end())
        return;
    m_states.erase(entry);
    MarkEdited(true);
    ReportDependencyChange();
}

void KZxStateCollector::GetDependencies(KZxDependencies* dependencies) const {
    for (const YlmRef<KZxState>& state : m_states)
        dependencies->emplace_back(state);
}

void KZxStateCollector::GetDependents(KZxDependencies* dependents) const {
    dependents->emplace_back(m_set);
}

std::uint32_t KZxStateCollector::GetInputHealthStatus() const {
    if (IsComatoseForHost(this))
        return kComatose;
    std::map<const YlmMetaType*, bool> hasSurvivor;
    bool areAllHealthy = true;
    for (const YlmRef<KZxState>& state : m_states) {
        if (state.HasTarget()) {
            hasSurvivor[state->GetMeta()] |= !state->IsFlagOn(kComatose);
            areAllHealthy &= state->IsHealthy();
        }
    }
    if (hasSurvivor.empty() || std::ranges::any_of(hasSurvivor, [](const auto& kind) { return !kind.second; }))
        return kComatose;
    return areAllHealthy ? kHealthy : kSick;
}

HqxResult KZxStateCollector::Compute(KZxComputeContext* /*context*/) {
    if (const std::uint32_t health = GetInputHealthStatus(); health == kComatose)
        SetComatose();
    else if (health == kSick)
        SetSick();
    RefillSet();
    return {};
}

void KZxStateCollector::RefillSet() {
    if (!m_set.HasTarget())
        return;
    m_set->Clear();
    for (const YlmRef<KZxState>& state : m_states) {
        if (state.HasTarget())
            m_set->AddState(state);
    }
}

void KZxStateCollector::PreDeleteNotify(const KZxNodeSet& deleted) {
    KZxNodeSet removed;
    std::erase_if(m_states, [&](const YlmRef<KZxNode>& state) {
        const bool isDoomed = deleted.contains(state);
        if (isDoomed)
            removed.insert(state);
        return isDoomed;
    });
    if (removed.empty())
        return;

    // The container and the fragment hear of each state, as if it had been removed by itself.
    const bool wasEdited = IsEdited();
    for (std::size_t count = removed.size(); count > 0; --count) {
        MarkEdited(true);
        ReportDependencyChange();
    }
    if (!wasEdited)
        UnsetFlag(kEdited);
    RefillSet();
}

void KZxStateCollector::BodyCleanup() {
    std::erase_if(m_states, [](const YlmRef<KZxState>& state) { return !state.HasTarget(); });
}

void KZxStateCollector::Dump_Children(ChildrenType type, std::wstring& label, std::vector<IDumpObj*>& children) {
    KZxDirectedConstraint::Dump_Children(type, label, children);
    if (type != kDefaultChildren)
        return;
    auto* folder = new YlmTempDumpObj(L"[States]");
    children.push_back(folder);
    for (const YlmRef<KZxState>& state : m_states)
        folder->AddChild(state.GetTarget());
    if (m_set.HasTarget())
        children.push_back(m_set.GetTarget());
}
