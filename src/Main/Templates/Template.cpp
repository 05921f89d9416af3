/*
 * Holds what templates have in common: identity, associations with other templates, and the
 * passing of values between a caller's actuals and the template's formals. The two are paired by
 * position. KZxComplexTemplate::Compute calls BindIn, computes, calls BindOut on success and ends
 * with ClearFormalValues, because one set of formals serves every caller. A primitive template
 * binds nothing and hands the actuals straight to its function.
 */
#include <vexadil/templates/Template.h>

#include <Main/Startup/ClassDefinition.h>
#include <Main/Templates/AssociationAttribute.h>
#include <vexadil/values/Variable.h>

#include <Ylm/Segment.h>

#include <algorithm>

KZX_DEFINE_CLASS(KZxTemplate, "90874D78-D1F8-11D0-BCCA-080009DC6306", 2, kYlmAbstractClass);
KZX_DEFINE_CLASS(KZxPrimitiveTemplate, "90874D79-D1F8-11D0-BCCA-080009DC6306", 0, kYlmConcreteClass);
KZX_DEFINE_CLASS(KZxTemplateAssociationAttribute, "2AFDC51C-BE9B-11D1-B047-080009DC2405", 0, kYlmConcreteClass);

namespace {

/// Calls `bind(argument, formal, actual)` for each position at which all three exist.
template <class Bind>
void ForEachBinding(const KZxTemplateArgs& arguments, const KZxStates& actuals, Bind bind) {
    // The shorter list sets the end: with three arguments and two actuals only positions 0 and 1
    // are bound, and the third formal keeps its value.
    for (std::size_t i = 0; i < std::min(arguments.size(), actuals.size()); ++i) {
        if (arguments[i].HasTarget() && arguments[i]->GetFormal().HasTarget() && actuals[i].HasTarget())
            bind(*arguments[i], *arguments[i]->GetFormal(), *actuals[i]);
    }
}

} // namespace

KZxTemplate::KZxTemplate(const HqxGUID& guid, const std::wstring& name, std::uint32_t kind)
    : m_guid(guid), m_name(name) {
    // The kind is a set of flag bits, which is why KZxPrimitiveTemplate can add kOpaque to it.
    SetFlag(kind);
}

KZxTemplate::KZxTemplate(const HqxGUID& guid, std::uint32_t nameMessageId, std::uint32_t kind)
    : KZxTemplate(guid, Hqx::LoadHqxMessage(nameMessageId), kind) {}

// Renaming a builtin template is silently ignored.
void KZxTemplate::SetName(const std::wstring& name) {
    if (!IsBuiltin())
        m_name = name;
}

KZxBrowserRep KZxTemplate::GetBrowserRep(YlmRef<KZxInstance>) {
    return {m_guid, m_name};
}

// Returns false and adds nothing if this GUID is already associated under the same type. The same
// GUID under another type is a separate association.
bool KZxTemplate::AssociateWith(HqxGUID other, std::uint32_t type) {
    if (IsAssociatedWith(other, type))
        return false;
    // The reference is not kept, since the attribute is found again through its owner by the
    // iterator in GetAssociatedTemplates.
    Ylm::New<KZxTemplateAssociationAttribute>(Ylm::SegmentOf(this), this, other, type);
    return true;
}

bool KZxTemplate::IsAssociatedWith(HqxGUID other, std::uint32_t type) const {
    std::vector<HqxGUID> others;
    GetAssociatedTemplates(type, others);
    return std::ranges::find(others, other) != others.end();
}

// Appends without clearing, so one vector can gather the results for several types.
void KZxTemplate::GetAssociatedTemplates(std::uint32_t type, std::vector<HqxGUID>& others) const {
    for (KZxAttributeIterator<KZxTemplateAssociationAttribute> associations(this); associations.Next();) {
        if (associations.Current()->GetType() == type)
            others.push_back(associations.Current()->GetGuid());
    }
}

// An input whose actual is missing is skipped. It computes with what ClearFormalValues left there,
// such as its default.
void KZxTemplate::BindIn(const KZxStates& actuals) {
    ForEachBinding(m_args, actuals, [](const KZxTemplateArg& argument, KZxState& formal, KZxState& actual) {
        if (argument.IsInput()) {
            actual.PassValue(&formal, KZxState::PassIn);
            formal.MarkEdited(true);
        }
    });
}

// Here the values flow from formal to actual. KZxComplexTemplate skips this call after a failed
// compute, so the caller's states don't receive half-finished results.
void KZxTemplate::BindOut(const KZxStates& actuals) {
    ForEachBinding(m_args, actuals, [](const KZxTemplateArg& argument, KZxState& formal, KZxState& actual) {
        if (argument.IsOutput() || argument.IsReturned())
            formal.PassValue(&actual, KZxState::PassOut);
    });
}

void KZxTemplate::ClearFormalValues() {
    for (const YlmRef<KZxTemplateArg>& argument : m_args) {
        // Formals of arguments that are not inputs are left alone.
        KZxState* formal = argument.HasTarget() && argument->IsInput() ? argument->GetFormal().GetTarget() : nullptr;
        if (!formal)
            continue;
        // Only a variable with a default gets it back; any other input formal is emptied and loses
        // its flags too.
        if (Ylm::Cast<KZxVariable>(formal) && argument->HasDefault()) {
            argument->GetDefault()->PassValue(formal, KZxState::PassCopy);
        } else {
            formal->Clear();
            formal->ClearFlags();
        }
    }
}

void KZxTemplate::Dump_Attributes(YlmDumpAttrs& attributes) {
    KZxObject::Dump_Attributes(attributes);
    attributes.AddAttr(L"TempName", m_name);
    attributes.AddAttr(L"TempGUID", m_guid);
}

KZxPrimitiveTemplate::KZxPrimitiveTemplate(ComputeFunction compute, const HqxGUID& guid, const std::wstring& name,
                                           std::uint32_t kind, BrowserRepFunction browserRep)
    : KZxTemplate(guid, name, kind | kOpaque), m_compute(compute), m_browserRep(browserRep) {}

KZxPrimitiveTemplate::KZxPrimitiveTemplate(ComputeFunction compute, const HqxGUID& guid, std::uint32_t nameMessageId,
                                           std::uint32_t kind, BrowserRepFunction browserRep)
    : KZxPrimitiveTemplate(compute, guid, Hqx::LoadHqxMessage(nameMessageId), kind, browserRep) {}

HqxResult KZxPrimitiveTemplate::Compute(KZxComputeContext* context, const KZxStates& actuals) {
    // A template without a function reports kKZxNothingToCompute rather than success.
    return m_compute ? m_compute(context, actuals) : HqxResultCode(kKZxNothingToCompute);
}

KZxBrowserRep KZxPrimitiveTemplate::GetBrowserRep(YlmRef<KZxInstance> instance) {
    return m_browserRep ? m_browserRep(instance) : KZxTemplate::GetBrowserRep(instance);
}
