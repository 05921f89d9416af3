#pragma once

// The analysis of units that a parse runs, told what the evaluation before it left behind.

#include <vexadil/expr/ExprTree.h>

/// As `KZxExprTree::PostParseAnalysis`. With `unitsAreEvaluated`, the whole tree's unit was just evaluated without a
/// failure, so operators that the evaluation reached hold what evaluating them again would give.
KZxUnit::PostParseStatus PostParseAnalysis(KZxExprTree& tree, const KZxPostParseCtx& context, bool unitsAreEvaluated);

/// Whether the node's parameters, units and linearity are those that its operands make, or its own as a number's or a
/// variable's: true for every class of the library, false for a host's subclass, which may answer otherwise.
bool WalksLikeItsKind(const KZxExprTree& node);
