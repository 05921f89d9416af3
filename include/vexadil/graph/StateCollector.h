#pragma once

#include <vexadil/graph/Constraint.h>
#include <vexadil/graph/State.h>

/// Refills a state set from a list of states whenever it computes.
class VEXADIL_API KZxStateCollector : public KZxDirectedConstraint {
    YLM_DECLARE_CLASS(KZxStateCollector, KZxDirectedConstraint)

    KZxStateCollector() = default;
    KZxStateCollector(YlmRef<KZxStateSet> set, const YlmRef<KZxFragment>& fragment);
    explicit KZxStateCollector(const YlmStream* stream) : KZxDirectedConstraint(stream) {}

    const KZxStates& States() const { return m_states; }
    YlmRef<KZxStateSet> StateSet() const { return m_set; }

    /// Lists the state, even a second time, and tells the fragment.
    void Add(YlmRef<KZxState> state);
    /// Removes the state's first entry, marks the collector edited and tells the fragment.
    void Remove(YlmRef<KZxState> state);
    /// Tells nobody.
    void RemoveAll() { m_states.clear(); }

    void GetDependencies(KZxDependencies* dependencies) const override;
    void GetDependents(KZxDependencies* dependents) const override;
    /// Comatose when there are no states or all those of one class are lost; else sick when any is unhealthy.
    std::uint32_t GetInputHealthStatus() const override;
    HqxResult Compute(KZxComputeContext* context) override;
    /// Takes the doomed states out of the list and of the set, without leaving the collector edited.
    void PreDeleteNotify(const KZxNodeSet& deleted) override;
    /// Drops the entries without a target.
    void BodyCleanup() override;

    void Dump_Children(ChildrenType type, std::wstring& label, std::vector<IDumpObj*>& children) override;

    /// The migration queue of old collectors, for a migrator of the host.
    static constexpr std::uint32_t kMigrationQueue = 0;

    void Save(YlmStream& stream) const;
    void Load(YlmStream& stream);
    void LoadMigrate(YlmStream& stream);
    void FixPtrs(YlmMetaContext& context);
    void FixPtrsMigrate(YlmMetaContext& context);
    HqxResult Clone(KZxStateCollector* target, YlmCloneCommander* commander) const;
    HqxResult PostClone(KZxStateCollector* source, YlmCloneCommander* commander);

private:
    void RefillSet();

    KZxStates m_states;
    YlmRef<KZxStateSet> m_set;
};
