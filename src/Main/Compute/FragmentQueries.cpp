/*
 * Answers questions about what a node depends on or feeds, one edge away or at any distance. Each
 * query method of the fragment builds a short-lived walk from a direction and an optional edge
 * filter, and calls one of its methods. The walk reads the root's predecessor or successor map, by
 * default after asking the root to update its maps and solvers. Results are added to the caller's
 * set, which is not cleared first. The last two methods stand apart: they build a map of their own
 * from the edges that a sub-fragment's constraints declare, and ask for no update.
 */
#include <Main/Compute/Edges.h>

#include <algorithm>

namespace {

using Node = YlmRef<KZxNode>;
using NodeSpan = std::span<const Node>;

enum Direction { kUpstream, kDownstream };

// Holds a reference, so the candidate must outlive the predicate. The callers pass their own
// by-value parameter, which lives until the query returns.
auto Is(const Node& candidate) {
    return [&candidate](const Node& node) { return node == candidate; };
}

// Matches the exact type only: a node of a derived type fails, and so does a reference without a
// target.
auto HasType(const YlmMetaType* type) {
    return [type](const Node& node) { return node.HasTarget() && node->GetMeta() == type; };
}

// Unlike `HasType`, also accepts nodes of types derived from `type`. A null `type` matches
// nothing.
auto IsKindOf(const YlmMetaType* type) {
    return [type](const Node& node) { return node.HasTarget() && type && type->IsMetaBaseOf(node->GetMeta()); };
}

// Returns how many nodes pass, not how many are new in `out`. If `out` already holds A, and A and
// B both pass, the result is 2 although `out` grows by one.
template <class Test>
std::int32_t CopyPassing(const KZxNodeSet& nodes, Test passes, KZxNodeSet& out) {
    std::int32_t count = 0;
    for (const Node& node : nodes) {
        if (passes(node)) {
            out.insert(node);
            ++count;
        }
    }
    return count;
}

} // namespace

/// The queries, in one direction along the edges that a filter accepts.
class KZxGraphWalk {
public:
    // Nothing is read or updated here; that waits for the query. The walk keeps plain references
    // to the fragment and its root, so it must not outlive them.
    KZxGraphWalk(KZxFragment* fragment, Direction direction, KZxEdgeFilter filter, bool update = true)
        : m_fragment(*fragment), m_root(fragment->Root()), m_direction(direction), m_filter(filter), m_updates(update) {
    }

    // A start lands in `out` only when it is itself a neighbour of one of the starts. When the
    // update fails, `out` is left as it was.
    HqxResult Neighbours(NodeSpan starts, KZxNodeSet& out) const {
        if (HqxResult result = UpdateMaps(); !result.IsOk())
            return result;
        for (const Node& start : starts)
            ForEachNeighbour(start, [&](const Node& neighbour) { out.insert(neighbour); });
        return {};
    }

    // Breadth-first. The starts seed the queue but not `out`, so a start is reported only if an
    // edge leads back to it. With edges A to B and B to A, going downstream from A gives B, then
    // A.
    HqxResult Reachable(NodeSpan starts, KZxNodeSet& out) const {
        if (HqxResult result = UpdateMaps(); !result.IsOk())
            return result;
        KZxNodeSet queue;
        InsertAll(queue, starts);
        // The queue is a set that keeps insertion order and drops duplicates, so each node is
        // expanded once and a cycle ends the walk. The size is read afresh each round because the
        // visitor appends.
        for (std::size_t position = 0; position < queue.size(); ++position) {
            // The node is copied out of the queue because the visitor inserts into that same
            // queue, which may move its elements while the node is still in use.
            ForEachNeighbour(Node(queue[position]), [&](const Node& neighbour) {
                queue.insert(neighbour);
                out.insert(neighbour);
            });
        }
        return {};
    }

    // The fragment's own sort order decides the result: a neighbour that this order does not list,
    // such as one that only another fragment holds, is dropped.
    HqxResult NeighboursSorted(NodeSpan starts, KZxNodeSet& out) const {
        KZxNodeSet found;
        const HqxResult result = Neighbours(starts, found);
        return result.IsOk() ? m_fragment.SortNodesComputeOrder(found, &out) : result;
    }

    HqxResult ReachableSorted(NodeSpan starts, KZxNodeSet& out) const {
        KZxNodeSet found;
        const HqxResult result = Reachable(starts, found);
        return result.IsOk() ? m_fragment.SortNodesComputeOrder(found, &out) : result;
    }

    // A neighbour counts as external relative to the fragment of its own start, not to the
    // fragment that was asked. A start without a target is skipped, since it cannot be asked for
    // its fragment.
    HqxResult ExternalNeighbours(NodeSpan starts, KZxNodeSet& out) const {
        for (const Node& start : starts) {
            if (!start.HasTarget())
                continue;
            const YlmRef<KZxFragment> home = start->GetFragment();
            AllNeighbours(
                start, [&](const Node& node) { return node.HasTarget() && !LiesIn(node, home); }, out);
        }
        return {};
    }

    // When several neighbours pass, the first in the order of the map's values wins. `out` may be
    // null, and is left untouched when none passes.
    template <class Test>
    bool FirstNeighbour(const Node& start, Test passes, Node* out) const {
        KZxNodeSet found;
        Neighbours({&start, 1}, found);
        return FirstFrom(found, 0, passes, out);
    }

    template <class Test>
    std::int32_t AllNeighbours(const Node& start, Test passes, KZxNodeSet& out) const {
        KZxNodeSet found;
        Neighbours({&start, 1}, found);
        return CopyPassing(found, passes, out);
    }

    /// Never tests `start` itself, and expands nothing beyond the first node that passes.
    template <class Test>
    bool Nearest(const Node& start, Test passes, Node* out = nullptr) const {
        KZxNodeSet queue{start};
        for (std::size_t position = 0; position < queue.size(); ++position) {
            const Node node = queue[position];
            // Nodes already queued are not appended again, so what lies from here on is just what
            // this step discovered, and each node is tested once. If A leads to B and C, and B to
            // C and D, then expanding B starts at 3 and tests only D.
            const std::size_t firstNew = queue.size();
            Neighbours({&node, 1}, queue);
            if (FirstFrom(queue, firstNew, passes, out))
                return true;
        }
        return false;
    }

    // Walks everything reachable before testing, where `Nearest` stops at the first match. Unlike
    // there, the start can be among the results if it lies on a cycle. True means that something
    // passed, even if `out` held it already.
    template <class Test>
    bool AllReachable(const Node& start, Test passes, KZxNodeSet& out) const {
        KZxNodeSet found;
        Reachable({&start, 1}, found);
        return CopyPassing(found, passes, out) > 0;
    }

private:
    // `position` may equal the size, which gives an empty range and false, but must not exceed it.
    template <class Test>
    static bool FirstFrom(const KZxNodeSet& nodes, std::size_t position, Test passes, Node* out) {
        const auto found = std::find_if(nodes.begin() + position, nodes.end(), passes);
        if (found != nodes.end() && out)
            *out = *found;
        return found != nodes.end();
    }

    // Without updates the maps are read as they stand, and the default result counts as success.
    HqxResult UpdateMaps() const { return m_updates ? m_root.UpdateMapsAndSolvers() : HqxResult(); }

    template <class Visit>
    void ForEachNeighbour(const Node& node, Visit visit) const {
        const bool isUpstream = m_direction == kUpstream;
        const KZxDependencyMap& map = OrEmpty(isUpstream ? m_root.GetPredecessorMap() : m_root.GetSuccessorMap());
        if (!m_filter) {
            for (const Node& neighbour : map.ValuesOf(node))
                visit(neighbour);
            return;
        }
        // The values are copied before the filter runs, so the loop does not iterate over the map
        // while the caller's function is being called.
        KZxNodes neighbours;
        CopyValues(map, node, neighbours);
        for (const Node& neighbour : neighbours) {
            // The filter gets the predecessor first, whatever the direction. For an edge from A to
            // B, both the walk up from B and the walk down from A ask about (A, B).
            if (isUpstream ? m_filter(neighbour, node) : m_filter(node, neighbour))
                visit(neighbour);
        }
    }

    // Used only for sorting; the edges come from the root, so a walk can leave this fragment.
    KZxFragment& m_fragment;
    KZxFragment& m_root;
    Direction m_direction = kUpstream;
    KZxEdgeFilter m_filter = nullptr;
    bool m_updates = true;
};

// `node` is a by-value copy, so the one-element span over it stays valid for the whole call. `out`
// must not be null.
HqxResult KZxFragment::GetAllDependencies(Node node, KZxNodeSet* out, KZxEdgeFilter filter) {
    return KZxGraphWalk(this, kUpstream, filter).Reachable({&node, 1}, *out);
}

// One joint walk from all the nodes: a listed node appears in the result only if another one, or a
// cycle, leads to it.
HqxResult KZxFragment::GetAllDependencies(const KZxNodes& nodes, KZxNodeSet* out, KZxEdgeFilter filter) {
    return KZxGraphWalk(this, kUpstream, filter).Reachable(nodes, *out);
}

HqxResult KZxFragment::GetAllDependents(Node node, KZxNodeSet* out, KZxEdgeFilter filter) {
    return KZxGraphWalk(this, kDownstream, filter).Reachable({&node, 1}, *out);
}

HqxResult KZxFragment::GetAllDependents(const KZxNodes& nodes, KZxNodeSet* out, KZxEdgeFilter filter) {
    return KZxGraphWalk(this, kDownstream, filter).Reachable(nodes, *out);
}

// Pass false for `update` to read the root's maps without bringing them up to date, for instance
// when many queries follow one another and nothing changes in between.
HqxResult KZxFragment::GetImmediateDependencies(Node node, KZxNodeSet* out, KZxEdgeFilter filter, bool update) {
    return KZxGraphWalk(this, kUpstream, filter, update).Neighbours({&node, 1}, *out);
}

HqxResult KZxFragment::GetImmediateDependencies(const KZxNodes& nodes, KZxNodeSet* out, KZxEdgeFilter filter,
                                                bool update) {
    return KZxGraphWalk(this, kUpstream, filter, update).Neighbours(nodes, *out);
}

HqxResult KZxFragment::GetImmediateDependents(Node node, KZxNodeSet* out, KZxEdgeFilter filter, bool update) {
    return KZxGraphWalk(this, kDownstream, filter, update).Neighbours({&node, 1}, *out);
}

HqxResult KZxFragment::GetImmediateDependents(const KZxNodes& nodes, KZxNodeSet* out, KZxEdgeFilter filter,
                                              bool update) {
    return KZxGraphWalk(this, kDownstream, filter, update).Neighbours(nodes, *out);
}

HqxResult KZxFragment::GetAllDependenciesSorted(Node node, KZxNodeSet* out, KZxEdgeFilter filter) {
    return KZxGraphWalk(this, kUpstream, filter).ReachableSorted({&node, 1}, *out);
}

HqxResult KZxFragment::GetAllDependenciesSorted(const KZxNodes& nodes, KZxNodeSet* out, KZxEdgeFilter filter) {
    return KZxGraphWalk(this, kUpstream, filter).ReachableSorted(nodes, *out);
}

HqxResult KZxFragment::GetAllDependentsSorted(Node node, KZxNodeSet* out, KZxEdgeFilter filter) {
    return KZxGraphWalk(this, kDownstream, filter).ReachableSorted({&node, 1}, *out);
}

HqxResult KZxFragment::GetAllDependentsSorted(const KZxNodes& nodes, KZxNodeSet* out, KZxEdgeFilter filter) {
    return KZxGraphWalk(this, kDownstream, filter).ReachableSorted(nodes, *out);
}

HqxResult KZxFragment::GetImmediateDependenciesSorted(Node node, KZxNodeSet* out, KZxEdgeFilter filter) {
    return KZxGraphWalk(this, kUpstream, filter).NeighboursSorted({&node, 1}, *out);
}

HqxResult KZxFragment::GetImmediateDependenciesSorted(const KZxNodes& nodes, KZxNodeSet* out, KZxEdgeFilter filter) {
    return KZxGraphWalk(this, kUpstream, filter).NeighboursSorted(nodes, *out);
}

HqxResult KZxFragment::GetImmediateDependentsSorted(Node node, KZxNodeSet* out, KZxEdgeFilter filter) {
    return KZxGraphWalk(this, kDownstream, filter).NeighboursSorted({&node, 1}, *out);
}

HqxResult KZxFragment::GetImmediateDependentsSorted(const KZxNodes& nodes, KZxNodeSet* out, KZxEdgeFilter filter) {
    return KZxGraphWalk(this, kDownstream, filter).NeighboursSorted(nodes, *out);
}

HqxResult KZxFragment::GetExternalDependencies(Node node, KZxNodeSet* out, KZxEdgeFilter filter) {
    return KZxGraphWalk(this, kUpstream, filter).ExternalNeighbours({&node, 1}, *out);
}

HqxResult KZxFragment::GetExternalDependencies(KZxNodeSet* out, KZxEdgeFilter filter) {
    // A copy, because the map update may add solvers to the table.
    return KZxGraphWalk(this, kUpstream, filter).ExternalNeighbours(KZxNodes(m_nodes), *out);
}

HqxResult KZxFragment::GetExternalDependents(Node node, KZxNodeSet* out, KZxEdgeFilter filter) {
    return KZxGraphWalk(this, kDownstream, filter).ExternalNeighbours({&node, 1}, *out);
}

HqxResult KZxFragment::GetExternalDependents(KZxNodeSet* out, KZxEdgeFilter filter) {
    return KZxGraphWalk(this, kDownstream, filter).ExternalNeighbours(KZxNodes(m_nodes), *out);
}

// True at any distance, not just for a direct edge. A node is not its own predecessor here, even
// on a cycle, because the search does not test its start.
bool KZxFragment::IsNodePredecessor(Node node, Node candidate, KZxEdgeFilter filter) {
    return KZxGraphWalk(this, kUpstream, filter).Nearest(node, Is(candidate));
}

bool KZxFragment::IsNodeSuccessor(Node node, Node candidate, KZxEdgeFilter filter) {
    return KZxGraphWalk(this, kDownstream, filter).Nearest(node, Is(candidate));
}

bool KZxFragment::IsTypePredecessor(Node node, YlmMetaType* type, KZxEdgeFilter filter) {
    return KZxGraphWalk(this, kUpstream, filter).Nearest(node, HasType(type));
}

bool KZxFragment::IsTypeSuccessor(Node node, YlmMetaType* type, KZxEdgeFilter filter) {
    return KZxGraphWalk(this, kDownstream, filter).Nearest(node, HasType(type));
}

// Collects every match at any distance, while the overload without `out` stops at the nearest.
bool KZxFragment::IsTypePredecessor(Node node, YlmMetaType* type, KZxNodeSet* out, KZxEdgeFilter filter) {
    return KZxGraphWalk(this, kUpstream, filter).AllReachable(node, HasType(type), *out);
}

bool KZxFragment::IsTypeSuccessor(Node node, YlmMetaType* type, KZxNodeSet* out, KZxEdgeFilter filter) {
    return KZxGraphWalk(this, kDownstream, filter).AllReachable(node, HasType(type), *out);
}

// Nearest means the fewest edges away; among equals, the one found first in map order.
bool KZxFragment::GetFirstTypePredecessor(Node node, YlmMetaType* type, Node* out, KZxEdgeFilter filter, bool update) {
    return KZxGraphWalk(this, kUpstream, filter, update).Nearest(node, HasType(type), out);
}

bool KZxFragment::GetFirstTypeSuccessor(Node node, YlmMetaType* type, Node* out, KZxEdgeFilter filter, bool update) {
    return KZxGraphWalk(this, kDownstream, filter, update).Nearest(node, HasType(type), out);
}

bool KZxFragment::GetImmediateTypePredecessor(Node node, YlmMetaType* type, Node* out, KZxEdgeFilter filter,
                                              bool update) {
    return KZxGraphWalk(this, kUpstream, filter, update).FirstNeighbour(node, HasType(type), out);
}

bool KZxFragment::GetImmediateTypeSuccessor(Node node, YlmMetaType* type, Node* out, KZxEdgeFilter filter,
                                            bool update) {
    return KZxGraphWalk(this, kDownstream, filter, update).FirstNeighbour(node, HasType(type), out);
}

// Looks one edge away only, and accepts derived types as well.
bool KZxFragment::GetImmediateKindOfPredecessor(Node node, YlmMetaType* type, Node* out, KZxEdgeFilter filter,
                                                bool update) {
    return KZxGraphWalk(this, kUpstream, filter, update).FirstNeighbour(node, IsKindOf(type), out);
}

bool KZxFragment::GetImmediateKindOfSuccessor(Node node, YlmMetaType* type, Node* out, KZxEdgeFilter filter,
                                              bool update) {
    return KZxGraphWalk(this, kDownstream, filter, update).FirstNeighbour(node, IsKindOf(type), out);
}

// The count includes matches that `out` already held.
std::int32_t KZxFragment::GetImmediateTypePredecessors(Node node, YlmMetaType* type, KZxNodeSet* out,
                                                       KZxEdgeFilter filter, bool update) {
    return KZxGraphWalk(this, kUpstream, filter, update).AllNeighbours(node, HasType(type), *out);
}

std::int32_t KZxFragment::GetImmediateTypeSuccessors(Node node, YlmMetaType* type, KZxNodeSet* out,
                                                     KZxEdgeFilter filter, bool update) {
    return KZxGraphWalk(this, kDownstream, filter, update).AllNeighbours(node, HasType(type), *out);
}

std::int32_t KZxFragment::GetImmediateKindOfPredecessors(Node node, YlmMetaType* type, KZxNodeSet* out,
                                                         KZxEdgeFilter filter, bool update) {
    return KZxGraphWalk(this, kUpstream, filter, update).AllNeighbours(node, IsKindOf(type), *out);
}

std::int32_t KZxFragment::GetImmediateKindOfSuccessors(Node node, YlmMetaType* type, KZxNodeSet* out,
                                                       KZxEdgeFilter filter, bool update) {
    return KZxGraphWalk(this, kDownstream, filter, update).AllNeighbours(node, IsKindOf(type), *out);
}

// Adds to `map` without clearing it. Only live constraints are asked for edges, so an edge
// declared by a constraint outside `nodes` is not in the map.
void KZxFragment::UpdateSubfragmentPredecessorMap(const KZxNodes& nodes, KZxDependencyMap* map) {
    map->reserve(nodes.size());
    KZxDependencies scratch;
    for (const Node& node : nodes) {
        // The pair is turned round, since the map is keyed by the node that an edge leads into: an
        // edge from X to Y is stored under Y with the value X.
        if (IsLiveConstraint(node))
            ForEachDeclaredEdge(node, scratch, [map](const Node& from, const Node& to) { map->insert({to, from}); });
    }
}

// Here external means outside this fragment, whichever fragment holds the predecessor. The root
// returns at once and leaves `out` as it was.
void KZxFragment::GetSubfragmentsExternalDependencies(KZxNodeSet& out, KZxEdgeFilter filter) {
    if (IsRoot())
        return;
    const KZxNodes nodes = m_nodes;
    KZxDependencyMap predecessors;
    UpdateSubfragmentPredecessorMap(nodes, &predecessors);
    for (const Node& node : nodes) {
        for (const Node& predecessor : predecessors.ValuesOf(node)) {
            // The filter is asked before the target is checked, so it must cope with a predecessor
            // that has no target.
            if ((!filter || filter(predecessor, node)) && predecessor.HasTarget() && !LiesIn(predecessor, this))
                out.insert(predecessor);
        }
    }
}
