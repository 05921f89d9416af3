#pragma once

#include <vexadil/graph/Constraint.h>
#include <vexadil/graph/State.h>

#include <Ylm/Template.h>

class KZxTemplate;
class KZxTemplateArgs;

/// What an instance answers when `VexadilTest::FailCompute` has chosen it.
constexpr HqxResTypeBase kKZxInjectedFailure = 0xE01300CC;

/// Places a template in a fragment, with one slot for the state of each argument. An empty slot is no part of the
/// graph, and the template gets a Null state in its place. An instance whose template is gone has no arguments.
class VEXADIL_API KZxInstance : public KZxDirectedConstraint {
    YLM_DECLARE_CLASS(KZxInstance, KZxDirectedConstraint)

    KZxInstance() = default;
    explicit KZxInstance(YlmRef<KZxFragment> fragment, YlmRef<KZxTemplate> source = nullptr);
    explicit KZxInstance(const YlmStream* stream) : KZxDirectedConstraint(stream) {}

    YlmRef<KZxTemplate> GetTemplate() const { return m_template; }
    /// The slots that the new template has too keep their states.
    void RerouteTemplate(YlmRef<KZxTemplate> replacement, bool markEdited);
    /// Stops counting as a use of the template, but goes on referring to it.
    void ReleaseTemplate();
    void NullTemplateReference();

    const KZxStates& GetStates() const { return m_states; }
    /// These three ignore an index beyond the template's arguments.
    void SetState(std::uint32_t index, YlmRef<KZxState> state);
    void SetNullState(std::uint32_t index);
    /// Binds and returns a new copy of the argument's default; null when it has none.
    YlmRef<KZxState> SetDefaultState(std::uint32_t index);
    /// Does not tell the fragment.
    void ClearAllStates() { m_states.clear(); }

    const std::wstring& GetTypeName() override;
    void GetDependencies(KZxDependencies* dependencies) const override;
    void GetDependents(KZxDependencies* dependents) const override;
    /// Replaces an output as readily as an input.
    bool ReplaceInputState(YlmRef<KZxState> old, YlmRef<KZxState> replacement) override;
    bool IsDependencyUnresolved() const override { return m_template.IsTargetUnresolved(); }
    void PreDeleteNotify(const KZxNodeSet& deleted) override;
    void AddComputeContextAttribute(KZxComputeContext* context) override;
    HqxResult Compute(KZxComputeContext* context) override;
    virtual bool IsBodyModifyingFeature() const { return false; }

    void Dump_Children(ChildrenType type, std::wstring& label, std::vector<IDumpObj*>& children) override;
    void Dump_Attributes(YlmDumpAttrs& attributes) override;

    void Save(YlmStream& stream) const;
    void Load(YlmStream& stream);
    void LoadMigrate(YlmStream& stream);
    void FixPtrs(YlmMetaContext& context);
    void FixPtrsMigrate(YlmMetaContext& context);
    HqxResult Clone(KZxInstance* target, YlmCloneCommander* commander) const;
    HqxResult PostClone(KZxInstance* source, YlmCloneCommander* commander);

protected:
    /// By default a clone shares the template, and counts as a use in its own container.
    virtual HqxResult CloneMapTemplateReference(KZxInstance* target, YlmCloneCommander* commander) const;
    virtual HqxResult PostCloneMapTemplateReference(KZxInstance* source, YlmCloneCommander* commander);

private:
    const KZxTemplateArgs& Arguments() const;
    bool ProvideSlot(std::uint32_t index);
    void AppendBoundStates(bool outputs, KZxDependencies* list) const;
    HqxResult ComputeTemplate(KZxComputeContext* context);

    YlmTemplateRef m_template;
    KZxStates m_states;
};

namespace VexadilTest {

/// Makes the `count`-th instance compute from now fail, once. 0 counts as 1.
VEXADIL_API void FailCompute(std::uint32_t count);

} // namespace VexadilTest
