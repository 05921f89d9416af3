#pragma once

#include <vexadil/object/Node.h>
#include <vexadil/templates/Template.h>

class OjxNameTable;

/// A template that a fragment computes. It owns that fragment, its arguments and its name table. As the fragment's
/// container it has a say in every compute, through hooks that do nothing here.
class VEXADIL_API KZxComplexTemplate : public KZxTemplate, public IFragmentObject {
    YLM_DECLARE_CLASS(KZxComplexTemplate, KZxTemplate)

    /// Without a fragment.
    KZxComplexTemplate() = default;
    /// For a null fragment a new one is made.
    KZxComplexTemplate(const HqxGUID& guid, const std::wstring& name, YlmRef<KZxFragment> fragment, std::uint32_t kind);
    KZxComplexTemplate(const HqxGUID& guid, std::uint32_t nameMessageId, YlmRef<KZxFragment> fragment,
                       std::uint32_t kind);
    explicit KZxComplexTemplate(const YlmStream* stream) : KZxTemplate(stream) {}
    KZxComplexTemplate(const KZxComplexTemplate&) = default;
    KZxComplexTemplate(KZxComplexTemplate&& other);
    KZxComplexTemplate& operator=(const KZxComplexTemplate&) = default;
    KZxComplexTemplate& operator=(KZxComplexTemplate&& other);
    ~KZxComplexTemplate() override;

    YlmRef<KZxFragment> GetFragment() const override { return m_fragment; }
    YlmRef<KZxObject> GetThisObject() const override { return this; }
    /// Hands the fragment over to the caller. It goes on naming this template as its container.
    YlmRef<KZxFragment> DisconnectFragment() { return std::exchange(m_fragment, nullptr); }

    /// Hands the argument over to the caller. Always succeeds.
    HqxResult RemoveArg(YlmRef<KZxTemplateArg> argument);
    YlmRef<OjxNameTable> GetNameTable() const { return m_nameTable; }
    /// A table that is already set stays.
    void SetNameTable(YlmRef<OjxNameTable> table);

    /// Binds the actual states in, computes the fragment up to its stop node and, unless that fails, binds them out.
    HqxResult Compute(KZxComputeContext* context, const KZxStates& actuals) override;
    virtual HqxResult Update(KZxComputeContext* context, const KZxStates& actuals) { return Compute(context, actuals); }

    /// `ComputeMinimum` offers its sorted nodes, and afterwards hands the answer to `SetBrepRolledBack`.
    virtual bool PrepareForUpdate(KZxComputeContext* /*context*/, KZxNodeSet& /*nodes*/, bool /*isFeatureManagement*/) {
        return false;
    }
    virtual void SetBrepRolledBack(KZxComputeContext* /*context*/, bool /*rolledBack*/) {}
    /// `ComputeAll` offers its sorted nodes.
    virtual void PrepareForComputeAll(KZxComputeContext* /*context*/, KZxNodeSet& /*nodes*/) {}
    /// Fills the set of each pass of those two; here with a copy of `source`. The clean-up gets both sets back.
    virtual void PrepareForMultiStageCompute(KZxComputeContext* context, const KZxNodeSet& source, KZxNodeSet& passSet,
                                             KZxNodeSet& secondSet, bool isFirstPassOfComputeAll);
    virtual void CleanUpForMultiStageCompute(KZxNodeSet& /*passSet*/, KZxNodeSet& /*secondSet*/) {}
    /// May add to the stale nodes from which `ComputeMinimum` starts.
    virtual void AddAllEditedNodesAndBelow(KZxNodeSet& /*nodes*/) {}
    /// A node of the fragment was marked edited or behind.
    virtual void OnNodeStateChange(YlmRef<KZxNode> /*node*/) {}
    virtual std::wstring GetInstanceName();
    virtual bool NeedClearComplexTemplateStateValues() const { return true; }
    virtual void RespondToComputeSetTrim(KZxNodes& /*nodes*/) {}

    void Dump_Children(ChildrenType type, std::wstring& label, std::vector<IDumpObj*>& children) override;

    void Save(YlmStream& stream) const;
    void Load(YlmStream& stream);
    void LoadMigrate(YlmStream& stream);
    void FixPtrs(YlmMetaContext& context);
    void FixPtrsMigrate(YlmMetaContext& context);
    HqxResult PostRestoreMigrate(YlmMetaContext& context);
    /// The clone has no name table.
    HqxResult Clone(KZxComplexTemplate* target, YlmCloneCommander* commander) const;

protected:
    virtual void ClearComplexTemplateStateValues();

private:
    void TakePartsOf(KZxComplexTemplate& other);

    YlmRef<KZxFragment> m_fragment;
    YlmRef<OjxNameTable> m_nameTable;
    KZxOwnership m_ownership;
};
