#include <Main/Compute/Edges.h>
#include <vexadil/graph/StopNode.h>

#include <algorithm>

namespace {

/// Tells whether a node lies on a cycle, in linear time over all questions: Tarjan's strongly connected components.
class CycleMembership {
public:
    explicit CycleMembership(const KZxDependencyMap& successors) : m_successors(successors) {}

    bool IsOnCycle(const YlmRef<KZxNode>& node) {
        if (!m_discovered.contains(node))
            Explore(node);
        return m_marks[m_discovered.lookup(node)].isOnCycle;
    }

private:
    struct Mark {
        std::int32_t lowest = 0; ///< The earliest open node that is reached from here.
        bool isOpen = true;      ///< Its component is not complete yet.
        bool isOnCycle = false;
    };
    struct Frame {
        std::int32_t node = 0;
        KZxDependencyMap::Values successors;
    };

    void Explore(const YlmRef<KZxNode>& start) {
        std::vector<Frame> path{Discover(start)};
        while (!path.empty()) {
            Frame& frame = path.back();
            if (frame.successors.empty()) {
                CloseComponentAt(frame.node);
                path.pop_back();
                continue;
            }
            const std::int32_t successor = m_discovered.lookup(*frame.successors);
            if (successor < 0) {
                path.push_back(Discover(*frame.successors));
                continue;
            }
            // An edge to an open node closes a cycle, and every node on a cycle has such an edge.
            if (m_marks[successor].isOpen) {
                Mark& mark = m_marks[frame.node];
                mark.lowest = std::min(mark.lowest, m_marks[successor].lowest);
                mark.isOnCycle = true;
            }
            ++frame.successors;
        }
    }

    Frame Discover(const YlmRef<KZxNode>& node) {
        const std::int32_t number = m_discovered.add(node, false);
        m_marks.push_back({number});
        m_open.push_back(number);
        return {number, m_successors.ValuesOf(node)};
    }

    void CloseComponentAt(std::int32_t node) {
        if (m_marks[node].lowest != node)
            return;
        for (; !m_open.empty() && m_open.back() >= node; m_open.pop_back())
            m_marks[m_open.back()].isOpen = false;
    }

    const KZxDependencyMap& m_successors;
    KZxNodeSet m_discovered; ///< A node's position here is its number.
    std::vector<Mark> m_marks;
    std::vector<std::int32_t> m_open;
};

/// Appends the first path, depth first, that leads from `start` back to it. Without one, `cycle` is left as it was and
/// the answer is false.
bool AppendCycleThrough(const YlmRef<KZxNode>& start, const KZxDependencyMap& successors, KZxNodes& cycle) {
    KZxNodeSet visited{start};
    cycle.push_back(start);
    std::vector<KZxDependencyMap::Values> untried{successors.ValuesOf(start)};
    while (!untried.empty()) {
        if (untried.back().empty()) {
            untried.pop_back();
            cycle.pop_back();
            continue;
        }
        const YlmRef<KZxNode>& next = *untried.back();
        ++untried.back();
        if (next == start)
            return true;
        if (visited.insert(next).second) {
            cycle.push_back(next);
            untried.push_back(successors.ValuesOf(next));
        }
    }
    return false;
}

} // namespace

bool KZxFragment::FindCyclesFrom(std::span<const YlmRef<KZxNode>> starts, const KZxDependencyMap* successors,
                                 KZxNodes& cycle) {
    if (!successors)
        return false;
    // For one start the path search alone tells whether there is a cycle, and it searches no further than the
    // components would.
    if (starts.size() == 1)
        return !Ylm::Cast<KZxStopNode>(starts.front()) &&
               AppendCycleThrough(YlmRef<KZxNode>(starts.front()), *successors, cycle);
    CycleMembership membership(*successors);
    for (const YlmRef<KZxNode>& start : starts) {
        if (!Ylm::Cast<KZxStopNode>(start) && membership.IsOnCycle(start)) {
            // A copy, since the caller may be appending to the list that it gave.
            AppendCycleThrough(YlmRef<KZxNode>(start), *successors, cycle);
            return true;
        }
    }
    return false;
}

bool KZxFragment::FindFragmentCycles(KZxNodes& cycle) {
    return FindCyclesFrom(GetNodes(), GetSuccessorMap(), cycle);
}

bool KZxFragment::FindNodeCycle(YlmRef<KZxNode> node, KZxNodes& cycle) {
    return FindCyclesFrom({&node, 1}, GetSuccessorMap(), cycle);
}

bool KZxFragment::FindNodesCycles(KZxNodes& nodes, KZxNodes& cycle) {
    return FindCyclesFrom(nodes, GetSuccessorMap(), cycle);
}
