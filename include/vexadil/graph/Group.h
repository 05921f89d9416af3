/*
 * A constraint with no outputs and no work of its own: derived classes supply the members, and the
 * base stores none.
 */
#pragma once

#include <vexadil/graph/Constraint.h>

/// Depends on its members, and so comes after all of them.
class VEXADIL_API KZxGroup : public KZxDirectedConstraint {
    YLM_DECLARE_CLASS(KZxGroup, KZxDirectedConstraint)

    KZxGroup() = default;
    explicit KZxGroup(const YlmRef<KZxFragment>& fragment) : KZxDirectedConstraint(fragment) {}
    explicit KZxGroup(const YlmStream* stream) : KZxDirectedConstraint(stream) {}

    void GetDependencies(KZxDependencies* dependencies) const override;
    void GetDependents(KZxDependencies* /*dependents*/) const override {}
    // Succeeds without touching the context, so a derived group overrides this only if it has work
    // to do.
    HqxResult Compute(KZxComputeContext* /*context*/) override { return {}; }

    virtual void GetMembers(KZxNodes& members) const = 0;

    void LoadMigrate(YlmStream& stream);
};
