#pragma once

#include <vexadil/graph/Constraint.h>

/// The "End of Part" marker. It depends on all that the browser lists above it, and all below depends on it, so a
/// compute up to it leaves the rest alone. Whoever moves it in the browser reports a `DependencyChange` for it.
class VEXADIL_API KZxStopNode : public KZxDirectedConstraint {
    YLM_DECLARE_CLASS(KZxStopNode, KZxDirectedConstraint)

    static constexpr std::uint32_t kObjectType = 0x5014600;
    /// The host sets this flag and `Compute` clears it.
    static constexpr std::uint32_t kClearedByCompute = 0x100000;

    KZxStopNode() = default;
    /// Puts the node last in the browser.
    explicit KZxStopNode(YlmRef<KZxFragment> fragment);
    explicit KZxStopNode(const YlmStream* stream) : KZxDirectedConstraint(stream) {}

    /// Puts the node last in the browser again.
    void InitializeChronoId();

    std::uint32_t GetObjectType() const override { return kObjectType; }
    bool BuildObjectNameKey(MvxObjectNameKey& key, bool withParents) override;
    bool IsStopNode() const override { return true; }
    void GetDependencies(KZxDependencies* dependencies) const override;
    void GetDependents(KZxDependencies* dependents) const override;
    /// Health neither reaches nor passes the marker.
    std::uint32_t GetInputHealthStatus() const override { return 0; }
    void PropagateHealthAndSuppressionToDependents() override {}
    HqxResult Compute(KZxComputeContext* context) override;

    void Load(YlmStream& stream);

private:
    /// Appends a top-level node and what hangs on it, in pre-order.
    void CollectBrowserTree(const YlmRef<KZxNode>& top, KZxDependencies* list) const;
    /// Appends one node with its companions, and returns the children with which the walk goes on.
    KZxNodes CollectBrowserNode(const YlmRef<KZxNode>& node, KZxDependencies* list, bool isTopLevel) const;
};
