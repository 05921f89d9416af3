/*
 * Decides around each node's compute whether a constraint may run, and hands its health on to its
 * dependents when it ends up unhealthy or its compute fails.
 */
#include <Main/Compute/HealthManagement.h>

#include <vexadil/graph/Constraint.h>

namespace {

HqxResult HoldBackComatose(KZxConstraint& constraint) {
    constraint.SetComatose();
    return HqxResultCode(kKZxHoldNodeBack);
}

void PassHealthOn(KZxConstraint& constraint) {
    constraint.TransferHealthToDependents();
    constraint.PropagateHealthAndSuppressionToDependents();
}

} // namespace

HqxResult KZxComputeStateHealthMgmtAttribute::PreNodeCompute(YlmRef<KZxNode> node) {
    KZxConstraint* constraint = Ylm::Cast<KZxConstraint>(node);
    if (!constraint)
        return {};
    // Direct suppression is tested first, so a constraint suppressed both ways follows the direct
    // rule alone.
    if (constraint->IsDirectlySuppressed())
        return constraint->ComputeWhenDirectlySuppressed() ? HqxResult() : HoldBackComatose(*constraint);
    if (constraint->IsIndirectlySuppressed()) {
        // When the transfer returns false, the node is let through at once, without the tests for
        // comatose or unresolved dependencies.
        if (!constraint->TransferHealthToDependents())
            return {};
        if (!constraint->ComputeWhenInDirectlySuppressed())
            return HoldBackComatose(*constraint);
    }
    return constraint->IsDependencyUnresolved() ? HqxResultCode(kKZxHoldNodeBack) : HqxResult();
}

HqxResult KZxComputeStateHealthMgmtAttribute::PostNodeCompute(YlmRef<KZxNode> node) {
    if (node.HasTarget() && !node->IsHealthy()) {
        if (KZxConstraint* constraint = Ylm::Cast<KZxConstraint>(node))
            PassHealthOn(*constraint);
    }
    return {};
}

// A user interrupt hands no health on, but the result is the same for every failure and every kind
// of node.
HqxResult KZxComputeStateHealthMgmtAttribute::PostNodeComputeFailed(YlmRef<KZxNode> node, HqxResult failure) {
    KZxConstraint* constraint = Ylm::Cast<KZxConstraint>(node);
    if (constraint && !failure.IsUserInterrupt())
        PassHealthOn(*constraint);
    return HqxResultCode(kKZxFailureHandled);
}
