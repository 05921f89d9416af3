#include <Main/Compute/Edges.h>
#include <Main/Compute/EngineState.h>
#include <Main/Compute/GraphForm.h>
#include <Main/Startup/ProcessWide.h>
#include <vexadil/browser/BrowserUtil.h>
#include <vexadil/graph/IncrementalMapUpdate.h>
#include <vexadil/graph/Solver.h>
#include <vexadil/graph/StopNode.h>

#include <Hqx/ScopedValue.h>
#include <Qix/3daUtils.h>
#include <Qix/FeatExtLibUtil.h>
#include <Qix/PresentationComputeUtil.h>
#include <Ylm/Segment.h>
#include <Ylm/Transaction.h>

#include <algorithm>

namespace {

constexpr std::size_t kScratchCapacity = 256;
/// How many nodes ahead a pass over the list begins reading what it will need: a node's record first, since its
/// object and its home slots can only be found from it, then the object, then the slots.
constexpr std::ptrdiff_t kFetchAhead = 4;
constexpr std::ptrdiff_t kObjectAhead = 12;
constexpr std::ptrdiff_t kRecordAhead = 24;

/// While solvers are being negotiated, or maps filled for that, a further update does nothing.
bool isUpdateRunning = false;

/// The undirected constraints that await negotiation.
struct Negotiation {
    KZxUndirectedConstraints inOrder;
    KZxUndirectedConstraintSet pending;

    /// False for any other node.
    bool Offer(const YlmRef<KZxNode>& node) {
        if (!node.HasTarget() || !node->IsUndirectedConstraint())
            return false;
        Enter(YlmRef<KZxUndirectedConstraint>::UpCastFrom(node));
        return true;
    }

private:
    /// Apart, so that the test for every other node stays small enough to be inlined.
    [[gnu::noinline]] void Enter(const YlmRef<KZxUndirectedConstraint>& constraint) {
        if (pending.insert(constraint).second)
            inOrder.push_back(constraint);
    }
};

/// Finds out which edges of one constraint the maps hold already. The maps mirror each other, so both directions can
/// be read under the constraint's own key, however many neighbours the far ends have.
class KnownEdges {
public:
    void Load(const YlmRef<KZxNode>& constraint, const KZxDependencyMap& successors,
              const KZxDependencyMap& predecessors) {
        m_constraint = constraint;
        m_inputs.clear();
        m_outputs.clear();
        InsertAll(m_inputs, predecessors.ValuesOf(constraint));
        InsertAll(m_outputs, successors.ValuesOf(constraint));
    }

    /// False when the edge was known.
    bool Insert(const YlmRef<KZxNode>& from, const YlmRef<KZxNode>& to) {
        return to == m_constraint ? m_inputs.insert(from).second : m_outputs.insert(to).second;
    }

private:
    YlmRef<KZxNode> m_constraint;
    KZxNodeSet m_inputs;
    KZxNodeSet m_outputs;
};

void AppendQueued(const std::vector<KZxMapUpdateQueues::Change>& queue, const YlmRef<KZxFragment>& root,
                  KZxNodes& nodes) {
    for (const KZxMapUpdateQueues::Change& change : queue) {
        if (change.root == root)
            nodes.push_back(change.node);
    }
}

/// Entering the other pairs again reverses the order of each key's values. `bereft` gets the constraints that lost a
/// pair without being doomed themselves.
void RemovePairsOf(const KZxNodeSet& doomed, KZxDependencyMap& map, KZxNodeSet& bereft) {
    std::vector<KZxDependencyMap::value_type> survivors;
    survivors.reserve(map.size());
    for (const auto& [key, value] : map) {
        if (doomed.contains(key))
            continue;
        if (!doomed.contains(value))
            survivors.emplace_back(key, value);
        else if (IsLiveConstraint(key))
            bereft.insert(key);
    }
    map.clear();
    for (KZxDependencyMap::value_type& pair : survivors)
        map.insert(std::move(pair));
}

YlmRef<KZxSolver> LiveSolverOf(const YlmRef<KZxNode>& node) {
    const auto* constraint = Ylm::Cast<KZxUndirectedConstraint>(node);
    return constraint && constraint->GetSolver().HasTarget() ? constraint->GetSolver() : nullptr;
}

template <class Insert>
void ForEachEdgeWithin(const KZxNodeSet& set, Insert insert) {
    KZxDependencies scratch;
    scratch.reserve(kScratchCapacity);
    for (const YlmRef<KZxNode>& node : set) {
        if (!IsLiveConstraint(node))
            continue;
        ForEachDeclaredEdge(node, scratch, [&](const YlmRef<KZxNode>& from, const YlmRef<KZxNode>& to) {
            if (set.contains(from == node ? to : from))
                insert(from, to);
        });
    }
}

/// What `KZxFragment::UpdateBothMaps` does. `visit` sees every node in turn, before its edges are entered, and `enter`
/// every pair that both maps enter: a pass that needs each node or pair in order can go along with this one, which
/// reads them all.
template <class Visit, class Enter>
void EnterEdges(KZxNodes::const_iterator first, KZxNodes::const_iterator last, KZxDependencyMap* successors,
                KZxDependencyMap* predecessors, bool skipExisting, Visit visit, Enter enter) {
    KZxDependencies scratch;
    scratch.reserve(kScratchCapacity);
    KnownEdges known;
    const auto enterEdgesOf = [&](const YlmRef<KZxNode>& constraint) {
        if (skipExisting)
            known.Load(constraint, *successors, *predecessors);
        ForEachDeclaredEdge(constraint, scratch, [&](const YlmRef<KZxNode>& from, const YlmRef<KZxNode>& to) {
            if (skipExisting && !known.Insert(from, to))
                return;
            successors->insert(from, to);
            predecessors->insert(to, from);
            enter(from, to);
        });
    };

    // The stop node comes last because it reads the others' edges to find its own.
    YlmRef<KZxNode> stopNode;
    KZxNodeSet entered; // A constraint is queued once for each change, and asking it again would add nothing.
    for (; first != last; ++first) {
        // A node's edges mostly have it or a neighbour in the list at one end: begin reading the slots that the maps
        // will probe first for a node ahead, which on a large model would each miss the cache. The slot is the one
        // that the key table's own search starts from.
        if (last - first > kRecordAhead)
            __builtin_prefetch(first[kRecordAhead].GetIRef());
        if (last - first > kObjectAhead)
            __builtin_prefetch(first[kObjectAhead].GetTarget());
        if (last - first > kFetchAhead) {
            for (const KZxDependencyMap* map : {successors, predecessors}) {
                const std::vector<std::int32_t>& slots = map->GetMap().HashTable();
                if (!slots.empty())
                    __builtin_prefetch(
                        slots.data() +
                        HqxHash<YlmRef<KZxNode>>()(first[kFetchAhead], static_cast<std::uint32_t>(slots.size() - 1)));
            }
        }
        const YlmRef<KZxNode>& node = *first;
        visit(node);
        if (!IsLiveConstraint(node))
            continue;
        if (stopNode.IsNull() && node->IsStopNode())
            stopNode = node;
        else if (!skipExisting || entered.insert(node).second)
            enterEdgesOf(node);
    }
    if (stopNode.HasTarget())
        enterEdgesOf(stopNode);
}

} // namespace

/// One update of a root's maps, from telling the host to leaving the flags right, also when an exception ends it.
class KZxMapUpdate {
public:
    explicit KZxMapUpdate(KZxFragment& root) : m_root(root) { m_root.SetFlag(KZxFragment::kUpdateMapsInProgress); }
    ~KZxMapUpdate() {
        m_root.UnsetFlag(KZxFragment::kUpdateMapsInProgress);
        m_root.SetFlag(KZxFragment::kSortNeeded);
        if (std::uncaught_exceptions() > m_exceptionsAtStart) {
            // The maps may be half filled.
            m_root.SetFlag(KZxFragment::kConstraintChanged);
            m_root.m_needsFullMapPass = true;
        }
    }
    KZxMapUpdate(const KZxMapUpdate&) = delete;
    KZxMapUpdate& operator=(const KZxMapUpdate&) = delete;

    void Rebuild() {
        const YlmTxnMgr::TrustScope trust;
        CreateMaps();
        TellHost();
        if (const KZxNodes nodes = AllNodes(); !nodes.empty())
            FillAfresh(nodes);
        m_root.UnsetFlag(KZxFragment::kChangeFlags);
    }

    HqxResult UpdateAndNegotiate() {
        const bool mayMend = !m_root.AreMapsNull() && !m_root.IsFlagOn(KZxFragment::kNodeDeleted);
        TellHost();
        const YlmTxnMgr::TrustScope trust;
        CreateMaps();

        Negotiation negotiation;
        // An incremental pass reads the whole list only for a changed constraint's solver, and copying it touches
        // every node.
        if (HasNodes()) {
            if (mayMend && !m_root.m_needsFullMapPass && KZxFragmentIncrementalMapUpdate::IsActive(&m_root)) {
                IncrementalPass(negotiation);
            } else {
                FullPass(AllNodes(), &negotiation);
            }
        }
        m_root.UnsetFlag(KZxFragment::kChangeFlags);

        bool haveSolversChanged = false;
        if (HqxResult result = Negotiate(negotiation, haveSolversChanged); !result.IsOk())
            return result;
        if (haveSolversChanged)
            FullPass(AllNodes());
        m_root.UnsetFlag(KZxFragment::kChangeFlags);
        return {};
    }

private:
    KZxDependencyMap& Successors() const { return *m_root.m_successorMap; }
    KZxDependencyMap& Predecessors() const { return *m_root.m_predecessorMap; }

    KZxNodes AllNodes() const {
        KZxNodes nodes;
        m_root.GetNodesRecursive(nodes);
        return nodes;
    }

    /// Whether `AllNodes` would list any.
    bool HasNodes() const {
        return !m_root.m_nodes.empty() ||
               std::ranges::any_of(m_root.Descendants(), [](const auto& below) { return !below->m_nodes.empty(); });
    }

    void CreateMaps() {
        for (auto* map : {&m_root.m_successorMap, &m_root.m_predecessorMap}) {
            if (!*map)
                *map = std::make_unique<KZxDependencyMap>();
        }
    }

    void TellHost() {
        if (auto* library = Ylm::FindInterface<QixFeatExtLibUtil>(Ylm::StaticInterfaceSet()))
            library->OnBeforeMapUpdate(&m_root);
        if (auto* presentation = Ylm::FindInterface<QixPresentationComputeUtil>(Ylm::StaticInterfaceSet()))
            presentation->OnBeforeMapUpdate(&m_root);
    }

    /// Offers every node, in order, to the negotiation if there is one, and drafts the successor map's arrays: the
    /// same pass reads every node anyway.
    void FillAfresh(const KZxNodes& nodes, Negotiation* negotiation = nullptr) {
        for (KZxDependencyMap* map : {&Successors(), &Predecessors()}) {
            map->clear();
            map->reserve(nodes.size());
        }
        KZxGraphDraft& draft = m_root.GraphForm().Draft();
        draft.Begin(Successors(), nodes.size());
        EnterEdges(
            nodes.begin(), nodes.end(), &Successors(), &Predecessors(), false,
            [negotiation, &draft](const YlmRef<KZxNode>& node) {
                draft.List(node);
                if (negotiation)
                    negotiation->Offer(node);
            },
            [&draft](const YlmRef<KZxNode>& from, const YlmRef<KZxNode>& to) { draft.Enter(from, to); });
        draft.Finish(Successors());
    }

    void FullPass(const KZxNodes& nodes, Negotiation* negotiation = nullptr) {
        KZxFragmentIncrementalMapUpdate::ClearQueues(&m_root);
        m_root.m_needsFullMapPass = false;
        FillAfresh(nodes, negotiation);
    }

    void IncrementalPass(Negotiation& negotiation) {
        const KZxMapUpdateQueues& queues = KZxProcessWide<KZxMapUpdateQueues>::Get();
        KZxNodes queued;
        KZxNodes changed;
        AppendQueued(queues.added, &m_root, queued);
        AppendQueued(queues.appended, &m_root, queued);
        AppendQueued(queues.changed, &m_root, changed);

        KZxNodeSet bereft;
        if (!changed.empty()) {
            // What the stop node declares follows from the others' edges.
            changed.push_back(KZxBrowserUtil::GetStopNode(&m_root));
            queued.insert(queued.end(), changed.begin(), changed.end());
            bereft = RemoveEdgesOf(changed);
            OfferGroupsOf(changed, negotiation);
        }
        for (const YlmRef<KZxNode>& node : queued)
            negotiation.Offer(node);
        KZxFragmentIncrementalMapUpdate::ClearQueues(&m_root);

        // A removed edge may be one that its other end declares.
        queued.insert(queued.end(), bereft.begin(), bereft.end());
        KZxFragment::UpdateBothMaps(queued.begin(), queued.end(), &Successors(), &Predecessors(), true);
    }

    /// Returns the constraints at the far ends of the removed edges.
    KZxNodeSet RemoveEdgesOf(const KZxNodes& changed) {
        KZxNodeSet doomed;
        for (const YlmRef<KZxNode>& node : changed) {
            if (IsLiveConstraint(node))
                doomed.insert(node);
        }
        KZxNodeSet bereft;
        RemovePairsOf(doomed, Successors(), bereft);
        RemovePairsOf(doomed, Predecessors(), bereft);
        return bereft;
    }

    /// Offers every constraint that shares its solver with a changed one.
    void OfferGroupsOf(const KZxNodes& changed, Negotiation& negotiation) const {
        KZxNodeSet solvers;
        for (const YlmRef<KZxNode>& node : changed) {
            if (const YlmRef<KZxSolver> solver = LiveSolverOf(node); solver.IsNotNull())
                solvers.insert(solver);
        }
        if (solvers.empty())
            return;
        for (const YlmRef<KZxNode>& node : AllNodes()) {
            if (solvers.contains(LiveSolverOf(node)))
                negotiation.Offer(node);
        }
    }

    HqxResult Negotiate(Negotiation& negotiation, bool& haveSolversChanged) {
        for (const YlmRef<KZxUndirectedConstraint>& constraint : negotiation.inOrder) {
            YlmRef<KZxSolver> solver;
            bool hasChanged = false;
            HqxResult result = KZxFragment::NegotiateSolverFor(constraint, Predecessors(), Successors(), solver,
                                                               negotiation.pending, hasChanged);
            if (!result.IsOk())
                return result;
            haveSolversChanged = haveSolversChanged || hasChanged;
        }
        return {};
    }

    KZxFragment& m_root;
    int m_exceptionsAtStart = std::uncaught_exceptions();
};

void KZxFragment::DependencyChange(YlmRef<KZxNode> node, bool appended) {
    FlagChange(kConstraintChanged);
    if (appended)
        KZxFragmentIncrementalMapUpdate::AppendedNode(this, node);
    else
        KZxFragmentIncrementalMapUpdate::ChangedNode(this, node);
}

void KZxFragment::TurnChangesIntoSortNeeded() {
    if (IsFlagOn(kChangeFlags)) {
        SetFlag(kSortNeeded);
        UnsetFlag(kChangeFlags);
    }
}

bool KZxFragment::IsExcludedByHost() const {
    auto* utilities = Ylm::FindInterface<Qix3daUtils>(Ylm::InterfaceSet(this));
    return utilities && utilities->IsExcludedFragment(this);
}

HqxResult KZxFragment::UpdateMaps() {
    if (!IsRoot()) {
        TurnChangesIntoSortNeeded();
        return GetParentFragment()->UpdateMaps();
    }
    if (AreMapsNull() || IsFlagOn(kChangeFlags))
        KZxMapUpdate(*this).Rebuild();
    return {};
}

HqxResult KZxFragment::UpdateMapsAndSolvers() {
    if (!IsRoot()) {
        if (!IsExcludedByHost())
            TurnChangesIntoSortNeeded();
        return GetParentFragment()->UpdateMapsAndSolvers();
    }
    if (isUpdateRunning || !(AreMapsNull() || IsFlagOn(kChangeFlags)))
        return {};
    const HqxScopedValue running(isUpdateRunning, true);
    const BlockRecursiveSolverNegotiation negotiating;
    return KZxMapUpdate(*this).UpdateAndNegotiate();
}

void KZxFragment::ForceUpdateMapsAndSolvers() {
    if (!IsRoot())
        return Root().ForceUpdateMapsAndSolvers();
    DependencyChange(nullptr, false);
    // An incremental pass would negotiate nothing for the groups that now lose their solvers.
    m_needsFullMapPass = true;

    KZxNodes nodes;
    GetNodesRecursive(nodes);
    KZxNodeSet solvers;
    for (const YlmRef<KZxNode>& node : nodes) {
        if (Ylm::Cast<KZxSolver>(node))
            solvers.insert(node);
    }
    for (const YlmRef<KZxNode>& node : solvers) {
        if (KZxSolver* solver = Ylm::Cast<KZxSolver>(node))
            solver->Disband();
    }
    UpdateMapsAndSolvers();
}

void KZxFragment::UpdateBothMaps(KZxNodes::const_iterator first, KZxNodes::const_iterator last,
                                 KZxDependencyMap* successors, KZxDependencyMap* predecessors, bool skipExisting) {
    EnterEdges(
        first, last, successors, predecessors, skipExisting, [](const YlmRef<KZxNode>&) {},
        [](const YlmRef<KZxNode>&, const YlmRef<KZxNode>&) {});
}

void KZxFragment::UpdateSuccessorMap(const KZxNodeSet& set, KZxDependencyMap* map) {
    map->reserve(set.size());
    ForEachEdgeWithin(set, [map](const auto& from, const auto& to) { map->insert({from, to}); });
}

void KZxFragment::UpdatePredecessorMap(const KZxNodeSet& set, KZxDependencyMap* map) {
    map->reserve(set.size());
    ForEachEdgeWithin(set, [map](const auto& from, const auto& to) { map->insert({to, from}); });
}

HqxResult KZxFragment::UpdateSolverGroups(const KZxNodeSet& set, const KZxDependencyMap& predecessors,
                                          const KZxDependencyMap& successors, KZxNodeSet* computeSet) {
    computeSet->reserve(set.size());
    Negotiation negotiation;
    for (const YlmRef<KZxNode>& node : set) {
        if (node.HasTarget() && !negotiation.Offer(node) && !Ylm::Cast<KZxSolver>(node))
            computeSet->insert(node);
    }
    if (negotiation.inOrder.empty() || isUpdateRunning)
        return {};

    const HqxScopedValue running(isUpdateRunning, true);
    const BlockRecursiveSolverNegotiation negotiating;
    for (const YlmRef<KZxUndirectedConstraint>& constraint : negotiation.inOrder) {
        YlmRef<KZxSolver> solver;
        bool hasChanged = false;
        HqxResult result =
            NegotiateSolverFor(constraint, predecessors, successors, solver, negotiation.pending, hasChanged);
        if (!result.IsOk())
            return result;
    }
    for (const YlmRef<KZxUndirectedConstraint>& constraint : negotiation.inOrder) {
        if (constraint.HasTarget() && constraint->GetSolver().IsNotNull())
            computeSet->insert(constraint->GetSolver());
    }
    return {};
}
