// The entry points of a compute. Each chooses and orders its nodes; ComputeRun.cpp takes over from there.

#include <Main/Compute/ComputeMemo.h>
#include <Main/Compute/Edges.h>
#include <Main/Compute/HealthManagement.h>
#include <vexadil/graph/Solver.h>
#include <vexadil/object/Events.h>
#include <vexadil/templates/ComplexTemplate.h>
#include <vexadil/values/Real.h>

#include <Qix/ClientFeature.h>
#include <Ylm/Segment.h>

#include <algorithm>
#include <optional>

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

YlmRef<KZxNode> ComputeToNodeOf(const KZxComputeContext& context, const YlmRef<KZxFragment>& fragment) {
    const auto* attribute = context.GetAttribute<KZxComputeContextComputeToAttrib>();
    return attribute && attribute->GetFragment() == fragment ? attribute->GetComputeToNode() : nullptr;
}

} // namespace

/// The node table as a set, as it stood when a compute began, for the listeners that hear of it at the start and at
/// the end. One may join during the compute, so the table is taken when first asked for, or else just before it
/// changes.
class KZxFragment::TableAtStart {
public:
    TableAtStart(KZxFragment& fragment, KZxComputeContext& context)
        : m_fragment(fragment), m_context(context), m_outer(std::exchange(fragment.Memo().tablesAtStart, this)) {}
    ~TableAtStart() { m_fragment.Memo().tablesAtStart = m_outer; }
    TableAtStart(const TableAtStart&) = delete;
    TableAtStart& operator=(const TableAtStart&) = delete;

    void AnnounceStart() {
        // Health management, the one listener that may be left, has no use for the nodes.
        if (HasOtherListeners(m_context))
            m_context.PreComputePreRollback(Nodes());
    }
    /// Leaves out the nodes that have gone meanwhile.
    void AnnounceEnd() {
        if (!HasOtherListeners(m_context))
            return;
        const auto isGone = [](const YlmRef<KZxNode>& node) { return node.IsNull() || node.IsTargetDeleted(); };
        const KZxNodeSet& nodes = Nodes();
        if (std::ranges::none_of(nodes, isGone))
            return m_context.PostComputeAll(nodes);
        KZxNodeSet survivors = nodes;
        survivors.remove_if(isGone);
        m_context.PostComputeAll(survivors);
    }

    /// Has each running compute of the fragment take the table while it still stands as it began.
    void TakeEach() {
        for (TableAtStart* each = this; each; each = each->m_outer)
            each->Nodes();
    }

private:
    const KZxNodeSet& Nodes() {
        if (!m_nodes)
            m_nodes = m_fragment.NodeSnapshot();
        return *m_nodes;
    }

    KZxFragment& m_fragment;
    KZxComputeContext& m_context;
    TableAtStart* m_outer;
    std::shared_ptr<const KZxNodeSet> m_nodes;
};

HqxResult KZxFragment::ComputeAll(KZxComputeContext* context, YlmRef<KZxNode> computeTo) {
    if (HqxResult result = UpdateSortCache(); !result.IsOk())
        return result;
    TableAtStart tableAtStart(*this, *context);
    tableAtStart.AnnounceStart();

    // The compute reads the sort cache itself unless something may change the set. Should the cache change
    // meanwhile, the fragment goes on with a copy and this stays as it was.
    const std::shared_ptr<const KZxNodeSet> cache = m_sortCache;
    const bool isOffered = m_container.HasTarget() && !IsExcludedByHost() && !PreparesPlainly(*m_container);
    std::optional<KZxNodeSet> sorted;
    if (isOffered || computeTo.IsNotNull() || !IsRoot() || !m_subfragments.empty()) {
        sorted.emplace(*cache);
        if (isOffered)
            m_container->PrepareForComputeAll(context, *sorted);
        TrimSetAtNode(*sorted, computeTo);
        AnnounceDependentsOfSubfragmentNodes(*sorted);
    }
    HqxResult result = DoCompute(sorted ? *sorted : *cache, context, computeTo, true, true);

    ClearShapeChangePendingFlag();
    tableAtStart.AnnounceEnd();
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
        TableAtStart tableAtStart(*this, *context);
        tableAtStart.AnnounceStart();
        const bool isRolledBack =
            m_container.HasTarget() &&
            m_container->PrepareForUpdate(context, sorted, context->GetFeatureManagementOperation());
        TrimSetAtNode(sorted, computeTo);
        result = DoCompute(sorted, context, computeTo, false, true);
        if (m_container.HasTarget())
            m_container->SetBrepRolledBack(context, isRolledBack);
        tableAtStart.AnnounceEnd();
    }

    if (computeTo.IsNotNull())
        PostponeEdits(context->RealUpdate());
    ClearShapeChangePendingFlag();
    return result;
}

HqxResult KZxFragment::ComputeSetNoSort(const KZxNodeSet& set, KZxComputeContext* context) {
    return DoCompute(set, context, nullptr, false, false, false);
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
    ComputeMemo& memo = Memo();
    if (!memo.snapshot) {
        auto snapshot = std::make_shared<KZxNodeSet>(m_nodes.size());
        InsertAll(*snapshot, m_nodes);
        memo.snapshot = std::move(snapshot);
    }
    return memo.snapshot;
}

void KZxFragment::NodeTableChanging() {
    if (!m_computeMemo)
        return;
    if (m_computeMemo->tablesAtStart)
        m_computeMemo->tablesAtStart->TakeEach();
    if (std::optional<KZxNodes>* copy = m_computeMemo->tableOfMapPass; copy && !*copy)
        copy->emplace(m_nodes);
    m_computeMemo->snapshot.reset();
    ++m_computeMemo->tableVersion;
}

KZxNodeSet KZxFragment::MinimumSet(const YlmRef<KZxNode>& computeTo) {
    KZxNodeSet nodes;
    KZxNodes pending;
    for (const YlmRef<KZxNode>& node : StaleNodes()) {
        if (node->IsFlagOn(kStaleNodeFlags))
            nodes.insert(node);
        else
            pending.push_back(node);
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
    for (std::size_t position = PostponeTrackedEdits(commit); position < m_nodes.size(); ++position) {
        if (m_nodes[position].HasTarget() && m_nodes[position]->IsEdited())
            PostponeEdit(m_nodes[position], commit);
    }
}

/// Takes the edited nodes from the stale list for as long as nothing else changes. Returns the position from which a
/// pass over the table has to go on.
std::size_t KZxFragment::PostponeTrackedEdits(bool commit) {
    if (!Memo().tracksStaleNodes)
        return 0;
    struct Edit {
        std::size_t position = 0;
        YlmRef<KZxNode> node;
    };
    std::vector<Edit> edits;
    for (const YlmRef<KZxNode>& node : StaleNodes()) {
        if (!node->IsEdited())
            continue;
        const std::size_t position = PositionOf(*node);
        if (position == kNotListed)
            return 0;
        edits.push_back({position, node});
    }
    const ComputeMemo& memo = *m_computeMemo;
    for (const Edit& edit : edits) {
        if (!edit.node.HasTarget() || !edit.node->IsEdited())
            continue;
        const std::uint64_t version = memo.tableVersion;
        const std::size_t noted = memo.staleNodes.size();
        PostponeEdit(edit.node, commit);
        // The node itself turns compute-pending. Anything more may have changed what a pass would meet further on.
        const bool isUndisturbed =
            memo.tracksStaleNodes && memo.tableVersion == version &&
            std::all_of(memo.staleNodes.begin() + static_cast<std::ptrdiff_t>(noted), memo.staleNodes.end(),
                        [&edit](const YlmRef<KZxNode>& added) { return added == edit.node; });
        if (!isUndisturbed)
            return edit.position + 1;
    }
    return m_nodes.size();
}

void KZxFragment::PostponeEdit(YlmRef<KZxNode> node, bool commit) {
    // Only an edited real is ever committed, so this is its last chance.
    if (KZxReal* real = commit ? Ylm::Cast<KZxReal>(node) : nullptr)
        real->CommitPendingValue();
    if (node.HasTarget()) {
        node->UnsetFlag(KZxNode::kEdited);
        node->MarkComputePending();
    }
}
