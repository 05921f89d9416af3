#pragma once

#include <vexadil/graph/Solver.h>

/// The undirected constraints that must be solved together with `start`, and the states that they determine, in the
/// order in which they were found.
KZxNodeSet FormSolverGroup(const YlmRef<KZxUndirectedConstraint>& start, const KZxDependencyMap& predecessors,
                           const KZxDependencyMap& successors);
