#include <Main/Compute/Edges.h>
#include <Main/Compute/GraphForm.h>
#include <Main/Compute/KeptOrder.h>
#include <vexadil/compute/TieBreaker.h>
#include <vexadil/graph/Solver.h>

#include <Ylm/Transaction.h>

#include <algorithm>
#include <limits>
#include <map>
#include <numeric>
#include <optional>

namespace {

using NodeSpan = std::span<const YlmRef<KZxNode>>;
using DueAfter = std::vector<std::int32_t>;
/// Where a node became due: for one without predecessors, at the start.
constexpr std::int32_t kSeed = -1;

class FirstInFirstOut final : public KZxTieBreakerFunctionObject {
public:
    explicit FirstInFirstOut(std::size_t capacity) { m_nodes.reserve(capacity); }

    void push(YlmRef<KZxNode> ready) override { m_nodes.push_back(std::move(ready)); }
    YlmRef<KZxNode> pop() override { return std::move(m_nodes[m_front++]); }
    bool empty() override { return m_front == m_nodes.size(); }

private:
    KZxNodes m_nodes;
    std::size_t m_front = 0;
};

/// Places each node once all its predecessors among `nodes` are placed.
class TopologicalSort {
public:
    /// Follows only the edges that lead into `fragment`.
    TopologicalSort(NodeSpan nodes, const KZxDependencyMap& successors, const YlmRef<KZxFragment>& fragment,
                    bool skipUndirected)
        : m_nodes(nodes), m_successors(successors), m_skipsUndirected(skipUndirected) {
        m_unplaced.reserve(nodes.size());
        for (const YlmRef<KZxNode>& node : nodes) {
            if (!TakesPart(node)) {
                ++m_skippedCount;
                continue;
            }
            for (const YlmRef<KZxNode>& successor : successors.ValuesOf(node)) {
                if (!TakesPart(successor))
                    continue;
                // Asked here, where one node's question does not wait for another's answer, and not while placing.
                Unplaced& unplaced = m_unplaced[successor];
                if (unplaced.predecessors++ == 0)
                    unplaced.liesIn = LiesIn(successor, fragment);
                if (!unplaced.liesIn && IsBridge(successor))
                    NoteReadersAcross(node, successor, fragment);
            }
        }
    }

    /// False when the count does not come out. `dueAfter`, when not null, gets for each push the position in `out`
    /// of the node whose placing made it due: which `ready` must then give back in the order pushed.
    bool PlaceAll(KZxTieBreakerFunctionObject& ready, KZxNodeSet& out, DueAfter* dueAfter) {
        for (const YlmRef<KZxNode>& node : m_nodes) {
            if (TakesPart(node) && !HasPredecessors(node)) {
                ready.push(node);
                if (dueAfter)
                    dueAfter->push_back(kSeed);
            }
        }
        out.reserve(m_nodes.size());
        do {
            while (!ready.empty()) {
                const YlmRef<KZxNode> node = ready.pop();
                if (IsHeldBack(node))
                    continue;
                out.insert(node);
                const auto placed = static_cast<std::int32_t>(out.size() - 1);
                for (const YlmRef<KZxNode>& successor : m_successors.ValuesOf(node)) {
                    // A successor without an entry has no predecessor among the nodes, and so is never due.
                    const auto unplaced = m_unplaced.find(successor);
                    if (unplaced != m_unplaced.end() && unplaced->second.liesIn &&
                        --unplaced->second.predecessors == 0) {
                        ready.push(successor);
                        if (dueAfter)
                            dueAfter->push_back(placed);
                    }
                }
                if (!m_readersAcross.empty())
                    ReleaseReadersOf(node, ready);
            }
        } while (ReleaseFirstHeld(ready));
        // Readers held back are placed out of turn.
        if (dueAfter && !m_readersAcross.empty())
            dueAfter->clear();
        return out.empty() == m_nodes.empty() && m_nodes.size() == m_skippedCount + out.size();
    }

private:
    bool TakesPart(const YlmRef<KZxNode>& node) const {
        return !m_skipsUndirected || !Ylm::Cast<KZxUndirectedConstraint>(node);
    }

    bool HasPredecessors(const YlmRef<KZxNode>& node) {
        const auto unplaced = m_unplaced.find(node);
        return unplaced != m_unplaced.end() && unplaced->second.predecessors != 0;
    }

    /// A node of another fragment is placed by none, so a writer and a reader of the fragment that meet at it would
    /// be placed in any order. The reader waits for the writer.
    void NoteReadersAcross(const YlmRef<KZxNode>& writer, const YlmRef<KZxNode>& between,
                           const YlmRef<KZxFragment>& fragment) {
        for (const YlmRef<KZxNode>& reader : m_successors.ValuesOf(between)) {
            if (reader == writer || !TakesPart(reader) || !LiesIn(reader, fragment))
                continue;
            m_readersAcross[writer].push_back(reader);
            ++m_unplaced[reader].writersAcross;
        }
    }

    /// Holds a node back, once, while a writer across another fragment is unplaced.
    bool IsHeldBack(const YlmRef<KZxNode>& node) {
        if (m_readersAcross.empty())
            return false;
        const auto unplaced = m_unplaced.find(node);
        if (unplaced == m_unplaced.end() || unplaced->second.writersAcross <= 0)
            return false;
        if (!std::exchange(unplaced->second.isHeld, true))
            m_held.push_back(node);
        return true;
    }

    void ReleaseReadersOf(const YlmRef<KZxNode>& writer, KZxTieBreakerFunctionObject& ready) {
        const auto readers = m_readersAcross.find(writer);
        if (readers == m_readersAcross.end())
            return;
        for (const YlmRef<KZxNode>& reader : readers->second) {
            Unplaced& unplaced = m_unplaced.find(reader)->second;
            if (--unplaced.writersAcross == 0 && std::exchange(unplaced.isHeld, false))
                ready.push(reader);
        }
    }

    /// A writer that waits for its own reader, on a cycle that passes another fragment, is never placed. Once nothing
    /// else is due, the reader that was held back first goes ahead without it.
    bool ReleaseFirstHeld(KZxTieBreakerFunctionObject& ready) {
        for (; m_firstHeld < m_held.size(); ++m_firstHeld) {
            Unplaced& unplaced = m_unplaced.find(m_held[m_firstHeld])->second;
            if (std::exchange(unplaced.isHeld, false)) {
                unplaced.writersAcross = 0;
                ready.push(m_held[m_firstHeld++]);
                return true;
            }
        }
        return false;
    }

    static bool IsBridge(const YlmRef<KZxNode>& node) { return node.HasTarget() && !node->IsConstraint(); }

    NodeSpan m_nodes;
    const KZxDependencyMap& m_successors;
    bool m_skipsUndirected = false;
    std::size_t m_skippedCount = 0;
    struct Unplaced {
        std::int32_t predecessors = 0;  ///< Those not placed yet.
        std::int32_t writersAcross = 0; ///< Those not placed yet, whose edges reach it through another fragment.
        bool liesIn = false;            ///< In the fragment: only then do its edges count down.
        bool isHeld = false;            ///< Was due while a writer across was not placed.
    };
    /// Has no entry for a node without predecessors, here or across.
    HqxHashedMap<YlmRef<KZxNode>, Unplaced> m_unplaced;
    HqxHashedMap<YlmRef<KZxNode>, KZxNodes> m_readersAcross; ///< By writer; empty in a fragment that meets no other.
    KZxNodes m_held;                                         ///< In the order in which they were held back.
    std::size_t m_firstHeld = 0;
};

/// The sort with the first-in-first-out queue over the arrays of the successor form: the order that `TopologicalSort`
/// gives, without a hash per step. It declines what only that sort handles, and leaves `out` as it was then: a null
/// entry or a node listed twice, and a node outside the range that claims the fragment.
class DenseSort {
public:
    DenseSort(NodeSpan nodes, const KZxGraphForm& form) : m_nodes(nodes), m_form(form) {}

    /// Nothing when it declines, else whether the count came out. `out` must be empty. `dueAfter`, when not null,
    /// gets for each node of `out` the position of the node whose placing made it due, unless readers were held back.
    std::optional<bool> PlaceAll(const YlmRef<KZxFragment>& fragment, KZxNodeSet& out, DueAfter* dueAfter) {
        if (!Number() || !Count(fragment))
            return std::nullopt;
        std::vector<std::int32_t> order;
        order.reserve(m_nodes.size());
        for (std::size_t position = 0; position < m_nodes.size(); ++position) {
            if (m_predecessors[position] == 0)
                order.push_back(static_cast<std::int32_t>(position));
        }
        if (m_readersAcross.empty()) {
            if (dueAfter)
                dueAfter->assign(order.size(), kSeed);
            for (std::size_t next = 0; next < order.size(); ++next) {
                for (const std::int32_t successor : SuccessorsOf(order[next])) {
                    if (CountDown(successor, order) && dueAfter)
                        dueAfter->push_back(static_cast<std::int32_t>(next));
                }
            }
        } else {
            order = PlaceHoldingReadersBack(std::move(order));
        }
        // Hashing a node while it is copied in reads its record once, and counting the copy writes it. The slots
        // that the set probes lie scattered, so the reads of those a few nodes ahead are begun early, and before them
        // those of the records that the slots are found from.
        constexpr std::size_t kFetchAhead = 4;
        constexpr std::size_t kRecordAhead = 16;
        out.reserve(m_nodes.size());
        for (std::size_t next = 0; next < order.size(); ++next) {
            if (next + kRecordAhead < order.size())
                __builtin_prefetch(m_nodes[order[next + kRecordAhead]].GetIRef(), 1);
            const std::vector<std::int32_t>& slots = out.HashTable();
            if (next + kFetchAhead < order.size() && !slots.empty())
                __builtin_prefetch(slots.data() +
                                   HqxHash<YlmRef<KZxNode>>()(m_nodes[order[next + kFetchAhead]],
                                                              static_cast<std::uint32_t>(slots.size() - 1)));
            out.insert(m_nodes[order[next]]);
        }
        return out.empty() == m_nodes.empty() && m_nodes.size() == out.size();
    }

private:
    /// Whether it made the successor due.
    bool CountDown(std::int32_t successor, std::vector<std::int32_t>& ready) {
        const std::int32_t position = m_positions[successor];
        if (position < 0 || !m_liesIn[position] || --m_predecessors[position] != 0)
            return false;
        ready.push_back(position);
        return true;
    }

    /// As the plain sort places them, with readers across another fragment held back as it holds them.
    std::vector<std::int32_t> PlaceHoldingReadersBack(std::vector<std::int32_t> ready) {
        std::vector<std::int32_t> order;
        order.reserve(m_nodes.size());
        std::vector<std::int32_t> held;
        std::vector<bool> isHeld(m_nodes.size(), false);
        std::size_t firstHeld = 0;
        for (std::size_t next = 0;;) {
            for (; next < ready.size(); ++next) {
                const std::int32_t position = ready[next];
                if (m_writersAcross[position] > 0) {
                    if (!isHeld[position])
                        held.push_back(position);
                    isHeld[position] = true;
                    continue;
                }
                order.push_back(position);
                for (const std::int32_t successor : SuccessorsOf(position))
                    CountDown(successor, ready);
                for (auto [reader, end] = m_readersAcross.equal_range(position); reader != end; ++reader) {
                    if (--m_writersAcross[reader->second] == 0 && isHeld[reader->second]) {
                        isHeld[reader->second] = false;
                        ready.push_back(reader->second);
                    }
                }
            }
            while (firstHeld < held.size() && !isHeld[held[firstHeld]])
                ++firstHeld;
            if (firstHeld == held.size())
                return order;
            const std::int32_t released = held[firstHeld++];
            isHeld[released] = false;
            m_writersAcross[released] = 0;
            ready.push_back(released);
        }
    }

    bool IsBetween(std::int32_t index) const {
        if (index == KZxGraphForm::kAbsent || m_form.SuccessorsOf(index).empty())
            return false;
        const YlmRef<KZxNode>& node = m_form.NodeAt(index);
        return node.HasTarget() && !node->IsConstraint();
    }

    /// Notes the readers of the fragment that meet the writer at `between`, a node of the form outside it. False for
    /// one outside the range, which only the plain sort follows.
    bool NoteReadersAcross(std::int32_t writer, std::int32_t between, const YlmRef<KZxFragment>& fragment) {
        if (!IsBetween(between))
            return true;
        for (const std::int32_t successor : m_form.SuccessorsOf(between)) {
            const std::int32_t reader = m_positions[successor];
            if (reader < 0) {
                if (reader == kUnlisted && LiesIn(m_form.NodeAt(successor), fragment))
                    return false;
                continue;
            }
            if (reader == writer || !LiesIn(m_nodes[reader], fragment))
                continue;
            m_readersAcross.emplace(writer, reader);
            ++m_writersAcross[reader];
        }
        return true;
    }

    /// In `m_positions`, for a node of the form that the range does not list.
    static constexpr std::int32_t kUnlisted = -1;
    /// The same, once it is known to lie outside the fragment.
    static constexpr std::int32_t kOutside = -2;

    std::span<const std::int32_t> SuccessorsOf(std::int32_t position) const {
        const std::int32_t index = m_indexes[position];
        return index == KZxGraphForm::kAbsent ? std::span<const std::int32_t>() : m_form.SuccessorsOf(index);
    }

    /// False for a null entry or a node listed twice.
    bool Number() {
        m_positions.assign(m_form.size(), kUnlisted);
        m_indexes.resize(m_nodes.size());
        if (m_form.NumbersInOrder(m_nodes)) {
            // As when the root sorts its own nodes just after its maps were filled: nothing to look up.
            std::iota(m_indexes.begin(), m_indexes.end(), 0);
            std::copy(m_indexes.begin(), m_indexes.end(), m_positions.begin());
            return true;
        }
        std::uint64_t lowest = std::numeric_limits<std::uint64_t>::max();
        std::uint64_t highest = 0;
        std::vector<std::uint64_t> serials(m_nodes.size());
        for (std::size_t position = 0; position < m_nodes.size(); ++position) {
            serials[position] = m_nodes[position].Serial();
            lowest = std::min(lowest, serials[position]);
            highest = std::max(highest, serials[position]);
        }
        KZxSerialIndex listed;
        const auto eachSerial = [&serials](const auto& take) {
            for (const std::uint64_t serial : serials)
                take(serial);
        };
        if (!listed.Cover(lowest, highest, m_nodes.size(), eachSerial))
            return false;
        for (std::size_t position = 0; position < m_nodes.size(); ++position) {
            const std::uint64_t serial = serials[position];
            std::int32_t& entry = listed.At(serial);
            if (entry != KZxSerialIndex::kAbsent)
                return false;
            entry = static_cast<std::int32_t>(position);
            m_indexes[position] = m_form.IndexOf(m_nodes[position], serial);
            if (m_indexes[position] != KZxGraphForm::kAbsent)
                m_positions[m_indexes[position]] = entry;
        }
        return true;
    }

    /// False for a successor outside the range that claims the fragment.
    bool Count(const YlmRef<KZxFragment>& fragment) {
        m_predecessors.assign(m_nodes.size(), 0);
        m_writersAcross.assign(m_nodes.size(), 0);
        for (std::size_t position = 0; position < m_nodes.size(); ++position) {
            for (const std::int32_t successor : SuccessorsOf(static_cast<std::int32_t>(position))) {
                std::int32_t& listed = m_positions[successor];
                if (listed >= 0) {
                    ++m_predecessors[listed];
                    continue;
                }
                if (listed == kUnlisted && LiesIn(m_form.NodeAt(successor), fragment))
                    return false;
                listed = kOutside;
                if (!NoteReadersAcross(static_cast<std::int32_t>(position), successor, fragment))
                    return false;
            }
        }
        // In range order, where the reads of the nodes ahead can be begun early: asking a node for its fragment reads
        // the node itself, which no other step of the sort does, and the node is found from its record.
        constexpr std::size_t kFetchAhead = 16;
        constexpr std::size_t kRecordAhead = 32;
        m_liesIn.assign(m_nodes.size(), false);
        for (std::size_t position = 0; position < m_nodes.size(); ++position) {
            if (position + kRecordAhead < m_nodes.size())
                __builtin_prefetch(m_nodes[position + kRecordAhead].GetIRef());
            if (position + kFetchAhead < m_nodes.size()) {
                // The object's own start, which the call is dispatched from, and the part that holds the fragment.
                const KZxNode* const ahead = m_nodes[position + kFetchAhead].GetTarget();
                __builtin_prefetch(static_cast<const YlmVMeta*>(ahead));
                __builtin_prefetch(static_cast<const IFragmentObject*>(ahead));
            }
            if (m_predecessors[position] != 0)
                m_liesIn[position] = LiesIn(m_nodes[position], fragment);
            // A node that the range lists but another fragment holds, and that leads back into the fragment.
            if (m_predecessors[position] != 0 && !m_liesIn[position] && IsBetween(m_indexes[position]))
                return false;
        }
        return true;
    }

    NodeSpan m_nodes;
    const KZxGraphForm& m_form;
    std::vector<std::int32_t> m_indexes;       ///< By position in the range: the number in the form, or kAbsent.
    std::vector<std::int32_t> m_positions;     ///< By number in the form: the position in the range, or below 0.
    std::vector<std::int32_t> m_predecessors;  ///< By position: those not placed yet.
    std::vector<bool> m_liesIn;                ///< By position: in the fragment, so that its edges count down.
    std::vector<std::int32_t> m_writersAcross; ///< By position: those whose edges reach it through another fragment.
    std::multimap<std::int32_t, std::int32_t> m_readersAcross; ///< From a writer's position to its readers', in order.
};

/// The graph around the nodes after a cut, in one direction, as far as it is hidden from the browser. A walk ends at
/// a browser-visible node or a sinker.
class HiddenSurroundings {
public:
    HiddenSurroundings(NodeSpan starts, const KZxNodeSet& sinkers, bool isDownstream) {
        KZxNodeSet reached;
        InsertAll(reached, starts);
        for (std::size_t position = 0; position < reached.size(); ++position) {
            const YlmRef<KZxNode> node = reached[position];
            if (!node.HasTarget())
                continue;
            if (node->IsBrowserVisible()) {
                m_visible.insert(node);
            } else if (sinkers.contains(node)) {
                m_sinkers.insert(node);
            } else {
                for (const YlmRef<KZxNode>& neighbour : NeighboursOf(node, isDownstream)) {
                    reached.insert(neighbour);
                    m_reachedFrom.insert({neighbour, node});
                }
            }
        }
    }

    KZxNodeSet LeadingToVisibleNode() const { return LeadingTo(m_visible); }
    KZxNodeSet LeadingToSinker() const { return LeadingTo(m_sinkers); }

private:
    static KZxNodeSet NeighboursOf(const YlmRef<KZxNode>& node, bool isDownstream) {
        KZxNodeSet neighbours;
        const YlmRef<KZxFragment> fragment = node->GetFragment();
        if (fragment.HasTarget() && isDownstream)
            fragment->GetImmediateDependents(node, &neighbours, nullptr, true);
        else if (fragment.HasTarget())
            fragment->GetImmediateDependencies(node, &neighbours, nullptr, true);
        return neighbours;
    }

    KZxNodeSet LeadingTo(KZxNodeSet goals) const {
        for (std::size_t position = 0; position < goals.size(); ++position)
            InsertAll(goals, m_reachedFrom.ValuesOf(goals[position]));
        return goals;
    }

    KZxDependencyMap m_reachedFrom;
    KZxNodeSet m_visible;
    KZxNodeSet m_sinkers;
};

/// Of the nodes after a cut, the hidden ones that feed nothing visible but a hidden sinker, or hang below one.
KZxNodes SinkersWithTheirHelpers(NodeSpan afterCut) {
    KZxNodeSet sinkers;
    for (const YlmRef<KZxNode>& node : afterCut) {
        if (const auto* constraint = Ylm::Cast<KZxDirectedConstraint>(node); constraint && constraint->IsSinker())
            sinkers.insert(node);
    }
    if (sinkers.empty())
        return {};

    const HiddenSurroundings downstream(afterCut, sinkers, true);
    const KZxNodeSet feedingSinker = downstream.LeadingToSinker();
    const KZxNodeSet feedingVisible = downstream.LeadingToVisibleNode();
    const KZxNodeSet belowSinker = HiddenSurroundings(afterCut, sinkers, false).LeadingToSinker();
    KZxNodes kept;
    for (const YlmRef<KZxNode>& node : afterCut) {
        if ((feedingSinker.contains(node) && !feedingVisible.contains(node)) || belowSinker.contains(node))
            kept.push_back(node);
    }
    return kept;
}

} // namespace

KZxTieBreakerFunctionObject* KZxFragment::SetTieBreakerFunctionObject(KZxTieBreakerFunctionObject* tieBreaker) {
    if (tieBreaker != m_tieBreaker)
        SetFlag(kSortNeeded);
    return std::exchange(m_tieBreaker, tieBreaker);
}

HqxResult KZxFragment::SortNodesComputeOrder(KZxNodes::const_iterator first, KZxNodes::const_iterator last,
                                             KZxDependencyMap* successors, KZxNodeSet* out, bool skipUndirected) {
    return SortNodesComputeOrder(first, last, successors, out, skipUndirected, nullptr);
}

HqxResult KZxFragment::SortNodesComputeOrder(KZxNodes::const_iterator first, KZxNodes::const_iterator last,
                                             KZxDependencyMap* successors, KZxNodeSet* out, bool skipUndirected,
                                             std::vector<std::int32_t>* dueAfter) {
    const NodeSpan nodes(first, last);
    if (m_tieBreaker)
        dueAfter = nullptr;
    const bool isRootMap = successors && successors == GetSuccessorMap();
    std::optional<bool> isPlaced;
    // The arrays cost a pass over the whole map, which a small sub-fragment's own sort would not make.
    if (isRootMap && !m_tieBreaker && !skipUndirected && out->empty() &&
        KZxGraphForm::IsSmallBeside(*successors, nodes.size())) {
        if (const KZxGraphForm* form = GraphForm().Of(*successors))
            isPlaced = DenseSort(nodes, *form).PlaceAll(this, *out, dueAfter);
    }
    if (!isPlaced) {
        FirstInFirstOut queue(m_tieBreaker ? 0 : nodes.size());
        TopologicalSort sort(nodes, OrEmpty(successors), this, skipUndirected);
        isPlaced = sort.PlaceAll(m_tieBreaker ? *m_tieBreaker : queue, *out, dueAfter);
    }
    if (*isPlaced)
        return {};

    // Leftovers are harmless unless a cycle holds them back. A set's own map may show one that the root's does not yet.
    KZxNodes cycle;
    if (FindFragmentCycles(cycle) || FindCyclesFrom(nodes, successors, isRootMap ? &GraphForm() : nullptr, cycle))
        HqxException::Throw(HqxError(kKZxEndlessCompute, kFragmentSource, 3559),
                            "the nodes depend on each other in a cycle");
    return {};
}

HqxResult KZxFragment::UpdateSortCache() {
    if (m_sortCache && !IsFlagOn(kChangeFlags | kSortNeeded))
        return {};
    HqxResult result = UpdateMapsAndSolvers();
    const YlmTxnMgr::TrustScope trust;
    if (!m_sortCache)
        m_sortCache = std::make_shared<KZxNodeSet>();
    if (result.IsOk() && PlaceAddedNodes()) {
        UnsetFlag(kSortNeeded);
        return {};
    }
    ForgetKeptOrder();
    SetFlag(kSortNeeded);
    if (m_sortCache.use_count() > 1)
        m_sortCache = std::make_shared<KZxNodeSet>();
    else
        m_sortCache->clear();
    // Only the root's own order, with its own queue, can be kept: a sub-fragment's depends on its parent's nodes.
    const bool mayKeep = IsRoot() && !m_tieBreaker;
    DueAfter dueAfter;
    if (result.IsOk())
        result = SortNodesComputeOrder(GetNodes().begin(), GetNodes().end(), GetSuccessorMap(), m_sortCache.get(),
                                       false, mayKeep ? &dueAfter : nullptr);
    if (result.IsOk()) {
        UnsetFlag(kSortNeeded);
        if (mayKeep && dueAfter.size() == m_sortCache->size() && dueAfter.size() == GetNodes().size())
            KeepOrder(std::move(dueAfter));
    }
    return result;
}

KZxNodeSet& KZxFragment::SortCacheToChange() {
    if (m_sortCache.use_count() > 1)
        m_sortCache = std::make_shared<KZxNodeSet>(*m_sortCache);
    return *m_sortCache;
}

void KZxFragment::ForgetKeptOrder() {
    m_keptOrder.reset();
}

void KZxFragment::KeepOrder(std::vector<std::int32_t> dueAfter) {
    auto kept = std::make_unique<KeptOrder>();
    kept->dueAfter = std::move(dueAfter);
    kept->successors = GetSuccessorMap();
    kept->predecessors = GetPredecessorMap();
    kept->successorReshapes = kept->successors->Reshapes();
    kept->predecessorReshapes = kept->predecessors->Reshapes();
    kept->successorPairs = kept->successors->size();
    kept->predecessorPairs = kept->predecessors->size();
    kept->listed = GetNodes().size();
    kept->lastListed = GetNodes().empty() ? nullptr : GetNodes().back();
    m_keptOrder = std::move(kept);
}

bool KZxFragment::KeptOrder::IsOfMaps(const KZxDependencyMap* successorMap,
                                      const KZxDependencyMap* predecessorMap) const {
    return successorMap == successors && predecessorMap == predecessors &&
           successors->Reshapes() == successorReshapes && predecessors->Reshapes() == predecessorReshapes &&
           successors->size() >= successorPairs && predecessors->size() >= predecessorPairs &&
           successors->size() - successorPairs == predecessors->size() - predecessorPairs;
}

void KZxFragment::KeepFirstPairs(std::size_t count) {
    KZxDependencyMap& successors = *GetSuccessorMap();
    KZxDependencyMap& predecessors = *GetPredecessorMap();
    KeptOrder* const kept = m_keptOrder.get();
    // Dropping more than the order could place again ends it now.
    constexpr std::size_t kMostBereft = 16;
    const bool keeps =
        kept && kept->IsOfMaps(&successors, &predecessors) && kept->successorPairs == kept->predecessorPairs &&
        kept->bereft.size() + (kept->successorPairs - std::min(count, kept->successorPairs)) <= kMostBereft;
    if (keeps) {
        for (std::size_t position = count; position < kept->successorPairs; ++position)
            kept->bereft.push_back(successors.GetList()[position].pair.second);
    } else {
        ForgetKeptOrder();
    }
    successors.KeepFirst(count);
    predecessors.KeepFirst(count);
    if (keeps) {
        kept->successorPairs = std::min(kept->successorPairs, count);
        kept->predecessorPairs = std::min(kept->predecessorPairs, count);
        kept->successorReshapes = successors.Reshapes();
        kept->predecessorReshapes = predecessors.Reshapes();
    }
}

bool KZxFragment::PlaceAddedNodes() {
    const KZxDependencyMap* const successors = GetSuccessorMap();
    const KZxDependencyMap* const predecessors = GetPredecessorMap();
    KeptOrder* const kept = m_keptOrder.get();
    if (!kept || m_tieBreaker || m_listsANodeTwice || !kept->IsOfMaps(successors, predecessors) ||
        m_nodes.size() < kept->listed || (kept->listed != 0 && m_nodes[kept->listed - 1] != kept->lastListed) ||
        m_sortCache->size() != kept->listed)
        return false;
    const NodeSpan added(m_nodes.begin() + static_cast<std::ptrdiff_t>(kept->listed), m_nodes.end());
    const std::span<const KZxDependencyMap::Bucket> pairs(
        successors->GetList().begin() + static_cast<std::ptrdiff_t>(kept->successorPairs), successors->GetList().end());
    if (added.empty() && pairs.empty() && kept->bereft.empty())
        return true;

    // What may move: the added nodes, the nodes that the pairs since lead into or that dropped pairs led into, and
    // all that depend on those. The rest keep their order, since none of them waits for one of these. Each pair since
    // joins two nodes of the order or added ones; and no pair from before leads into an added node, which would count
    // too.
    KZxNodeSet moving;
    for (const YlmRef<KZxNode>& node : added) {
        if (!LiesIn(node, this) || m_sortCache->contains(node) || !moving.insert(node).second)
            return false;
    }
    for (const YlmRef<KZxNode>& node : kept->bereft) {
        if (!m_sortCache->contains(node))
            return false;
        moving.insert(node);
    }
    std::size_t newPairsIntoAdded = 0;
    for (const KZxDependencyMap::Bucket& bucket : pairs) {
        const auto& [from, to] = bucket.pair;
        const bool isToPlaced = m_sortCache->contains(to);
        if (!(m_sortCache->contains(from) || moving.contains(from)) || !(isToPlaced || moving.contains(to)))
            return false;
        if (isToPlaced)
            moving.insert(to);
        else
            ++newPairsIntoAdded;
    }
    std::size_t pairsIntoAdded = 0;
    for (const YlmRef<KZxNode>& node : added) {
        for ([[maybe_unused]] const YlmRef<KZxNode>& predecessor : predecessors->ValuesOf(node))
            ++pairsIntoAdded;
    }
    if (pairsIntoAdded != newPairsIntoAdded)
        return false;
    // Each node of the order placed again costs two passes over it, where a sort afresh costs a few.
    constexpr std::size_t kMostMoved = 16;
    for (std::size_t next = added.size(); next < moving.size(); ++next) {
        if (!LiesIn(moving[next], this))
            return false;
        for (const YlmRef<KZxNode>& successor : successors->ValuesOf(moving[next])) {
            if (m_sortCache->contains(successor))
                moving.insert(successor);
        }
        if (moving.size() - added.size() > kMostMoved)
            return false;
    }

    // Each goes in after those of them that it depends on, so that nothing placed yet depends on it; any such order
    // comes out the same. A node of the order that no longer depends on any would go among the first by its place in
    // the table, which only a sort afresh looks up.
    HqxHashedMap<YlmRef<KZxNode>, std::int32_t> waiting;
    for (const YlmRef<KZxNode>& node : moving) {
        std::int32_t& count = waiting[node];
        // The sort counts only the predecessors that the table lists, and they are all in the order or moving.
        bool hasPredecessor = false;
        for (const YlmRef<KZxNode>& predecessor : predecessors->ValuesOf(node)) {
            const bool isMoving = moving.contains(predecessor);
            hasPredecessor = hasPredecessor || isMoving || m_sortCache->contains(predecessor);
            count += isMoving ? 1 : 0;
        }
        if (!hasPredecessor && m_sortCache->contains(node))
            return false;
    }
    KZxNodes due;
    due.reserve(moving.size());
    for (const YlmRef<KZxNode>& node : moving) {
        if (waiting[node] == 0)
            due.push_back(node);
    }
    for (std::size_t next = 0; next < due.size(); ++next) {
        for (const YlmRef<KZxNode>& successor : successors->ValuesOf(due[next])) {
            if (const auto count = waiting.find(successor); count != waiting.end() && --count->second == 0)
                due.push_back(successor);
        }
    }
    if (due.size() != moving.size())
        return false; // A cycle, which the sort reports.

    SortCacheToChange();
    std::unique_ptr<KeptOrder> keeping = std::move(m_keptOrder);
    for (const YlmRef<KZxNode>& node : moving) {
        if (const std::int32_t position = m_sortCache->lookup(node); position >= 0)
            TakeOutOfOrder(position, *keeping);
    }
    for (const YlmRef<KZxNode>& node : due)
        PlaceDueNode(node, *keeping);
    keeping->bereft.clear();
    keeping->successorPairs = successors->size();
    keeping->predecessorPairs = predecessors->size();
    keeping->listed = m_nodes.size();
    keeping->lastListed = m_nodes.empty() ? nullptr : m_nodes.back();
    m_keptOrder = std::move(keeping);
    return true;
}

void KZxFragment::TakeOutOfOrder(std::int32_t position, KeptOrder& kept) {
    // Those that it made due are taken out too, so what is left stays in order.
    DueAfter& dueAfter = kept.dueAfter;
    dueAfter.erase(dueAfter.begin() + position);
    for (std::int32_t& after : dueAfter)
        after -= after > position ? 1 : 0;
    m_sortCache->erase(m_sortCache->begin() + position);
}

void KZxFragment::PlaceDueNode(const YlmRef<KZxNode>& node, KeptOrder& kept) {
    DueAfter& dueAfter = kept.dueAfter;
    std::int32_t last = kSeed;
    for (const YlmRef<KZxNode>& predecessor : GetPredecessorMap()->ValuesOf(node))
        last = std::max(last, m_sortCache->lookup(predecessor));

    // Among those that the last-placed predecessor made due, by when each was read last among its successors: a
    // successor's count runs out at its last pair. A node without predecessors goes after the others.
    const auto seeds = std::ranges::partition_point(dueAfter, [](std::int32_t after) { return after == kSeed; });
    auto at = seeds;
    if (last != kSeed) {
        at = std::lower_bound(seeds, dueAfter.end(), last);
        const auto siblingsEnd = std::upper_bound(at, dueAfter.end(), last);
        if (at != siblingsEnd) {
            HqxHashedMap<YlmRef<KZxNode>, std::int32_t> lastRead;
            std::int32_t read = 0;
            for (const YlmRef<KZxNode>& successor : GetSuccessorMap()->ValuesOf((*m_sortCache)[last]))
                lastRead[successor] = read++;
            const std::int32_t nodeRead = lastRead[node];
            while (at != siblingsEnd && lastRead[(*m_sortCache)[at - dueAfter.begin()]] < nodeRead)
                ++at;
        }
    }
    const auto position = static_cast<std::int32_t>(at - dueAfter.begin());
    if (at != dueAfter.end()) {
        for (std::int32_t& after : dueAfter)
            after += after >= position ? 1 : 0;
    }
    dueAfter.insert(dueAfter.begin() + position, last);
    m_sortCache->InsertAt(static_cast<std::size_t>(position), node);
}

HqxResult KZxFragment::SortNodesComputeOrder(const KZxNodeSet& set, KZxNodeSet* out) {
    if (HqxResult result = UpdateSortCache(); !result.IsOk())
        return result;
    std::vector<std::int32_t> positions;
    positions.reserve(set.size());
    for (const YlmRef<KZxNode>& node : set) {
        if (const std::int32_t position = m_sortCache->lookup(node); position >= 0)
            positions.push_back(position);
    }
    std::ranges::sort(positions);
    out->reserve(positions.size());
    for (const std::int32_t position : positions)
        out->insert((*m_sortCache)[position]);
    return {};
}

HqxResult KZxFragment::GetAllNodesSorted(KZxNodeSet* out) {
    HqxResult result = UpdateSortCache();
    if (result.IsOk())
        *out = *m_sortCache;
    return result;
}

HqxResult KZxFragment::SortNodeSetForComputeSet(const KZxNodeSet& set, KZxNodeSet* out) {
    KZxDependencyMap successors;
    UpdateSuccessorMap(set, &successors);
    return SortNodesComputeOrder(set.begin(), set.end(), &successors, out, true);
}

void KZxFragment::TrimSetAtNode(KZxNodeSet& set, const YlmRef<KZxNode>& node) {
    const auto cut = node.IsNull() ? set.end() : set.find(node);
    if (cut == set.end() || cut + 1 == set.end())
        return;
    const KZxNodes keptAfterCut = SinkersWithTheirHelpers({cut + 1, set.end()});
    KZxNodeSet trimmed;
    trimmed.reserve(cut + 1 - set.begin() + keptAfterCut.size());
    InsertAll(trimmed, NodeSpan(set.begin(), cut + 1));
    InsertAll(trimmed, keptAfterCut);
    set.swap(trimmed);
}
