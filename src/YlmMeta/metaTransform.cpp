/*
 * Saves, loads and clones transforms, the attribute that holds a transform value, adjustors and
 * transformers. Matrix data goes through the shared data helpers, and plain identifiers are
 * copied. The two ends of a transformer are references, which are resolved after a load and led
 * through the commander in a clone. An older transform is read like a present one and then queued
 * for a leak check.
 */
#include <vexadil/graph/Transform.h>

#include <Ylm/Meta.h>
#include <Ylm/Migration.h>

void KZxTransform::Save(YlmStream& stream) const {
    SaveBaseOnly(this, stream);
    YlmSaveData(m_transform, stream);
}

void KZxTransform::Load(YlmStream& stream) {
    LoadBaseOnly(this, stream);
    YlmLoadData(m_transform, stream);
}

void KZxTransform::LoadMigrate(YlmStream& stream) {
    // The older layout equals the present one, so a change to Load must keep old streams readable
    // or give this method a reading of its own.
    Load(stream);
}

HqxResult KZxTransform::PostRestoreMigrate(YlmMetaContext& context) {
    PostRestoreBaseOnly(this, context);
    // No revision is tested: every transform that takes the migrating path is queued, once its own
    // data is restored.
    Ylm::QueueForMigration(this, context.GetMT(), kLeakCheckQueue);
    return {};
}

HqxResult KZxTransform::Clone(KZxTransform* target, YlmCloneCommander* commander) const {
    CloneBaseOnly(this, target, commander);
    YlmCloneData(m_transform, target->m_transform, commander);
    return {};
}

HqxResult KZxTransformValueAttribute::Clone(KZxTransformValueAttribute* target, YlmCloneCommander* commander) const {
    CloneBaseOnly(this, target, commander);
    YlmCloneData(m_transform, target->m_transform, commander);
    return {};
}

void KZxTransformAdjustor::Save(YlmStream& stream) const {
    SaveBaseOnly(this, stream);
    stream.Write(m_nodeId);
    YlmSaveData(m_correction, stream);
}

void KZxTransformAdjustor::Load(YlmStream& stream) {
    LoadBaseOnly(this, stream);
    stream.Read(m_nodeId);
    YlmLoadData(m_correction, stream);
}

HqxResult KZxTransformAdjustor::Clone(KZxTransformAdjustor* target, YlmCloneCommander* commander) const {
    CloneBaseOnly(this, target, commander);
    // The clone keeps the source's node id; it is not translated to the id of a cloned node.
    target->m_nodeId = m_nodeId;
    YlmCloneData(m_correction, target->m_correction, commander);
    return {};
}

void KZxTransformer::Save(YlmStream& stream) const {
    SaveBaseOnly(this, stream);
    stream.Write(m_input);
    stream.Write(m_output);
}

void KZxTransformer::Load(YlmStream& stream) {
    LoadBaseOnly(this, stream);
    stream.Read(m_input);
    stream.Read(m_output);
}

void KZxTransformer::FixPtrs(YlmMetaContext& context) {
    FixPtrsBaseOnly(this, context);
    YlmFixPtr(m_input, context);
    YlmFixPtr(m_output, context);
}

HqxResult KZxTransformer::Clone(KZxTransformer* target, YlmCloneCommander* commander) const {
    CloneBaseOnly(this, target, commander);
    commander->CloneRef(m_input, target->m_input);
    commander->CloneRef(m_output, target->m_output);
    return {};
}
