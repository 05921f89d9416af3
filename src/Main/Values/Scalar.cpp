#include <vexadil/values/Scalar.h>

#include <vexadil/graph/Fragment.h>
#include <vexadil/graph/ParamCacheUpdater.h>
#include <vexadil/object/Events.h>
#include <vexadil/templates/ComplexTemplate.h>

#include <Main/Startup/ClassDefinition.h>

#include <Mvx/NameKey.h>
#include <Qix/Export.h>
#include <Qix/ObjectNameKey.h>
#include <Ylm/Segment.h>

KZX_DEFINE_CLASS(KZxVariable, "90874D24-D1F8-11D0-BCCA-080009DC6306", 1, kYlmConcreteClass);
KZX_DEFINE_CLASS(KZxScalar, "90874D25-D1F8-11D0-BCCA-080009DC6306", 2, kYlmConcreteClass);
KZX_DEFINE_CLASS(KZxNoDeleteAttribute, "5A5D8DBF-9909-460A-8B64-8E06D6767380", 0, kYlmConcreteClass);
KZX_DEFINE_CLASS(KZxValueListAttribute, "CD1423D9-2210-40A9-8509-56DF525AC10A", 0, kYlmConcreteClass);

namespace {

/// Tells a parameter's name key from the keys of other objects with the same label.
constexpr std::int32_t kParameterKey = 2;
/// The reason that the export interface is given for a destroyed parameter.
constexpr std::int32_t kParameterDestroyed = 1;

bool SendsEvents(const YlmSegment* segment) {
    return segment && segment->IsEventSource() && !segment->IsEventMuted();
}

QixExport* FindExport() {
    return Ylm::FindInterface<QixExport>(Ylm::StaticInterfaceSet());
}

/// Whether there is no point in unregistering. A segment may be closing because its load was refused, and then the
/// way to the root is not to be trusted.
bool IsGoing(const KZxFragment& fragment) {
    const YlmSegment* segment = Ylm::SegmentOf(&fragment);
    return (segment && segment->IsClosing()) || fragment.GetRootFragment()->IsDestructing();
}

} // namespace

KZxVariable::KZxVariable(const YlmRef<KZxFragment>& fragment) : KZxState(fragment) {
    SetFlag(kPassable);
}

void KZxVariable::Dump_Attributes(YlmDumpAttrs& attributes) {
    KZxState::Dump_Attributes(attributes);
    DumpFlags(attributes, {{kReferenceValue, L"ReferenceValue"}, {kExportedParameter, L"ExportedParameter"}});
}

// Life

KZxScalar::KZxScalar(const YlmRef<KZxFragment>& fragment, const std::wstring& name, bool fixed, bool internal,
                     bool user)
    : KZxVariable(fragment), m_name(name) {
    if (fragment.HasTarget())
        fragment->RegisterVariable(this, m_name);
    SwitchFlag(kFixed, fixed);
    SetUserParameter(user);
    FinishConstruction(internal);
}

KZxScalar::KZxScalar(const YlmRef<KZxFragment>& fragment, bool internal) : KZxVariable(fragment) {
    if (fragment.HasTarget() && internal) {
        InitializeName(fragment->DefaultVariableName());
        fragment->RegisterVariable(this, m_name);
    } else if (fragment.HasTarget()) {
        // As `InitializeName` and `RegisterVariable` would do it. A node that the fragment refused checks no name.
        m_name = fragment->TakeDimensionName(this, GetFragment().HasTarget());
    }
    FinishConstruction(internal);
}

void KZxScalar::FinishConstruction(bool internal) {
    // Made even when nobody listens, since its end releases the edit lock.
    if (!internal && SendsEvents(Ylm::SegmentOf(this)))
        YlmNotifier::NotifyOf(KZxEntityEvent(this, KZxEntityEvent::kCreated), kYlmAfter);
    SetInternalParameter(internal);
    SetVisible();
}

KZxScalar::~KZxScalar() {
    if (QixExport* exporter = IsExportedParameter() ? FindExport() : nullptr)
        exporter->OnParameterRemoved(this, kParameterDestroyed);

    const YlmRef<KZxFragment> fragment = GetFragment();
    if (!fragment.HasTarget() || IsGoing(*fragment))
        return;
    Unregister(*fragment);
    fragment->UnRegisterDocumentVariable(YlmRef<KZxScalar>(this));
}

void KZxScalar::Initialize() {
    if (const YlmRef<KZxFragment> fragment = GetFragment(); fragment.HasTarget())
        SetName(fragment->DefaultVariableName());
}

// Names

/// Answers whether the name was registered at all. The entry of a namesake stays.
bool KZxScalar::Unregister(KZxFragment& fragment) {
    const YlmRef<KZxScalar> holder = fragment.FindVariable(m_name);
    if (holder.GetTarget() == this)
        fragment.UnRegisterVariable(m_name);
    return holder.IsNotNull();
}

void KZxScalar::Rename(KZxFragment* fragment, const std::wstring& name) {
    const bool wasRegistered = fragment && Unregister(*fragment);
    m_name = name;
    if (wasRegistered)
        fragment->RegisterVariable(this, m_name);
}

/// Nobody sees an internal parameter's name, so it makes way, unless the document knows it by a GUID.
void KZxScalar::MakeRoomForName(KZxFragment& fragment, const std::wstring& name) {
    if (const KZxComplexTemplate* container = FragmentContainer())
        if (container->IsEmbedded() && !container->IsBuiltin())
            return;
    const YlmRef<KZxScalar> holder = fragment.FindVariable(name);
    if (holder.HasTarget() && holder.GetTarget() != this && holder->IsInternalParameter() &&
        fragment.FindDocumentVariableGUID(holder).IsNull())
        holder->Rename(&fragment, fragment.GetDimensionName());
}

HqxResult KZxScalar::InitializeName(const std::wstring& name) {
    KZxFragment* fragment = GetFragment().GetTarget();
    if (fragment && !name.empty()) {
        if (!fragment->IsDimensionNameValid(name))
            return HqxResult::GetCurrentResult();
        if (fragment->FindVariable(name).IsNotNull())
            return {};
    }
    Rename(fragment, name);
    return {};
}

HqxResult KZxScalar::SetName(const std::wstring& name) {
    const YlmRef<KZxFragment> fragment = GetFragment();
    if (!fragment.HasTarget() || name.empty())
        return InitializeName(name);

    // The argument may be the very string of the parameter that gives the name up.
    const std::wstring wanted = name;
    MakeRoomForName(*fragment, wanted);
    if (!fragment->IsDimensionNameValid(wanted))
        return HqxResult::GetCurrentResult();
    if (fragment->FindVariable(wanted).IsNotNull())
        return {};

    const bool wasRegistered = Unregister(*fragment);
    if (IsHeard())
        PostEdit(kYlmAfter, new MvxObjectEditRecord(L"Name", wanted));
    const bool hadName = !std::exchange(m_name, wanted).empty();
    if (wasRegistered)
        fragment->RegisterVariable(this, m_name);

    for (const YlmRef<KZxNode>& dependent : hadName ? KZxNodeUtil::DependentsOf(*this) : KZxNodeSet()) {
        if (auto* updater = Ylm::Cast<KZxParamCacheUpdater>(dependent))
            updater->Compute(nullptr);
    }
    return {};
}

// Events

bool KZxScalar::IsHeard() const {
    return SendsEvents(Ylm::SegmentOf(this)) && YlmNotifier::IsObserved(KZxEntityEvent::GetSubject());
}

void KZxScalar::PostEdit(std::uint64_t phase, MvxObjectEditRecord* record) {
    KZxEntityEvent event(this, KZxEntityEvent::kEdited);
    if (record)
        event.GetEditContext().emplace_back(record);
    YlmNotifier::NotifyOf(event, phase);
}

void KZxScalar::NotifyExport() {
    if (QixExport* exporter = FindExport())
        exporter->OnParameterChanged(this);
}

void KZxScalar::OnBeforeValueChange(MvxObjectEditRecord* record) {
    if (!IsInternalParameter() && IsHeard())
        PostEdit(kYlmBefore, record);
    else
        delete record;
}

void KZxScalar::OnAfterValueChange() {
    if (!IsInternalParameter() && IsHeard())
        PostEdit(kYlmAfter);
    if (IsExportedParameter())
        NotifyExport();
}

void KZxScalar::SetKeyParameter(bool isKey) {
    if (isKey != IsKeyParameter() && IsHeard())
        PostEdit(kYlmBefore, new MvxObjectEditRecord(L"IsKey", isKey));
    isKey ? SetExtraFlag(kKeyParameter) : UnsetExtraFlag(kKeyParameter);
}

// The value list

void KZxScalar::GetValueList(std::vector<std::wstring>& list) const {
    if (const auto* attribute = FirstAttribute<KZxValueListAttribute>())
        list = attribute->GetValueList();
}

void KZxScalar::SetValueList(const std::vector<std::wstring>& list) {
    if (auto* attribute = FirstAttribute<KZxValueListAttribute>())
        attribute->SetValueList(list);
    else if (!list.empty())
        Ylm::New<KZxValueListAttribute>(Ylm::SegmentOf(this), this, list);
}

bool KZxScalar::HasValueList() const {
    const auto* attribute = FirstAttribute<KZxValueListAttribute>();
    return attribute && !attribute->GetValueList().empty();
}

// What the host knows a parameter by

std::uint32_t KZxScalar::GetObjectType() const {
    if (IsInternalParameter())
        return kPlainObjectType;
    if (IsUserParameter())
        return IsLinkedParameter() ? kLinkedParameterType : kUserParameterType;
    return IsFlagOn(kReferenceValue) ? kReferenceParameterType : kModelParameterType;
}

YlmRef<KZxObject> KZxScalar::GetObjectNameKeyParent() {
    return FragmentContainer();
}

bool KZxScalar::BuildObjectNameKey(MvxObjectNameKey& key, bool withParent) {
    key.SetString(m_name);
    key.SetKey(kParameterKey);
    const YlmRef<KZxObject> parent = withParent ? GetObjectNameKeyParent() : nullptr;
    if (!parent.HasTarget())
        return true;

    auto parentKey = std::make_unique<MvxObjectNameKey>();
    auto* host = Ylm::FindInterface<QixObjectNameKey>(Ylm::InterfaceSet(parent));
    if (!(host ? host->BuildKey(parent, *parentKey) : parent->BuildObjectNameKey(*parentKey, withParent)))
        return false;
    key.SetParentKey(std::move(parentKey));
    return true;
}

KZxNodeSet KZxScalar::GetDeleteNominees() const {
    KZxNodeSet nominees = KZxNode::GetDeleteNominees();
    for (const YlmRef<KZxNode>& dependent : KZxNodeUtil::DependentsOf(*this)) {
        if (Ylm::Cast<KZxParamCacheUpdater>(dependent))
            nominees.insert(dependent);
    }
    return nominees;
}

// Dumps

void KZxScalar::Dump_Name(std::vector<std::wstring>& names) {
    KZxVariable::Dump_Name(names);
    names.push_back(L'"' + m_name + L'"');
}

void KZxScalar::Dump_Attributes(YlmDumpAttrs& attributes) {
    KZxVariable::Dump_Attributes(attributes);
    attributes.AddAttr(L"VarName", m_name);
    DumpFlags(attributes, {{kUserParameter, L"UserParameter"},
                           {kInternalParameter, L"InternalParameter"},
                           {kLinkedParameter, L"LinkedParameter"},
                           {kAdaptiveParameter, L"AdaptiveParameter"},
                           {kBrokenParameter, L"BrokenParameter"},
                           {kDocumentParameter, L"DocumentParameter"}});
    if (IsKeyParameter())
        attributes.AddAttr(L"Flags", L"KeyParameter");
    const YlmRef<KZxFragment> fragment = GetFragment();
    if (const HqxGUID guid = fragment.HasTarget() ? fragment->FindDocumentVariableGUID(this) : HqxGUID();
        !guid.IsNull())
        attributes.AddAttr(L"Document Variable GUID", guid);
}

void KZxValueListAttribute::Dump_Attributes(YlmDumpAttrs& attributes) {
    KZxAttribute::Dump_Attributes(attributes);
    for (const std::wstring& value : m_list)
        attributes.AddAttr(L"ValueList", value);
}
