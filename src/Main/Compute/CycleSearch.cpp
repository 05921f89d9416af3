#include <Main/Compute/Edges.h>
#include <Main/Compute/GraphForm.h>
#include <vexadil/graph/StopNode.h>

#include <algorithm>
#include <optional>

namespace {

/// The successor map read through its hash: a node is its reference.
class HashedGraph {
public:
    using Node = YlmRef<KZxNode>;
    using Successors = KZxDependencyMap::Values;

    explicit HashedGraph(const KZxDependencyMap& successors) : m_successors(successors) {}

    Successors SuccessorsOf(const Node& node) const { return m_successors.ValuesOf(node); }
    const YlmRef<KZxNode>& ReferenceTo(const Node& node) const { return node; }
    const YlmIRef* RecordOf(const Node& node) const { return node.GetIRef(); }
    /// Numbers the nodes in the order in which they are first entered. -1 for one not entered.
    std::int32_t NumberOf(const Node& node) const { return m_entered.lookup(node); }
    std::int32_t Enter(const Node& node) { return m_entered.add(node, false); }

private:
    const KZxDependencyMap& m_successors;
    KZxNodeSet m_entered;
};

/// The same graph through the arrays of its form: a node is its number there.
class DenseGraph {
public:
    using Node = std::int32_t;
    struct Successors {
        const std::int32_t* next = nullptr;
        const std::int32_t* end = nullptr;

        bool empty() const { return next == end; }
        Node operator*() const { return *next; }
        void operator++() { ++next; }
    };

    explicit DenseGraph(const KZxGraphForm& form) : m_form(form), m_numbers(form.size(), KZxGraphForm::kAbsent) {}

    Successors SuccessorsOf(Node node) const {
        const std::span<const std::int32_t> successors = m_form.SuccessorsOf(node);
        return {successors.data(), successors.data() + successors.size()};
    }
    const YlmRef<KZxNode>& ReferenceTo(Node node) const { return m_form.NodeAt(node); }
    const YlmIRef* RecordOf(Node node) const { return m_form.RecordAt(node); }
    std::int32_t NumberOf(Node node) const { return m_numbers[node]; }
    std::int32_t Enter(Node node) {
        if (m_numbers[node] == KZxGraphForm::kAbsent)
            m_numbers[node] = m_count++;
        return m_numbers[node];
    }

private:
    const KZxGraphForm& m_form;
    std::vector<std::int32_t> m_numbers;
    std::int32_t m_count = 0;
};

/// Copying a reference counts it in the target's record. The records of a long path lie anywhere, so those ahead are
/// asked for early, and their reads overlap; so are the references themselves, which a graph may keep apart.
template <class Graph>
void AppendPath(const Graph& graph, const std::vector<typename Graph::Node>& path, KZxNodes& cycle) {
    constexpr std::size_t kFetchAhead = 16;
    constexpr std::size_t kRecordAhead = 32;
    cycle.reserve(cycle.size() + path.size());
    for (std::size_t position = 0; position < path.size(); ++position) {
        if (position + kRecordAhead < path.size())
            __builtin_prefetch(graph.RecordOf(path[position + kRecordAhead]), 1);
        if (position + kFetchAhead < path.size())
            __builtin_prefetch(&graph.ReferenceTo(path[position + kFetchAhead]));
        cycle.push_back(graph.ReferenceTo(path[position]));
    }
}

/// Tells whether a node lies on a cycle, in linear time over all questions: Tarjan's strongly connected components.
template <class Graph>
class CycleMembership {
public:
    using Node = typename Graph::Node;

    explicit CycleMembership(Graph& graph) : m_graph(graph) {}

    bool IsOnCycle(const Node& node) {
        if (m_graph.NumberOf(node) < 0)
            Explore(node);
        return m_marks[m_graph.NumberOf(node)].isOnCycle;
    }

private:
    struct Mark {
        std::int32_t lowest = 0; ///< The earliest open node that is reached from here.
        bool isOpen = true;      ///< Its component is not complete yet.
        bool isOnCycle = false;
    };
    struct Frame {
        std::int32_t node = 0;
        typename Graph::Successors successors;
    };

    void Explore(const Node& start) {
        std::vector<Frame> path{Discover(start)};
        while (!path.empty()) {
            Frame& frame = path.back();
            if (frame.successors.empty()) {
                CloseComponentAt(frame.node);
                path.pop_back();
                continue;
            }
            const std::int32_t successor = m_graph.NumberOf(*frame.successors);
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

    Frame Discover(const Node& node) {
        const std::int32_t number = m_graph.Enter(node);
        m_marks.push_back({number});
        m_open.push_back(number);
        return {number, m_graph.SuccessorsOf(node)};
    }

    void CloseComponentAt(std::int32_t node) {
        if (m_marks[node].lowest != node)
            return;
        for (; !m_open.empty() && m_open.back() >= node; m_open.pop_back())
            m_marks[m_open.back()].isOpen = false;
    }

    Graph& m_graph;
    std::vector<Mark> m_marks; ///< By number.
    std::vector<std::int32_t> m_open;
};

/// Appends the first path, depth first, that leads from `start` back to it. Without one, `cycle` is left as it was and
/// the answer is false. `graph` must not have entered a node yet.
template <class Graph>
bool AppendCycleThrough(const typename Graph::Node& start, Graph& graph, KZxNodes& cycle) {
    graph.Enter(start);
    std::vector<typename Graph::Node> path{start};
    std::vector<typename Graph::Successors> untried{graph.SuccessorsOf(start)};
    while (!untried.empty()) {
        if (untried.back().empty()) {
            untried.pop_back();
            path.pop_back();
            continue;
        }
        const typename Graph::Node next = *untried.back();
        ++untried.back();
        if (next == start) {
            AppendPath(graph, path, cycle);
            return true;
        }
        if (graph.NumberOf(next) < 0) {
            graph.Enter(next);
            path.push_back(next);
            untried.push_back(graph.SuccessorsOf(next));
        }
    }
    return false;
}

/// The path through the first start that lies on a cycle. `makeGraph` gives a graph that has entered no node yet,
/// and `toNode` a start's node in it, or nothing when the graph does not have it.
template <class MakeGraph, class ToNode>
bool AppendCycleThroughFirst(std::span<const YlmRef<KZxNode>> starts, MakeGraph makeGraph, ToNode toNode,
                             KZxNodes& cycle) {
    auto graph = makeGraph();
    CycleMembership membership(graph);
    for (const YlmRef<KZxNode>& start : starts) {
        if (Ylm::Cast<KZxStopNode>(start))
            continue;
        if (const auto node = toNode(start); node && membership.IsOnCycle(*node)) {
            // The node is a copy, since the caller may be appending to the list that it gave.
            auto searched = makeGraph();
            return AppendCycleThrough(*node, searched, cycle);
        }
    }
    return false;
}

} // namespace

bool KZxFragment::FindCyclesFrom(std::span<const YlmRef<KZxNode>> starts, const KZxDependencyMap* successors,
                                 KZxGraphForm* form, KZxNodes& cycle) {
    if (!successors)
        return false;
    // A search may reach only a little of a large map, and then the arrays pay only when asked again. For one start
    // the path search alone tells whether there is a cycle, and it searches no further than the components would.
    const bool isSingle = starts.size() == 1;
    const KZxGraphForm* dense =
        form && form->IsWorthMaking(*successors, starts.size()) ? form->Of(*successors) : nullptr;
    if (isSingle && Ylm::Cast<KZxStopNode>(starts.front()))
        return false;
    if (isSingle && !dense) {
        HashedGraph graph(*successors);
        return AppendCycleThrough(YlmRef<KZxNode>(starts.front()), graph, cycle);
    }
    if (isSingle) {
        const std::int32_t start = dense->IndexOf(starts.front());
        DenseGraph graph(*dense);
        return start != KZxGraphForm::kAbsent && AppendCycleThrough(start, graph, cycle);
    }
    if (!dense) {
        return AppendCycleThroughFirst(
            starts, [successors] { return HashedGraph(*successors); },
            [](const YlmRef<KZxNode>& start) { return std::optional<YlmRef<KZxNode>>(start); }, cycle);
    }
    return AppendCycleThroughFirst(
        starts, [dense] { return DenseGraph(*dense); },
        [dense](const YlmRef<KZxNode>& start) {
            const std::int32_t index = dense->IndexOf(start);
            return index == KZxGraphForm::kAbsent ? std::nullopt : std::optional<std::int32_t>(index);
        },
        cycle);
}

bool KZxFragment::FindFragmentCycles(KZxNodes& cycle) {
    return FindCyclesFrom(GetNodes(), GetSuccessorMap(), &GraphForm(), cycle);
}

bool KZxFragment::FindNodeCycle(YlmRef<KZxNode> node, KZxNodes& cycle) {
    return FindCyclesFrom({&node, 1}, GetSuccessorMap(), &GraphForm(), cycle);
}

bool KZxFragment::FindNodesCycles(KZxNodes& nodes, KZxNodes& cycle) {
    return FindCyclesFrom(nodes, GetSuccessorMap(), &GraphForm(), cycle);
}
