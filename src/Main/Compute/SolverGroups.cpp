/*
 * Works out which undirected constraints have to be solved together. FormSolverGroup grows a group
 * from one constraint: from a constraint to the states it determines, and from a state to the
 * other constraints that determine it. Equations that read a group state are set aside, and
 * ConnectionTest keeps those whose results lead back into the group, since they depend on the
 * group and it on them. CollectConnectedEquations runs the same test on a fragment's own maps.
 */
#include <Main/Compute/SolverGroups.h>

#include <Main/Compute/Edges.h>
#include <vexadil/graph/State.h>

namespace {

KZxUndirectedConstraint* AsUndirected(const YlmRef<KZxNode>& node) {
    return Ylm::Cast<KZxUndirectedConstraint>(node);
}

bool IsEquation(const YlmRef<KZxNode>& node) {
    const KZxUndirectedConstraint* constraint = AsUndirected(node);
    return constraint && constraint->IsAnEquation();
}

KZxDependencies DependentsOf(const KZxConstraint& constraint) {
    KZxDependencies dependents;
    constraint.GetDependents(&dependents);
    return dependents;
}

/// Finds the equations whose results are read by a group, directly or through other such equations. Equations that
/// determine the same state form a component, and are connected together or not at all. What the caller's connected
/// set held before counts for nothing: only the components that this test connects lead into the group.
class ConnectionTest {
public:
    ConnectionTest(const KZxDependencyMap& predecessors, const KZxDependencyMap& successors, const KZxNodeSet& group,
                   KZxNodeSet& connected)
        : m_predecessors(predecessors), m_successors(successors), m_group(group), m_connected(connected) {}

    bool Run(const KZxNodeSet& equations) {
        for (const YlmRef<KZxNode>& equation : equations) {
            if (AsUndirected(equation) && !m_examined.contains(equation))
                ExamineFrom(equation);
        }
        // Runs after all searches, because it spreads outward from what they connected.
        ConnectThroughLoops();
        InsertAll(m_connected, m_connectedHere);
        return !m_connectedHere.empty();
    }

private:
    struct Examination {
        KZxNodeSet component;
        KZxNodes readers; ///< The undirected constraints that read the component's results.
        std::size_t nextReader = 0;
        bool isConnected = false;
    };

    /// Depth first, so that a component is connected after those through which it reaches the group.
    void ExamineFrom(const YlmRef<KZxNode>& equation) {
        // The stack holds indexes, not references: Open appends to m_examinations, which can move
        // its elements.
        std::vector<std::size_t> stack{Open(equation)};
        while (!stack.empty()) {
            Examination& current = m_examinations[stack.back()];
            if (current.nextReader == current.readers.size()) {
                if (current.isConnected)
                    Connect(current);
                stack.pop_back();
                continue;
            }
            const YlmRef<KZxNode> reader = current.readers[current.nextReader];
            const bool isInGroup = m_group.contains(reader);
            if (!isInGroup && IsEquation(reader) && !m_examined.contains(reader)) {
                // nextReader stays put, so the same reader is looked at again once its own
                // examination is done; by then m_examined holds it and its result counts.
                // `current` may dangle after Open, so the loop goes round to fetch it anew.
                stack.push_back(Open(reader));
                continue;
            }
            current.isConnected |= isInGroup || (IsEquation(reader) && m_connectedHere.contains(reader));
            ++current.nextReader;
        }
    }

    /// An equation that was still being examined counted as unconnected for those that it reads.
    void ConnectThroughLoops() {
        // Leads from a reader to the unconnected examinations that it would connect. Say equations
        // P and Q read each other's results and the group reads P. The search from P opens Q,
        // which finds P unfinished and stays unconnected. P is then connected through the group,
        // and the last loop here reaches Q through P.
        HqxHashedMultiMap<YlmRef<KZxNode>, std::size_t> waitingFor;
        // Counts down to 0 without an unsigned wrap: three examinations give 2, 1, 0.
        for (std::size_t i = m_examinations.size(); i-- > 0;) {
            if (m_examinations[i].isConnected)
                continue;
            for (const YlmRef<KZxNode>& reader : m_examinations[i].readers)
                waitingFor.insert({reader, i});
        }
        // Connect adds to m_connectedHere while this runs, so the size is read on each pass and
        // newly connected equations pass the connection on in turn.
        for (std::size_t position = 0; position < m_connectedHere.size(); ++position) {
            for (const std::size_t waiting : waitingFor.ValuesOf(m_connectedHere[position])) {
                if (!m_examinations[waiting].isConnected)
                    Connect(m_examinations[waiting]);
            }
        }
    }

    // Marks the equation before anything else, so that a loop leading back to it does not open it
    // again. The returned index stays valid because examinations are only ever appended.
    std::size_t Open(const YlmRef<KZxNode>& equation) {
        m_examined.insert(equation);
        Examination& examination = m_examinations.emplace_back();
        examination.component = ComponentOf(equation);
        for (const YlmRef<KZxNode>& member : examination.component) {
            for (const KZxDependency& result : DependentsOf(*AsUndirected(member))) {
                for (const YlmRef<KZxNode>& reader : m_successors.ValuesOf(result.GetNode())) {
                    if (AsUndirected(reader))
                        examination.readers.push_back(reader);
                }
            }
        }
        return m_examinations.size() - 1;
    }

    // Alternates between equations and the states they determine until nothing new turns up. If P
    // and Q both determine one state, starting at P finds the state and, through it, Q.
    KZxNodeSet ComponentOf(const YlmRef<KZxNode>& equation) {
        KZxNodeSet component;
        KZxNodeSet frontier{equation};
        for (std::size_t position = 0; position < frontier.size(); ++position) {
            const YlmRef<KZxNode> node = frontier[position];
            if (const KZxUndirectedConstraint* constraint = AsUndirected(node)) {
                component.insert(node);
                m_inSomeComponent.insert(node);
                for (const KZxDependency& dependent : DependentsOf(*constraint))
                    frontier.insert(dependent.GetNode());
            } else if (Ylm::Cast<KZxState>(node)) {
                for (const YlmRef<KZxNode>& writer : m_predecessors.ValuesOf(node)) {
                    if (IsEquation(writer) && !m_inSomeComponent.contains(writer))
                        frontier.insert(writer);
                }
            }
        }
        return component;
    }

    void Connect(Examination& examination) {
        examination.isConnected = true;
        InsertAll(m_connectedHere, examination.component);
    }

    const KZxDependencyMap& m_predecessors;
    const KZxDependencyMap& m_successors;
    const KZxNodeSet& m_group;
    KZxNodeSet& m_connected;
    std::vector<Examination> m_examinations;
    KZxNodeSet m_examined;
    KZxNodeSet m_inSomeComponent;
    KZxNodeSet m_connectedHere;
};

} // namespace

KZxNodeSet FormSolverGroup(const YlmRef<KZxUndirectedConstraint>& start, const KZxDependencyMap& predecessors,
                           const KZxDependencyMap& successors) {
    const YlmRef<KZxFragment> fragment = start->GetFragment();
    KZxNodeSet group{start};
    KZxNodeSet equations;
    for (std::size_t position = 0; position < group.size(); ++position) {
        // Held by value, because the inserts below add to the set that it came from.
        const YlmRef<KZxNode> member = group[position];
        if (const KZxUndirectedConstraint* constraint = AsUndirected(member)) {
            for (const KZxDependency& dependent : DependentsOf(*constraint)) {
                if (LiesIn(dependent.GetNode(), fragment))
                    group.insert(dependent.GetNode());
            }
        } else if (Ylm::Cast<KZxState>(member)) {
            for (const YlmRef<KZxNode>& writer : predecessors.ValuesOf(member)) {
                if (AsUndirected(writer) && LiesIn(writer, fragment))
                    group.insert(writer);
            }
            // A reader is set aside rather than added: reading a group state makes it depend on
            // the group, but does not yet make the group depend on it.
            for (const YlmRef<KZxNode>& reader : successors.ValuesOf(member)) {
                if (IsEquation(reader) && LiesIn(reader, fragment))
                    equations.insert(reader);
            }
        }
    }

    // Kept apart, so that the group with which the test compares readers stays as it was until the
    // test is over.
    KZxNodeSet connected;
    ConnectionTest(predecessors, successors, group, connected).Run(equations);
    InsertAll(group, connected);
    return group;
}

bool KZxFragment::CollectConnectedEquations(KZxNodeSet& equations, KZxNodeSet& group, KZxNodeSet& connected) {
    return ConnectionTest(OrEmpty(GetPredecessorMap()), OrEmpty(GetSuccessorMap()), group, connected).Run(equations);
}
