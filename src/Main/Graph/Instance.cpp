#include <vexadil/graph/Instance.h>

#include <Main/Startup/ClassDefinition.h>
#include <vexadil/compute/ComputeContext.h>
#include <vexadil/graph/Fragment.h>
#include <vexadil/templates/ComplexTemplate.h>

#include <Hqx/ScopedValue.h>
#include <Qix/GetPrivateFragment.h>
#include <Ylm/Segment.h>

#include <algorithm>

KZX_DEFINE_CLASS(KZxInstance, "90874D82-D1F8-11D0-BCCA-080009DC6306", 1, kYlmConcreteClass);

namespace {

/// Counts instance computes down to the one that is to fail; 0 when none is.
std::uint32_t computesUntilFailure = 0;

} // namespace

void VexadilTest::FailCompute(std::uint32_t count) {
    computesUntilFailure = std::max(count, 1u);
}

KZxInstance::KZxInstance(YlmRef<KZxFragment> fragment, YlmRef<KZxTemplate> source) : KZxDirectedConstraint(fragment) {
    YlmTemplateRefHelper::_Assign(m_template, source, FragmentContainer());
    m_states.resize(Arguments().size());
}

const KZxTemplateArgs& KZxInstance::Arguments() const {
    static const KZxTemplateArgs none;
    return m_template.HasTarget() ? m_template->GetArgs() : none;
}

void KZxInstance::RerouteTemplate(YlmRef<KZxTemplate> replacement, bool markEdited) {
    const bool hadTemplate = m_template.HasTarget();
    YlmTemplateRefHelper::_Assign(m_template, replacement, FragmentContainer());
    if (hadTemplate && m_template.HasTarget())
        m_states.resize(Arguments().size());
    ReportDependencyChange();
    if (markEdited)
        MarkEdited(true);
}

void KZxInstance::ReleaseTemplate() {
    YlmTemplateRefHelper::_Release(m_template);
}

void KZxInstance::NullTemplateReference() {
    YlmTemplateRefHelper::_NullReference(m_template);
}

bool KZxInstance::ProvideSlot(std::uint32_t index) {
    if (index >= Arguments().size())
        return false;
    m_states.resize(std::max(m_states.size(), Arguments().size()));
    return true;
}

void KZxInstance::SetState(std::uint32_t index, YlmRef<KZxState> state) {
    if (!ProvideSlot(index))
        return;
    m_states[index] = std::move(state);
    ReportDependencyChange();
}

void KZxInstance::SetNullState(std::uint32_t index) {
    if (ProvideSlot(index) && m_states[index].IsNotNull())
        SetState(index, nullptr);
}

YlmRef<KZxState> KZxInstance::SetDefaultState(std::uint32_t index) {
    const KZxTemplateArg* argument = index < Arguments().size() ? Arguments()[index].GetTarget() : nullptr;
    if (!argument || !argument->HasDefault())
        return nullptr;
    YlmRef<KZxState> state = argument->MakeDefault(GetFragment());
    SetState(index, state);
    return state;
}

bool KZxInstance::ReplaceInputState(YlmRef<KZxState> old, YlmRef<KZxState> replacement) {
    const auto slot = std::ranges::find(m_states, old);
    if (slot == m_states.end())
        return false;
    *slot = std::move(replacement);
    ReportDependencyChange();
    return true;
}

void KZxInstance::PreDeleteNotify(const KZxNodeSet& deleted) {
    if (deleted.contains(this))
        return;
    for (YlmRef<KZxState>& state : m_states) {
        if (state.IsTargetDeleted() || deleted.contains(state))
            state = nullptr;
    }
}

const std::wstring& KZxInstance::GetTypeName() {
    return m_template.HasTarget() ? m_template->GetName() : KZxDirectedConstraint::GetTypeName();
}

void KZxInstance::GetDependencies(KZxDependencies* dependencies) const {
    KZxDirectedConstraint::GetDependencies(dependencies);
    AppendBoundStates(false, dependencies);
}

void KZxInstance::GetDependents(KZxDependencies* dependents) const {
    AppendBoundStates(true, dependents);
}

void KZxInstance::AppendBoundStates(bool outputs, KZxDependencies* list) const {
    const KZxTemplateArgs& arguments = Arguments();
    for (std::size_t i = 0; i < std::min(arguments.size(), m_states.size()); ++i) {
        const bool isBound = m_states[i].HasTarget() && !m_states[i]->IsNull();
        if (isBound && arguments[i].HasTarget() && arguments[i]->IsOutput() == outputs)
            list->emplace_back(m_states[i]);
    }
}

void KZxInstance::AddComputeContextAttribute(KZxComputeContext* context) {
    KZxDirectedConstraint::AddComputeContextAttribute(context);
    if (!context->GetAttribute<KZxComputeContextThisPtrAttribute>())
        context->AddAttribute(new KZxComputeContextThisPtrAttribute(nullptr));
}

HqxResult KZxInstance::Compute(KZxComputeContext* context) {
    if (computesUntilFailure != 0 && --computesUntilFailure == 0)
        return HqxError(kKZxInjectedFailure, "Main\\Instance", 238);
    if (!m_template.HasTarget())
        return {};
    auto* thisPointer = context->GetAttribute<KZxComputeContextThisPtrAttribute>();
    if (!thisPointer)
        return ComputeTemplate(context);
    const HqxScopeExit restore([context, outer = thisPointer->GetThisPtr()] {
        // The template's function may have deleted or replaced the attribute.
        if (auto* current = context->GetAttribute<KZxComputeContextThisPtrAttribute>())
            current->SetThisPtr(outer);
    });
    thisPointer->SetThisPtr(this);
    return ComputeTemplate(context);
}

HqxResult KZxInstance::ComputeTemplate(KZxComputeContext* context) {
    const KZxTemplateArgs& arguments = Arguments();
    KZxStates actuals = m_states;
    actuals.resize(arguments.size());
    std::vector<YlmOwned<KZxState>> standIns;
    for (std::size_t i = 0; i < actuals.size(); ++i) {
        if (!actuals[i].HasTarget() && arguments[i].HasTarget()) {
            actuals[i] = arguments[i]->MakeNull(Ylm::TransientSegment(1));
            standIns.emplace_back(actuals[i].GetTarget());
        }
    }
    return m_template->Compute(context, actuals);
}

void KZxInstance::Dump_Attributes(YlmDumpAttrs& attributes) {
    KZxDirectedConstraint::Dump_Attributes(attributes);
    if (m_template.HasTarget()) {
        attributes.AddAttr(L"TempName", m_template->GetName());
        attributes.AddAttr(L"TempGUID", m_template->GetGuid());
    }
}

void KZxInstance::Dump_Children(ChildrenType type, std::wstring& label, std::vector<IDumpObj*>& children) {
    KZxDirectedConstraint::Dump_Children(type, label, children);
    if (type != kDefaultChildren)
        return;
    if (m_template.HasTarget())
        children.push_back(m_template.GetTarget());

    auto* states = new YlmTempDumpObj(L"[States]");
    children.push_back(states);
    for (const YlmRef<KZxState>& state : m_states)
        states->AddChild(state.GetTarget());

    auto* host = Ylm::FindInterface<QixGetPrivateFragment>(Ylm::InterfaceSet(this));
    if (KZxFragment* fragment = host ? host->GetPrivateFragment(this).GetTarget() : nullptr) {
        auto* folder = new YlmTempDumpObj(L"[Private-Fragment]");
        children.push_back(folder);
        folder->AddChild(fragment);
    }
}
