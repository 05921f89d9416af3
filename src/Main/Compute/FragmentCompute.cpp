// The entry points of a compute. Each chooses and orders its nodes; ComputeRun.cpp takes over from there.

#include <Main/Compute/Edges.h>
#include <Main/Compute/HealthManagement.h>
#include <vexadil/graph/Solver.h>
#include <vexadil/object/Events.h>
#include <vexadil/templates/ComplexTemplate.h>
#include <vexadil/values/Real.h>

#include <Qix/ClientFeature.h>
#include <Ylm/Segment.h>

#include <algorithm>
#include <cstring>

namespace {

/// Whether the node's successors are not to be followed: an equation's are its solver's business, and a solver may
/// add what it drives to `nodes` itself.
bool EndsPropagation(const YlmRef<KZxNode>& node, KZxNodeSet& nodes) {
    if (KZxSolver* solver = Ylm::Cast<KZxSolver>(node))
        return solver->MarkMinimumRealSetAsEdited(nodes);
    const auto* undirected = Ylm::Cast<KZxUndirectedConstraint>(node);
    return undirected && undirected->IsAnEquation();
}

void AddClientFeatureCompanion(const YlmRef<KZxNode>& node, KZxNodeSet& nodes) {
    auto* clientFeatures = Ylm::FindInterface<QixClientFeature>(Ylm::InterfaceSet(node));
    if (clientFeatures && clientFeatures->IsClientFeature(node))
        InsertUnlessNull(nodes, clientFeatures->GetStopNodeDependency(node));
}

/// Health management has no use for node sets, so with it alone there is no need to prepare one.
bool HasOtherListeners(const KZxComputeContext& context) {
    for (const auto* attribute = context.GetAttribute(); attribute; attribute = attribute->GetNextAttribute()) {
        if (dynamic_cast<const KZxComputeStateAttribute*>(attribute) &&
            typeid(*attribute) != typeid(KZxComputeStateHealthMgmtAttribute))
            return true;
    }
    return false;
}

void AnnounceEnd(const KZxNodeSet& nodesAtStart, KZxComputeContext& context) {
    const auto isGone = [](const YlmRef<KZxNode>& node) { return node.IsNull() || node.IsTargetDeleted(); };
    if (!HasOtherListeners(context) || std::ranges::none_of(nodesAtStart, isGone))
        return context.PostComputeAll(nodesAtStart);
    KZxNodeSet survivors = nodesAtStart;
    survivors.remove_if(isGone);
    context.PostComputeAll(survivors);
}

/// Equal bytes settle it without a comparison per reference. Only nulls that hold different stored indexes are equal
/// with different bytes, and the slow comparison still finds those.
bool AreSameNodes(const std::vector<YlmRef<KZxNode>>& a, const std::vector<YlmRef<KZxNode>>& b) {
    static_assert(sizeof(YlmRef<KZxNode>) == sizeof(std::uintptr_t));
    if (a.size() != b.size())
        return false;
    const std::size_t bytes = a.size() * sizeof(YlmRef<KZxNode>);
    return a.empty() ||
           std::memcmp(static_cast<const void*>(a.data()), static_cast<const void*>(b.data()), bytes) == 0 || a == b;
}

YlmRef<KZxNode> ComputeToNodeOf(const KZxComputeContext& context, const YlmRef<KZxFragment>& fragment) {
    const auto* attribute = context.GetAttribute<KZxComputeContextComputeToAttrib>();
    return attribute && attribute->GetFragment() == fragment ? attribute->GetComputeToNode() : nullptr;
}

} // namespace

HqxResult KZxFragment::ComputeAll(KZxComputeContext* context, YlmRef<KZxNode> computeTo) {
    if (HqxResult result = UpdateSortCache(); !result.IsOk())
        return result;
    const std::shared_ptr<const KZxNodeSet> nodesAtStart = NodeSnapshot();
    context->PreComputePreRollback(*nodesAtStart);

    KZxNodeSet sorted = *m_sortCache;
    if (m_container.HasTarget() && !IsExcludedByHost())
        m_container->PrepareForComputeAll(context, sorted);
    TrimSetAtNode(sorted, computeTo);
    AnnounceDependentsOfSubfragmentNodes(sorted);
    HqxResult result = DoCompute(sorted, context, computeTo, true, true);

    ClearShapeChangePendingFlag();
    AnnounceEnd(*nodesAtStart, *context);
    return result;
}

HqxResult KZxFragment::ComputeMinimum(KZxComputeContext* context, YlmRef<KZxNode> computeTo) {
    if (HqxResult result = UpdateMapsAndSolvers(); !result.IsOk())
        return result;
    const KZxNodeSet minimum = MinimumSet(computeTo);
    if (minimum.empty())
        return {};
    MarkAllComputePending(minimum);

    KZxNodeSet sorted;
    HqxResult result = SortNodesComputeOrder(minimum, &sorted);
    if (result.IsOk()) {
        const std::shared_ptr<const KZxNodeSet> nodesAtStart = NodeSnapshot();
        context->PreComputePreRollback(*nodesAtStart);
        const bool isRolledBack =
            m_container.HasTarget() &&
            m_container->PrepareForUpdate(context, sorted, context->GetFeatureManagementOperation());
        TrimSetAtNode(sorted, computeTo);
        result = DoCompute(sorted, context, computeTo, false, true);
        if (m_container.HasTarget())
            m_container->SetBrepRolledBack(context, isRolledBack);
        AnnounceEnd(*nodesAtStart, *context);
    }

    if (computeTo.IsNotNull())
        PostponeEdits(context->RealUpdate());
    ClearShapeChangePendingFlag();
    return result;
}

HqxResult KZxFragment::ComputeSetNoSort(const KZxNodeSet& set, KZxComputeContext* context) {
    return DoCompute(set, context, nullptr, false, false);
}

HqxResult KZxFragment::ComputeSetWithFragmentSort(const KZxNodeSet& set, KZxComputeContext* context) {
    if (HqxResult result = UpdateMapsAndSolvers(); !result.IsOk())
        return result;
    KZxNodeSet wanted;
    for (const YlmRef<KZxNode>& node : set) {
        if (node.HasTarget())
            wanted.insert(node);
        if (const auto* undirected = Ylm::Cast<KZxUndirectedConstraint>(node))
            InsertUnlessNull(wanted, undirected->GetSolver());
    }
    KZxNodeSet sorted;
    const HqxResult result = SortNodesComputeOrder(wanted, &sorted);
    return result.IsOk() ? DoCompute(sorted, context, ComputeToNodeOf(*context, this), false, false) : result;
}

HqxResult KZxFragment::ComputeSetWithSort(const KZxNodeSet& set, KZxComputeContext* context) {
    const YlmRef<KZxNode> computeTo = ComputeToNodeOf(*context, this);
    KZxDependencyMap predecessors;
    KZxDependencyMap successors;
    UpdatePredecessorMap(set, &predecessors);
    UpdateSuccessorMap(set, &successors);

    KZxNodeSet wanted;
    KZxNodeSet sorted;
    HqxResult result = UpdateSolverGroups(set, predecessors, successors, &wanted);
    if (result.IsOk())
        result = SortNodeSetForComputeSet(wanted, &sorted);
    return result.IsOk() ? DoCompute(sorted, context, computeTo, false, false) : result;
}

std::shared_ptr<const KZxNodeSet> KZxFragment::NodeSnapshot() {
    // Comparing touches no node, and so costs next to nothing beside hashing them all again.
    if (!m_nodeSnapshot || !AreSameNodes(m_nodeSnapshot->Set(), m_nodes)) {
        auto snapshot = std::make_shared<KZxNodeSet>(m_nodes.size());
        InsertAll(*snapshot, m_nodes);
        m_nodeSnapshot = std::move(snapshot);
    }
    return m_nodeSnapshot;
}

KZxNodeSet KZxFragment::MinimumSet(const YlmRef<KZxNode>& computeTo) {
    KZxNodeSet nodes;
    KZxNodes pending;
    for (const YlmRef<KZxNode>& entry : m_nodes) {
        const KZxNode* node = entry.GetTarget();
        if (node && node->IsFlagOn(kStaleNodeFlags))
            nodes.insert(entry);
        else if (node && node->IsComputePending())
            pending.push_back(entry);
    }
    if (!nodes.empty()) {
        if (m_container.HasTarget())
            m_container->AddAllEditedNodesAndBelow(nodes);
        InsertUnlessNull(nodes, computeTo);
        AddFeedingSolvers(nodes);
        InsertAll(nodes, pending);
        AddDrivenNodes(nodes);
    }
    return nodes;
}

void KZxFragment::AddFeedingSolvers(KZxNodeSet& nodes) {
    const KZxDependencyMap& predecessors = OrEmpty(GetPredecessorMap());
    for (std::size_t position = 0, count = nodes.size(); position < count; ++position) {
        const YlmRef<KZxNode> node = nodes[position];
        if (!node.HasTarget() || node->IsStopNode())
            continue;
        if (const auto* undirected = Ylm::Cast<KZxUndirectedConstraint>(node)) {
            InsertUnlessNull(nodes, undirected->GetSolver());
            continue;
        }
        for (const YlmRef<KZxNode>& predecessor : predecessors.ValuesOf(node)) {
            if (Ylm::Cast<KZxSolver>(predecessor) && LiesIn(predecessor, node->GetFragment()))
                nodes.insert(predecessor);
        }
    }
}

void KZxFragment::AddDrivenNodes(KZxNodeSet& nodes) {
    KZxNodes successors;
    for (std::size_t position = 0; position < nodes.size(); ++position) {
        const YlmRef<KZxNode> node = nodes[position];
        if (!node.HasTarget() || EndsPropagation(node, nodes))
            continue;
        const YlmRef<KZxFragment> home = node->GetFragment();
        CopyValues(OrEmpty(GetSuccessorMap()), node, successors);
        for (const YlmRef<KZxNode>& successor : successors) {
            if (LiesIn(successor, home)) {
                nodes.insert(successor);
                AddClientFeatureCompanion(successor, nodes);
            } else {
                AnnounceForeignDependent(node, successor);
            }
        }
    }
}

void KZxFragment::AnnounceDependentsOfSubfragmentNodes(KZxNodeSet& nodes) {
    if (IsRoot() && m_subfragments.empty())
        return;
    KZxNodes successors;
    for (std::size_t position = 0; position < nodes.size(); ++position) {
        const YlmRef<KZxNode> node = nodes[position];
        const YlmRef<KZxFragment> home = node.HasTarget() ? node->GetFragment() : nullptr;
        if (!home.HasTarget() || home->IsRoot() || EndsPropagation(node, nodes))
            continue;
        CopyValues(OrEmpty(GetSuccessorMap()), node, successors);
        for (const YlmRef<KZxNode>& successor : successors) {
            if (!LiesIn(successor, home))
                AnnounceForeignDependent(node, successor);
        }
    }
}

void KZxFragment::AnnounceForeignDependent(const YlmRef<KZxNode>& node, const YlmRef<KZxNode>& dependent) const {
    if (m_container.HasTarget() && dependent.HasTarget())
        YlmNotifier::NotifyOf(KZxSubfragmentDependentEvent(dependent.GetTarget(), node.GetTarget()), kYlmBefore);
}

void KZxFragment::PostponeEdits(bool commit) {
    // By position, because those who hear of a commit may add nodes.
    for (std::size_t position = 0; position < m_nodes.size(); ++position) {
        if (!m_nodes[position].HasTarget() || !m_nodes[position]->IsEdited())
            continue;
        const YlmRef<KZxNode> node = m_nodes[position];
        // Only an edited real is ever committed, so this is its last chance.
        if (KZxReal* real = commit ? Ylm::Cast<KZxReal>(node) : nullptr)
            real->CommitPendingValue();
        if (node.HasTarget()) {
            node->UnsetFlag(KZxNode::kEdited);
            node->MarkComputePending();
        }
    }
}
