#pragma once

// The engine's process-wide state. Each is reached through `KZxProcessWide`.

#include <vexadil/graph/Solver.h>

#include <vector>

class KZxComputeObserver;

struct KZxComputeObservers {
    std::vector<KZxComputeObserver*> list; ///< In order of construction.
};

/// What the open `BlockRecursiveSolverNegotiation` scopes have noted.
struct KZxNegotiationNotes {
    KZxUndirectedConstraintSet m_setConstraintsForSolverNegotiation;
    YlmRef<KZxUndirectedConstraint> m_rLinearDimension;
};

/// The open incremental-update scopes and the changes that await a map update, of all roots.
struct KZxMapUpdateQueues {
    struct Scope {
        YlmRef<KZxFragment> root;
        std::int32_t depth = 1;
    };
    struct Change {
        YlmRef<KZxFragment> root;
        YlmRef<KZxNode> node; ///< May be null.
    };

    std::vector<Scope> scopes;
    std::vector<Change> added;
    std::vector<Change> appended;
    std::vector<Change> changed;
};
