#include <vexadil/object/Object.h>

#include <vexadil/browser/BrowserInfo.h>
#include <vexadil/object/Visitor.h>

#include <Main/Startup/ClassDefinition.h>

#include <Hqx/Messages.h>
#include <Mvx/NameKey.h>
#include <Qix/ObjectNameKey.h>
#include <Ylm/Segment.h>

KZX_DEFINE_CLASS(KZxObject, "21E870BB-D2D0-11D0-BCCC-080009DC6306", 2, kYlmConcreteClass);

namespace {

constexpr std::uint32_t kTypeNameMessage = 0x601300D2;

const std::wstring& NoText() {
    static const std::wstring empty;
    return empty;
}

} // namespace

KZxObject::~KZxObject() {
    // A clone may have been left referring to another object's chain, and a refused stream may link anything.
    const auto isOwn = [this](const KZxAttribute* attribute) {
        return attribute && (!attribute->m_owner.HasTarget() || attribute->m_owner.GetTarget() == this);
    };
    for (YlmRef<KZxAttribute> attribute = m_firstAttribute; isOwn(Ylm::Cast<KZxAttribute>(attribute));) {
        YlmRef<KZxAttribute> next = attribute->m_next;
        if (!Ylm::Delete(attribute))
            break;
        // An attribute's destructor may have deleted the one after it.
        attribute = next.IsTargetDeleted() ? m_firstAttribute : std::move(next);
    }
}

void KZxObject::SetSick() {
    SetFlag(kSick);
}

void KZxObject::SetComatose() {
    UnsetFlag(kSick);
    SetFlag(kComatose);
}

void KZxObject::SetHealthy() {
    UnsetFlag(kHealthMask);
}

void KZxObject::AddAttribute(YlmRef<KZxAttribute> attribute) {
    if (!attribute.HasTarget() || attribute->m_owner.GetTarget() == this)
        return;
    attribute->RemoveAttribute();
    KZxAttribute* last = m_firstAttribute.HasTarget() ? m_firstAttribute->FindLastAttribute() : nullptr;
    attribute->m_owner = this;
    attribute->m_previous = last;
    attribute->m_next = nullptr;
    (last ? last->m_next : m_firstAttribute) = attribute;
}

bool KZxObject::DeleteAttribute(YlmRef<KZxAttribute> attribute) {
    if (!m_firstAttribute.HasTarget() || !m_firstAttribute->FindAttribute(attribute))
        return false;
    attribute->m_owner = this;
    Ylm::Delete(attribute);
    return true;
}

const std::wstring& KZxObject::GetTypeName() {
    static std::wstring name;
    if (name.empty())
        name = Hqx::LoadHqxMessage(kTypeNameMessage);
    return name;
}

const std::string& KZxObject::GetInternalName() const {
    static const std::string empty;
    return empty;
}

bool KZxObject::IsBrowserVisible() const {
    return FirstAttribute<KZxBrowserInfoAttribute>() != nullptr;
}

const std::wstring& KZxObject::GetBrowserLabel() const {
    const auto* info = FirstAttribute<KZxBrowserInfoAttribute>();
    return info ? info->GetLabel() : NoText();
}

void KZxObject::SetBrowserLabel(const std::wstring& label) {
    if (auto* info = FirstAttribute<KZxBrowserInfoAttribute>())
        info->SetLabel(label);
}

const std::wstring& KZxObject::GetBrowserTooltip() const {
    return NoText();
}

void KZxObject::Accept(KZxNodeVisitorVexadil* visitor) {
    for (YlmRef<KZxAttribute> attribute = m_firstAttribute; attribute.HasTarget();) {
        const YlmRef<KZxAttribute> next = attribute->m_next;
        attribute->Accept(visitor);
        // The visitor may have deleted the attribute.
        attribute = attribute.HasTarget() ? attribute->m_next : next;
    }
    visitor->Visit(this);
}

bool KZxObject::BuildObjectNameKey(MvxObjectNameKey& key, bool withParents) {
    if (!IsBrowserVisible())
        return false;
    const std::wstring& label = GetBrowserLabel();
    if (label.empty())
        return false;
    key.SetString(label);
    key.SetKey(0);
    return !withParents || AddParentObjectNameKeys(key);
}

bool KZxObject::AddParentObjectNameKeys(MvxObjectNameKey& key) {
    const YlmRef<KZxObject> parent = GetObjectNameKeyParent();
    if (!parent.HasTarget())
        return true;
    auto parentKey = std::make_unique<MvxObjectNameKey>();
    auto* host = Ylm::FindInterface<QixObjectNameKey>(Ylm::InterfaceSet(parent));
    const bool isBuilt = (host && host->BuildKey(parent, *parentKey)) || parent->BuildObjectNameKey(*parentKey, true);
    key.SetParentKey(isBuilt ? std::move(parentKey) : nullptr);
    return isBuilt;
}

void KZxObject::Dump_Name(std::vector<std::wstring>& names) {
    YlmIDed::Dump_Name(names);
    if (const auto* info = FirstAttribute<KZxBrowserInfoAttribute>(); info && !info->GetLabel().empty())
        names.push_back(L'"' + info->GetLabel() + L'"');
}

void KZxObject::Dump_Children(ChildrenType type, std::wstring& label, std::vector<IDumpObj*>& children) {
    YlmIDed::Dump_Children(type, label, children);
    if (type != kDefaultChildren || !m_firstAttribute.HasTarget())
        return;
    auto* folder = new YlmTempDumpObj(L"[KZxAttributes]");
    children.push_back(folder);
    for (KZxAttribute* each = m_firstAttribute.GetTarget(); each; each = each->m_next.GetTarget())
        folder->AddChild(each);
}

void KZxObject::Dump_Attributes(YlmDumpAttrs& attributes) {
    YlmIDed::Dump_Attributes(attributes);
    attributes.AddEmptyLine();
    DumpFlags(attributes,
              {{kNotifierWatching, L"NotifierWatching"}, {kSick, L"%FN5Sick%FN0"}, {kComatose, L"%FN5Comatose%FN0"}});
    if (IsBrowserVisible())
        attributes.AddAttrBool(L"BrowserVisible", true);
}

void KZxObject::DumpFlags(YlmDumpAttrs& attributes, std::initializer_list<FlagName> names) const {
    for (const auto& [bit, name] : names) {
        if (IsFlagOn(bit))
            attributes.AddAttr(L"Flags", name);
    }
}
