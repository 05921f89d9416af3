/*
 * Stores, reloads and clones an instance's template reference and its list of states. A clone
 * shares its source's template: Clone copies the reference, and PostClone then adds the clone's
 * own reference to the template, so the two steps belong together.
 */
#include <vexadil/graph/Instance.h>
#include <vexadil/templates/ComplexTemplate.h>

#include <YlmMeta/OldRevisions.h>

namespace {

constexpr const char* kSource = "YlmMeta\\metaInstance";

} // namespace

void KZxInstance::Save(YlmStream& stream) const {
    SaveBaseOnly(this, stream);
    stream.Write(m_template);
    YlmStreamOut(stream, m_states);
}

void KZxInstance::Load(YlmStream& stream) {
    LoadBaseOnly(this, stream);
    stream.Read(m_template);
    YlmStreamIn(stream, m_states);
}

void KZxInstance::LoadMigrate(YlmStream& stream) {
    LoadBaseOnly(this, stream);
    // With a limit of 1, revision 0 is the only one refused.
    RefuseRevisionsBefore(1, stream, kSource, 116);
}

void KZxInstance::FixPtrs(YlmMetaContext& context) {
    FixPtrsBaseOnly(this, context);
    YlmFixPtrs(m_states, context);
}

void KZxInstance::FixPtrsMigrate(YlmMetaContext& context) {
    FixPtrsBaseOnly(this, context);
    RefuseRevisionsBefore(1, context, kSource, 135);
}

HqxResult KZxInstance::Clone(KZxInstance* target, YlmCloneCommander* commander) const {
    CloneBaseOnly(this, target, commander);
    YlmCloneElements(m_states, target->m_states, commander);
    return CloneMapTemplateReference(target, commander);
}

HqxResult KZxInstance::PostClone(KZxInstance* source, YlmCloneCommander* commander) {
    PostCloneBaseOnly(this, source, commander);
    return PostCloneMapTemplateReference(source, commander);
}

HqxResult KZxInstance::CloneMapTemplateReference(KZxInstance* target, YlmCloneCommander* commander) const {
    target->m_template = m_template;
    // Mapping the template to itself tells the commander that its counterpart in this clone is the
    // original. An empty reference has nothing to map.
    if (m_template.HasTarget())
        commander->Map(m_template, m_template);
    return {};
}

HqxResult KZxInstance::PostCloneMapTemplateReference(KZxInstance*, YlmCloneCommander*) {
    // This runs on the clone, not on the source, so the container passed along is the clone's.
    YlmTemplateRefHelper::_AddRef(m_template, FragmentContainer());
    return {};
}
