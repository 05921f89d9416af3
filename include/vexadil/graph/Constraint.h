#pragma once

#include <vexadil/object/Node.h>

class KZxComputeContext;
class KZxDimensionDisplay;

/// Relates states. The fragment learns its graph by asking every constraint for its dependencies and dependents, so
/// whoever changes those answers must call `KZxFragment::DependencyChange`.
class VEXADIL_API KZxConstraint : public KZxNode {
    YLM_DECLARE_CLASS(KZxConstraint, KZxNode)

    static constexpr std::uint32_t kRedundant = 0x10000;
    static constexpr std::uint32_t kSinker = 0x20000;
    static constexpr std::uint32_t kSinkerComputedIfEdited = 0x40000;
    static constexpr std::uint32_t kComputePending = 0x80000;
    static_assert((kEdited | kBehind | kComputePending) == kWatchedFlags);

    static constexpr std::int32_t kNoBirthday = -1;

    KZxConstraint() = default;
    explicit KZxConstraint(const YlmRef<KZxFragment>& fragment) : KZxNode(fragment) {}
    explicit KZxConstraint(const YlmStream* stream) : KZxNode(stream) {}

    /// Its meaning is the host's.
    std::int32_t GetBirthday() const { return m_birthday; }
    void SetBirthday(std::int32_t birthday) { m_birthday = birthday; }
    void SetRedundent() { SetFlag(kRedundant); }
    bool IsRedundent() const { return IsFlagOn(kRedundant); }
    bool IsConstraint() const override { return true; }

    /// Appends the nodes that the constraint reads.
    virtual void GetDependencies(KZxDependencies* dependencies) const = 0;
    /// Appends the nodes that it writes, or that must come after it.
    virtual void GetDependents(KZxDependencies* dependents) const = 0;
    void GetFilteredDependencies(KZxDependencies* dependencies, KZxEdgeFilter filter) const;
    virtual bool IsDependencyUnresolved() const { return false; }
    /// False when nothing was replaced.
    virtual bool ReplaceInputState(YlmRef<KZxState> /*old*/, YlmRef<KZxState> /*replacement*/) { return false; }

    /// See `KZxNodeUtil::GetDependencyFlags`.
    virtual std::uint32_t GetDependencyFlags(std::uint32_t mask) const;
    virtual void SetDependentFlags(std::uint32_t flags);

    /// The worst health among the dependencies. A missing one counts as comatose.
    virtual std::uint32_t GetInputHealthStatus() const;
    /// The health of the inputs, not the constraint's own.
    virtual std::uint32_t GetHealthFlags() const;
    /// Never heals, and takes dead for comatose.
    virtual void SetHealthFlags(std::uint32_t health);
    virtual void PropagateHealthToSelf();
    /// Becomes indirectly suppressed when the inputs are comatose and one of the comatose ones is suppressed.
    virtual void PropagateSuppressionToSelf();
    /// A healthy or a dead constraint passes nothing on.
    virtual void PropagateHealthAndSuppressionToDependents();
    virtual bool TransferHealthToDependents() { return true; }
    virtual bool ComputeWhenDirectlySuppressed() { return false; }
    virtual bool ComputeWhenInDirectlySuppressed() { return false; }
    virtual void SetDirectlySuppressedIfConditionallySuppressed() {}

    virtual YlmRef<KZxDimensionDisplay> GetDimensionDisplayInfo() { return {}; }

    void Accept(KZxNodeVisitorVexadil* visitor) override;
    void Dump_Attributes(YlmDumpAttrs& attributes) override;

    void Save(YlmStream& stream) const;
    void Load(YlmStream& stream);
    void LoadMigrate(YlmStream& stream);
    HqxResult Clone(KZxConstraint* target, YlmCloneCommander* commander) const;

private:
    std::int32_t m_birthday = kNoBirthday;
};

/// Computes its output states from its input states.
class VEXADIL_API KZxDirectedConstraint : public KZxConstraint {
    YLM_DECLARE_CLASS(KZxDirectedConstraint, KZxConstraint)

    KZxDirectedConstraint() = default;
    explicit KZxDirectedConstraint(const YlmRef<KZxFragment>& fragment) : KZxConstraint(fragment) {}
    explicit KZxDirectedConstraint(const YlmStream* stream) : KZxConstraint(stream) {}

    /// A failure does not stop the fragment's compute: it shows in this node's health.
    virtual HqxResult Compute(KZxComputeContext* context) = 0;
    /// Gives the context what this node's compute needs, unless it has that already.
    virtual void AddComputeContextAttribute(KZxComputeContext* context);

    bool IsComputePending() const override { return IsFlagOn(kComputePending); }
    void MarkComputePending() override { SetFlag(kComputePending); }
    void UnmarkComputePending() { UnsetFlag(kComputePending); }

    /// A sinker depends on its fragment's stop node. Only `UnsetSinkerFlag` takes back `computeOnlyIfEdited`.
    virtual void SetSinkerFlag(bool computeOnlyIfEdited);
    virtual void UnsetSinkerFlag() { UnsetFlag(kSinker | kSinkerComputedIfEdited); }
    virtual bool IsSinker() const { return IsFlagOn(kSinker); }
    virtual bool IsComputeOnlyIfEditedSinker() const { return IsFlagOn(kSinkerComputedIfEdited) && IsSinker(); }
    /// Appends the stop node for a sinker, else nothing. A class whose objects may sink calls it from its override.
    void GetDependencies(KZxDependencies* dependencies) const override;

    /// With a purge set: whether every output that is in neither set is itself purgeable.
    bool IsPurgeable(const KZxNodeSet& deleted, KZxNodeSet* purged) const override;

    // Only the host asks these.
    virtual bool ComputeASAP() const { return false; }
    virtual bool IsUserInterruptible() const { return false; }
    virtual bool IsaDerivedPart() const { return false; }
    virtual bool ModifiesBRep() const { return false; }
    virtual bool SupportMultiStage() const { return false; }

    void Accept(KZxNodeVisitorVexadil* visitor) override;
    void Dump_Attributes(YlmDumpAttrs& attributes) override;

    void LoadMigrate(YlmStream& stream);
    HqxResult PostRestoreMigrate(YlmMetaContext& context);
};

/// Puts one node before another and computes nothing. It only ever comes from a stored document.
class VEXADIL_API KZxChronoConstraint : public KZxDirectedConstraint {
    YLM_DECLARE_CLASS(KZxChronoConstraint, KZxDirectedConstraint)

    explicit KZxChronoConstraint(const YlmStream* stream) : KZxDirectedConstraint(stream) {}

    void GetDependencies(KZxDependencies* dependencies) const override { dependencies->emplace_back(m_dependency); }
    void GetDependents(KZxDependencies* dependents) const override { dependents->emplace_back(m_dependent); }
    HqxResult Compute(KZxComputeContext* /*context*/) override { return {}; }

    void Save(YlmStream& stream) const;
    void Load(YlmStream& stream);
    void FixPtrs(YlmMetaContext& context);
    HqxResult Clone(KZxChronoConstraint* target, YlmCloneCommander* commander) const;

private:
    YlmRef<KZxNode> m_dependency;
    YlmRef<KZxNode> m_dependent;
};
