// How stale a fragment is, and what the host's component is told of that.

#include <Main/Compute/ComputeMemo.h>
#include <Main/Compute/Edges.h>

#include <JWMx/Component.h>
#include <Qix/Assembly.h>
#include <Qix/Presentation.h>
#include <Qix/Simulation.h>

#include <algorithm>

namespace {

void MarkUpToDate(std::span<const YlmRef<KZxNode>> nodes) {
    constexpr std::size_t kAhead = 24;
    for (std::size_t position = 0; position < nodes.size(); ++position) {
        Ylm::FetchAhead<kAhead>(nodes, position);
        if (const YlmRef<KZxNode>& node = nodes[position]; node.HasTarget())
            node->UnsetFlag(kStaleNodeFlags);
    }
}

JWMxNotificationField* ShapeChangeFieldOf(JWMxState* state) {
    return state ? state->NotificationField(JWMxNotificationField::kShapeChangePending) : nullptr;
}

void SetShapeChangePending(JWMxState* state, bool isPending) {
    if (JWMxNotificationField* field = ShapeChangeFieldOf(state))
        field->LocalPartOfCumulativeBool(isPending);
}

/// A presentation has no shape of its own: it is as far behind as what it presents.
void FollowPresentedComponent(QixPresentation& presentation, const YlmRef<KZxFragment>& fragment) {
    const JWMxInstance* instance = presentation.GetInstance(fragment);
    const JWMxNotificationField* presented = ShapeChangeFieldOf(instance ? instance->RefdComponent() : nullptr);
    if (!presented)
        return;
    const bool isPending = presented->CumulativeBool();
    for (JWMxComponent* component : presentation.GetComponents(fragment))
        SetShapeChangePending(component, isPending);
}

} // namespace

void KZxFragment::MarkNodesUpToDate(const KZxNodeSet& set) {
    MarkUpToDate(set.Set());
}

void KZxFragment::ClearComputeFlags() {
    MarkUpToDate(m_nodes);
}

KZxFragment::State KZxFragment::GetFragmentState(bool includeSubfragments) const {
    // While the fragment tracks its stale nodes, the list holds each own node that could count.
    const bool isTracking = m_computeMemo && m_computeMemo->tracksStaleNodes;
    State state = kStateUpToDate;
    for (const YlmRef<KZxNode>& node : isTracking ? m_computeMemo->staleNodes : m_nodes) {
        if (!node.HasTarget() || (isTracking && !IsTrackedHere(*node)))
            continue;
        if (node->IsEdited())
            return kStateEdited;
        if (node->IsBehind())
            state = kStateBehind;
    }
    for (std::size_t i = 0; includeSubfragments && state != kStateEdited && i < m_subfragments.size(); ++i) {
        const KZxFragment* subfragment = m_subfragments[i].GetTarget();
        if (subfragment && CountsTowardsState(*subfragment))
            state = std::max(state, subfragment->GetFragmentState(true));
    }
    return state;
}

bool KZxFragment::CountsTowardsState(const KZxFragment& subfragment) const {
    // One that has moved on to another parent could by now lie above this fragment.
    if (subfragment.m_parent != YlmRefBase(this) || subfragment.IsDetached())
        return false;
    auto* assembly = Ylm::FindInterface<QixAssembly>(Ylm::InterfaceSet(this));
    if (assembly && assembly->GetExcludedSubfragment() == YlmRefBase(&subfragment))
        return false;
    if (const YlmRef<KZxNode>& progenitor = subfragment.m_progenitor; progenitor.HasTarget()) {
        auto* simulation = Ylm::FindInterface<QixSimulation>(Ylm::InterfaceSet(this));
        if (!progenitor->IsUnsuppressed() || (simulation && simulation->IsExcludedNode(progenitor)))
            return false;
    }
    return !subfragment.IsExcludedByHost();
}

void KZxFragment::ClearShapeChangePendingFlag() {
    // The state comes last, because it takes a pass over all nodes.
    JWMxComponent* component = IsRoot() ? JWMx::ComponentOf(this) : nullptr;
    if (!component || GetFragmentState(false) == kStateEdited)
        return;
    if (auto* presentation = Ylm::FindInterface<QixPresentation>(Ylm::InterfaceSet(this)))
        return FollowPresentedComponent(*presentation, this);

    SetShapeChangePending(component, false);
    if (auto* assembly = Ylm::FindInterface<QixAssembly>(Ylm::InterfaceSet(this))) {
        if (const HqxGUID state = assembly->GetStateGuid(); !state.IsNull())
            SetShapeChangePending(component->State(state, L"", JWMx::PosRep()), false);
    }
}
