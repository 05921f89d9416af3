/*
 * Describes one argument of a template: the type of its value, its kind, the formal state that
 * carries the value inside the template, and an optional default. The default doubles as the
 * pattern from which MakeDefault creates new states. KZxTemplateArgInfo adds a name and a
 * description, and can put off loading the name until it is asked for.
 */
#include <vexadil/templates/TemplateArg.h>

#include <Main/Startup/ClassDefinition.h>
#include <vexadil/graph/State.h>

KZX_DEFINE_CLASS(KZxTemplateArg, "90874D75-D1F8-11D0-BCCA-080009DC6306", 2, kYlmConcreteClass);
KZX_DEFINE_CLASS(KZxTemplateArgInfo, "A2C5E86E-6A85-11D1-B041-080009DC2405", 0, kYlmConcreteClass);
KZX_DEFINE_CLASS(KZxTemplateArgPreviewHint, "506D5682-6FF4-11D1-B10E-080009DCDDD2", 0, kYlmAbstractClass);

KZxTemplateArg::KZxTemplateArg(YlmMetaType* type, Vexadil::EArgKind kind, YlmRef<KZxState> formal,
                               YlmRef<KZxState> defaultState)
    : m_type(type), m_default(std::move(defaultState)), m_formal(std::move(formal)) {
    // Any other kind leaves both flags off.
    SwitchFlag(kReturned, kind == Vexadil::kReturnedArg);
    SwitchFlag(kOutput, kind == Vexadil::kOutputArg);
}

// Deletes the default only when this argument owns it; the formal is not deleted here.
KZxTemplateArg::~KZxTemplateArg() {
    if (m_defaultOwnership.IsOwner())
        Ylm::Delete(m_default);
}

// A formal that still exists is not replaced; the call is then ignored.
void KZxTemplateArg::SetFormal(YlmRef<KZxState> formal) {
    if (!m_formal.HasTarget())
        m_formal = std::move(formal);
}

YlmRef<KZxState> KZxTemplateArg::MakeDefault(YlmRef<KZxFragment> fragment) const {
    YlmRef<KZxState> state = HasDefault() ? m_default->MakeDefault(std::move(fragment)) : nullptr;
    // The value is copied in a separate step after the new state has been made. Without a default
    // the result is null.
    if (state.HasTarget())
        m_default->PassValue(state, KZxState::PassCopy);
    return state;
}

YlmRef<KZxState> KZxTemplateArg::MakeNull(YlmSegment* segment) const {
    // Only KZxState and types derived from it can be made null; for others nothing is created.
    if (!YlmMeta<KZxState>::Get()->IsMetaBaseOf(m_type))
        return nullptr;
    KZxState* state = Ylm::Cast<KZxState>(m_type->New(segment));
    if (state)
        state->SetNull();
    return state;
}

KZxTemplateArgInfo::KZxTemplateArgInfo(YlmRef<KZxTemplateArg> owner, std::wstring name, std::wstring description)
    : KZxAttribute(YlmRef<KZxObject>(owner)), m_name(std::move(name)), m_description(std::move(description)) {}

KZxTemplateArgInfo::KZxTemplateArgInfo(YlmRef<KZxTemplateArg> owner, const HqxStringResource& name,
                                       std::wstring description)
    : KZxAttribute(YlmRef<KZxObject>(owner)), m_description(std::move(description)), m_messageId(name.id),
      m_isNamePending(true) {}

const std::wstring& KZxTemplateArgInfo::GetName() const {
    // The exchange clears the flag as it tests it, so the message is loaded on the first call
    // only.
    if (std::exchange(m_isNamePending, false))
        m_name = HqxResult::GetStringFromId(m_messageId);
    return m_name;
}
