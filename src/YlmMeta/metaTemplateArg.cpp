#include <vexadil/graph/State.h>
#include <vexadil/templates/TemplateArg.h>

#include <YlmMeta/OldRevisions.h>

namespace {

constexpr const char* kSource = "YlmMeta\\metaTemplateArg";

constexpr HqxGUID kRealClass("90874D26-D1F8-11D0-BCCA-080009DC6306");
/// The dimension, distance and angle values, which have all become plain reals.
constexpr HqxGUID kFormerRealClasses[] = {
    HqxGUID("90874D29-D1F8-11D0-BCCA-080009DC6306"),
    HqxGUID("90874D30-D1F8-11D0-BCCA-080009DC6306"),
    HqxGUID("90874D31-D1F8-11D0-BCCA-080009DC6306"),
};

} // namespace

void KZxTemplateArg::Save(YlmStream& stream) const {
    SaveBaseOnly(this, stream);
    stream.Write(m_type ? m_type->GetID() : m_storedType);
    stream.Write(m_formal);
    stream.Write(m_default);
}

void KZxTemplateArg::ReadFields(YlmStream& stream) {
    stream.Read(m_storedType);
    stream.Read(m_formal);
    stream.Read(m_default);
}

void KZxTemplateArg::Load(YlmStream& stream) {
    LoadBaseOnly(this, stream);
    ReadFields(stream);
    m_type = YlmMetaType::Get(&m_storedType);
}

void KZxTemplateArg::LoadMigrate(YlmStream& stream) {
    LoadBaseOnly(this, stream);
    RefuseRevisionsBefore(1, stream, kSource, 99);
    ReadFields(stream);
    if (std::ranges::count(kFormerRealClasses, m_storedType) != 0)
        m_storedType = kRealClass;
    m_type = YlmMetaType::Get(&m_storedType);
}

void KZxTemplateArg::FixPtrs(YlmMetaContext& context) {
    FixPtrsBaseOnly(this, context);
    YlmFixPtr(m_formal, context);
    YlmFixPtr(m_default, context);
}

void KZxTemplateArg::FixPtrsMigrate(YlmMetaContext& context) {
    FixPtrs(context);
    RefuseRevisionsBefore(1, context, kSource, 134);
}

HqxResult KZxTemplateArg::Clone(KZxTemplateArg* target, YlmCloneCommander* commander) const {
    CloneBaseOnly(this, target, commander);
    target->m_type = m_type;
    target->m_storedType = m_storedType;
    commander->CloneRef(m_formal, target->m_formal);
    commander->CloneRef(m_default, target->m_default);
    // A default that was not cloned along stays the source's.
    if (target->m_default == m_default)
        target->m_defaultOwnership.Disown();
    return {};
}

void KZxTemplateArgInfo::Save(YlmStream& stream) const {
    SaveBaseOnly(this, stream);
    // The name, not the field: while the name still waits to be looked up from its message the field is empty, and the
    // stream keeps no message id, so the argument would come back nameless.
    stream.Write(GetName());
    stream.Write(m_description);
}

void KZxTemplateArgInfo::Load(YlmStream& stream) {
    LoadBaseOnly(this, stream);
    stream.Read(m_name);
    stream.Read(m_description);
}

HqxResult KZxTemplateArgInfo::Clone(KZxTemplateArgInfo* target, YlmCloneCommander* commander) const {
    CloneBaseOnly(this, target, commander);
    target->m_name = GetName();
    target->m_description = m_description;
    return {};
}
