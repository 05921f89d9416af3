#include <Main/Compute/ComputeMemo.h>
#include <Main/Compute/Edges.h>
#include <Main/Compute/EngineState.h>
#include <Main/Compute/GraphForm.h>
#include <Main/Startup/ProcessWide.h>
#include <vexadil/browser/BrowserUtil.h>
#include <vexadil/graph/IncrementalMapUpdate.h>
#include <vexadil/graph/Solver.h>
#include <vexadil/graph/StopNode.h>
#include <vexadil/values/Real.h>

#include <Hqx/ScopedValue.h>
#include <Qix/3daUtils.h>
#include <Qix/FeatExtLibUtil.h>
#include <Qix/PresentationComputeUtil.h>
#include <Ylm/Segment.h>
#include <Ylm/Transaction.h>

#include <algorithm>
#include <functional>

namespace {

constexpr std::size_t kScratchCapacity = 256;
/// How many nodes ahead a pass over the list begins reading what it will need: a node's record first, since its
/// object and its home slots can only be found from it, then the object, then the slots.
constexpr std::ptrdiff_t kFetchAhead = 4;
constexpr std::ptrdiff_t kObjectAhead = 20;
constexpr std::ptrdiff_t kRecordAhead = 36;
/// For a real ahead, how far the pass takes each step of fetching what a question to its equation reads: see
/// `KZxReal::AnticipateParametersUsed`.
constexpr std::ptrdiff_t kEquationSteps[] = {16, 12, 8, 4};

/// Whether the node is one of the library's own reals, which its record tells without its object: a real is no
/// constraint of any kind, so a pass over many of them need not read them.
bool IsPlainReal(const YlmRef<KZxNode>& node) {
    const YlmIRef* record = node.GetIRef();
    return record && record->object && record->Meta() == KZxReal::s_metaType;
}

/// While solvers are being negotiated, or maps filled for that, a further update does nothing.
bool isUpdateRunning = false;

/// The undirected constraints that await negotiation.
struct Negotiation {
    KZxUndirectedConstraints inOrder;
    KZxUndirectedConstraintSet pending;

    /// False for any other node.
    bool Offer(const YlmRef<KZxNode>& node) {
        if (IsPlainReal(node) || !node.HasTarget() || !node->IsUndirectedConstraint())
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
    map.EnterAgainWithout([&](const KZxDependencyMap::value_type& pair) {
        if (doomed.contains(pair.first))
            return true;
        if (!doomed.contains(pair.second))
            return false;
        if (IsLiveConstraint(pair.first))
            bereft.insert(pair.first);
        return true;
    });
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

/// A host's constraint mostly asks a real's equation for the reals that it reads, and the constraint mostly comes right
/// after its real in the table. On a large model that question misses the cache at each of its steps, one after the
/// other: the equation's record, its root node, the list that it keeps and the records of the reals in the list.
/// The pass takes those steps ahead, for reals ever nearer, so that they come in together. Only the library's own
/// reals are known to keep their equation where the steps look for it.
class EquationsAhead {
public:
    /// Called once for each node of the pass, in order.
    template <class Iterator>
    void Step(const Iterator& first, const Iterator& last) {
        const std::ptrdiff_t left = last - first;
        // Where reals have no equations, as in a model of plain parameters, looking at every node would only slow
        // the pass: it looks at one node in many, and at once, until it meets an equation again.
        if (m_realsWithout >= kRealsBeforeRarely) {
            m_reals = 0;
            if (++m_skipped % kProbeEvery == 0 && left > kEquationSteps[0] && IsPlainReal(first[kEquationSteps[0]]) &&
                RealOf(first[kEquationSteps[0]]).AnticipateParametersUsed(1))
                m_realsWithout = 0;
            return;
        }
        // Bit k stands for the node k ahead: a real with an equation.
        m_reals >>= 1;
        if (left > kEquationSteps[0] && IsPlainReal(first[kEquationSteps[0]]) &&
            RealOf(first[kEquationSteps[0]]).AnticipateParametersUsed(0))
            m_reals |= std::uint64_t{1} << kEquationSteps[0];
        for (int step = 1; step < std::ssize(kEquationSteps); ++step) {
            const std::ptrdiff_t ahead = kEquationSteps[step];
            // The nodes are read again: the host may have changed them since.
            if (left <= ahead || !(m_reals >> ahead & 1))
                continue;
            const bool isWorth = first[ahead].HasTarget() && RealOf(first[ahead]).AnticipateParametersUsed(step);
            if (step == 1)
                m_realsWithout = isWorth ? 0 : m_realsWithout + 1;
            if (!isWorth)
                m_reals &= ~(std::uint64_t{1} << ahead);
        }
    }

private:
    static constexpr std::uint32_t kRealsBeforeRarely = 64;
    static constexpr std::uint32_t kProbeEvery = 256;

    static const KZxReal& RealOf(const YlmRef<KZxNode>& node) {
        return *static_cast<const KZxReal*>(node.GetIRef()->object);
    }

    std::uint64_t m_reals = 0;
    std::uint32_t m_realsWithout = 0; ///< Reals in a row that were looked at and had no equation to fetch.
    std::uint32_t m_skipped = 0;
};

/// What `KZxFragment::UpdateBothMaps` does, but for entering the pairs: `visit` sees every node in turn, before its
/// edges are entered, and `enter` every pair (from, to) that both maps should enter, in order. The maps are read only
/// to skip the pairs that they hold, and to look ahead while `isHashing()` says that their key tables will be searched.
/// A pass that needs each node or pair in order can go along with this one, which reads them all.
template <class Iterator, class Visit, class Enter, class IsHashing>
void EnterEdges(Iterator first, Iterator last, const KZxDependencyMap* successors, const KZxDependencyMap* predecessors,
                bool skipExisting, Visit visit, Enter enter, IsHashing isHashing) {
    KZxDependencies scratch;
    scratch.reserve(kScratchCapacity);
    KnownEdges known;
    const auto enterEdgesOf = [&](const YlmRef<KZxNode>& constraint) {
        if (skipExisting)
            known.Load(constraint, *successors, *predecessors);
        ForEachDeclaredEdge(constraint, scratch, [&](const YlmRef<KZxNode>& from, const YlmRef<KZxNode>& to) {
            if (!skipExisting || known.Insert(from, to))
                enter(from, to);
        });
    };

    // The stop node comes last because it reads the others' edges to find its own.
    YlmRef<KZxNode> stopNode;
    EquationsAhead equations;
    KZxNodeSet entered; // A constraint is queued once for each change, and asking it again would add nothing.
    for (; first != last; ++first) {
        // A node's edges mostly have it or a neighbour in the list at one end: begin reading the slots that the maps
        // will probe first for a node ahead, which on a large model would each miss the cache. The slot is the one
        // that the key table's own search starts from.
        if (last - first > kRecordAhead)
            __builtin_prefetch(first[kRecordAhead].GetIRef());
        if (last - first > kObjectAhead)
            __builtin_prefetch(first[kObjectAhead].GetTarget());
        equations.Step(first, last);
        if (last - first > kFetchAhead && isHashing()) {
            for (const KZxDependencyMap* map : {successors, predecessors}) {
                const std::vector<std::int32_t>& slots = map->GetMap().HashTable();
                if (!slots.empty())
                    __builtin_prefetch(
                        slots.data() +
                        HqxHash<YlmRef<KZxNode>>()(first[kFetchAhead], static_cast<std::uint32_t>(slots.size() - 1)));
            }
        }
        // The list may be a table that the host changes when asked what a node is or which edges it declares.
        const YlmRef<KZxNode> node = *first;
        visit(node);
        if (IsPlainReal(node) || !IsLiveConstraint(node))
            continue;
        if (stopNode.IsNull() && node->IsStopNode())
            stopNode = node;
        else if (!skipExisting || entered.insert(node).second)
            enterEdgesOf(node);
    }
    if (stopNode.HasTarget())
        enterEdgesOf(stopNode);
}

/// Enters the pairs of a full pass into both maps, and leaves them as though they had been emptied first. Maps that
/// begin with the pairs that the pass enters, in order, as they do when the model only grew since their last pass,
/// keep those: only the pairs after them are hashed in. That gives the same key table too, which orders the keys by
/// their first pair either way. At the first pair that differs the maps drop the pairs from there on, through
/// `keepFirst`, which the root's kept compute order hears of.
class FullFill {
public:
    using KeepFirst = std::function<void(std::size_t)>;

    FullFill(KZxDependencyMap& successors, KZxDependencyMap& predecessors, std::size_t nodes, KeepFirst keepFirst)
        : m_successors(successors), m_predecessors(predecessors), m_nodes(nodes), m_keepFirst(std::move(keepFirst)) {
        // Kept maps grow as their vectors do, by doubling: room for just these nodes would move every pair each time
        // the model grows by a node.
        m_kept = successors.size() == predecessors.size() ? successors.size() : 0;
        if (m_kept == 0)
            Empty();
        m_version = successors.Version();
        m_predecessorVersion = predecessors.Version();
    }

    void Enter(const YlmRef<KZxNode>& from, const YlmRef<KZxNode>& to) {
        if (m_matched < m_kept) {
            if (HoldsNext(from, to)) {
                ++m_matched;
                return;
            }
            Refill();
        }
        Note();
        m_successors.insert(from, to);
        m_predecessors.insert(to, from);
        m_version = m_successors.Version();
        m_predecessorVersion = m_predecessors.Version();
    }

    /// False while the pairs entered are those that the maps hold.
    bool IsHashing() const { return m_matched >= m_kept; }

    /// After the last pair: maps that held more are filled afresh. Returns whether the successor map changed only
    /// through this fill, so that a draft of it can be trusted.
    bool Finish() {
        if (m_matched < m_kept)
            Refill();
        Note();
        return m_isOwn;
    }

private:
    bool HoldsNext(const YlmRef<KZxNode>& from, const YlmRef<KZxNode>& to) const {
        // The host may have changed the maps meanwhile.
        if (m_matched >= m_successors.size() || m_matched >= m_predecessors.size())
            return false;
        const KZxDependencyMap::value_type& forward = m_successors.GetList()[m_matched].pair;
        const KZxDependencyMap::value_type& backward = m_predecessors.GetList()[m_matched].pair;
        return forward.first == from && forward.second == to && backward.first == to && backward.second == from;
    }

    /// Notes whether something else changed the successor map since this fill last did.
    void Note() { m_isOwn = m_isOwn && m_successors.Version() == m_version; }

    void Empty() {
        // With room beyond the nodes: maps filled to their capacity would move every pair at the first edit after.
        for (KZxDependencyMap* map : {&m_successors, &m_predecessors}) {
            map->clear();
            map->reserve(m_nodes + m_nodes / 16);
        }
    }

    void Refill() {
        Note();
        const bool isUntouched = m_isOwn && m_predecessors.Version() == m_predecessorVersion;
        if (isUntouched && m_matched <= m_successors.size() && m_matched <= m_predecessors.size()) {
            m_keepFirst(m_matched);
        } else {
            RefillFromSuccessors();
        }
        m_kept = 0;
        m_version = m_successors.Version();
        m_predecessorVersion = m_predecessors.Version();
    }

    /// When something else changed the maps meanwhile: the pairs that the successor map lists, in both.
    void RefillFromSuccessors() {
        const std::vector<KZxDependencyMap::Bucket>& list = m_successors.GetList();
        std::vector<KZxDependencyMap::value_type> matched;
        matched.reserve(m_matched);
        for (std::size_t position = 0; position < std::min(m_matched, list.size()); ++position)
            matched.push_back(list[position].pair);
        Empty();
        for (const auto& [from, to] : matched) {
            m_successors.insert(from, to);
            m_predecessors.insert(to, from);
        }
    }

    KZxDependencyMap& m_successors;
    KZxDependencyMap& m_predecessors;
    std::size_t m_nodes;
    KeepFirst m_keepFirst;
    std::size_t m_kept = 0;    ///< How many pairs the maps held at the start, while they may keep them.
    std::size_t m_matched = 0; ///< How many of those the pass has entered again so far.
    std::uint64_t m_version = 0;
    std::uint64_t m_predecessorVersion = 0;
    bool m_isOwn = true;
};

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
        if (const PassNodes nodes(m_root); !nodes.empty())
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
                FullPass(PassNodes(m_root), &negotiation);
            }
        }
        m_root.UnsetFlag(KZxFragment::kChangeFlags);

        bool haveSolversChanged = false;
        if (HqxResult result = Negotiate(negotiation, haveSolversChanged); !result.IsOk())
            return result;
        if (haveSolversChanged)
            FullPass(PassNodes(m_root));
        m_root.UnsetFlag(KZxFragment::kChangeFlags);
        return {};
    }

private:
    /// The nodes of a full pass, in the order of the tree's tables. A root without sub-fragments has its own table read
    /// in place: a copy of a large table touches every node's record twice, to count the reference and to drop it.
    /// Whatever changes the table while the pass runs, a host from `GetDependencies` say, has the copy taken first, and
    /// the pass goes on over the table as it began.
    class PassNodes {
    public:
        class Iterator {
        public:
            Iterator(const PassNodes& nodes, std::ptrdiff_t position) : m_nodes(&nodes), m_position(position) {}

            const YlmRef<KZxNode>& operator*() const { return (*this)[0]; }
            const YlmRef<KZxNode>& operator[](std::ptrdiff_t ahead) const {
                return m_nodes->List()[static_cast<std::size_t>(m_position + ahead)];
            }
            Iterator& operator++() {
                ++m_position;
                return *this;
            }
            friend std::ptrdiff_t operator-(const Iterator& a, const Iterator& b) {
                return a.m_position - b.m_position;
            }
            friend bool operator==(const Iterator& a, const Iterator& b) { return a.m_position == b.m_position; }

        private:
            const PassNodes* m_nodes;
            std::ptrdiff_t m_position;
        };

        explicit PassNodes(KZxFragment& root) : m_root(root) {
            KZxFragment::ComputeMemo& memo = root.Memo();
            if (root.IsRoot() && root.Descendants().empty() && !memo.tableOfMapPass) {
                m_memo = &memo;
                memo.tableOfMapPass = &m_copy;
            } else {
                root.GetNodesRecursive(m_copy.emplace());
            }
            m_size = List().size();
        }
        ~PassNodes() {
            if (m_memo)
                m_memo->tableOfMapPass = nullptr;
        }
        PassNodes(const PassNodes&) = delete;
        PassNodes& operator=(const PassNodes&) = delete;

        std::size_t size() const { return m_size; }
        bool empty() const { return m_size == 0; }
        Iterator begin() const { return {*this, 0}; }
        Iterator end() const { return {*this, static_cast<std::ptrdiff_t>(m_size)}; }

    private:
        const KZxNodes& List() const { return m_copy ? *m_copy : m_root.m_nodes; }

        KZxFragment& m_root;
        KZxFragment::ComputeMemo* m_memo = nullptr; ///< Set while the table is read in place.
        std::optional<KZxNodes> m_copy;
        std::size_t m_size = 0;
    };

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
    /// same pass reads every node anyway. While the root keeps its compute order, what the pass finds mostly goes
    /// into that order, and no sort reads a draft; so the draft begins only when the order is dropped, from the nodes
    /// and the pairs that the pass has been through by then.
    void FillAfresh(const PassNodes& nodes, Negotiation* negotiation = nullptr) {
        KZxGraphDraft& draft = m_root.GraphForm().Draft();
        bool isDrafting = !m_root.m_keptOrder;
        std::size_t visited = 0;
        const auto draftSoFar = [&] {
            if (isDrafting || m_root.m_keptOrder)
                return;
            isDrafting = true;
            draft.Begin(nodes.size());
            for (auto node = nodes.begin(); visited > static_cast<std::size_t>(node - nodes.begin()); ++node)
                draft.List(*node);
            for (const KZxDependencyMap::Bucket& bucket : Successors().GetList())
                draft.Enter(bucket.pair.first, bucket.pair.second);
        };
        FullFill fill(Successors(), Predecessors(), nodes.size(), [this, &draftSoFar](std::size_t count) {
            m_root.KeepFirstPairs(count);
            draftSoFar();
        });
        draft.Begin(isDrafting ? nodes.size() : 0);
        EnterEdges(
            nodes.begin(), nodes.end(), &Successors(), &Predecessors(), false,
            [negotiation, &draft, &isDrafting, &visited](const YlmRef<KZxNode>& node) {
                ++visited;
                if (isDrafting)
                    draft.List(node);
                if (negotiation)
                    negotiation->Offer(node);
            },
            [&fill, &draft, &isDrafting](const YlmRef<KZxNode>& from, const YlmRef<KZxNode>& to) {
                fill.Enter(from, to);
                if (isDrafting)
                    draft.Enter(from, to);
            },
            [&fill] { return fill.IsHashing(); });
        const bool isOwnFill = fill.Finish();
        draftSoFar();
        draft.Finish(Successors(), isOwnFill);
    }

    void FullPass(const PassNodes& nodes, Negotiation* negotiation = nullptr) {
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
        [successors, predecessors](const YlmRef<KZxNode>& from, const YlmRef<KZxNode>& to) {
            successors->insert(from, to);
            predecessors->insert(to, from);
        },
        [] { return true; });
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
