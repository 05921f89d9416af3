/*
 * Streams, resolves and clones a collector's states together with one further reference. An older
 * collector is read in the present layout and then queued for a later migration, so the queued
 * work starts from loaded data. Cloning takes two passes: Clone leads the references through the
 * commander, and PostClone then drops list entries that are null.
 */
#include <vexadil/graph/StateCollector.h>

#include <YlmMeta/OldRevisions.h>

#include <Ylm/Migration.h>

void KZxState::LoadMigrate(YlmStream& stream) {
    LoadBaseOnly(this, stream);
    // The check follows the base data, so a refused stream has already been read that far.
    RefuseRevisionsBefore(2, stream, "YlmMeta\\metaState", 80);
}

void KZxStateCollector::Save(YlmStream& stream) const {
    SaveBaseOnly(this, stream);
    YlmStreamOut(stream, m_states);
    stream.Write(m_set);
}

void KZxStateCollector::Load(YlmStream& stream) {
    LoadBaseOnly(this, stream);
    YlmStreamIn(stream, m_states);
    stream.Read(m_set);
}

void KZxStateCollector::LoadMigrate(YlmStream& stream) {
    Load(stream);
    Ylm::QueueForMigration(this, YlmMeta<KZxStateCollector>::Get(), kMigrationQueue);
}

void KZxStateCollector::FixPtrs(YlmMetaContext& context) {
    FixPtrsBaseOnly(this, context);
    YlmFixPtrs(m_states, context);
    YlmFixPtr(m_set, context);
}

void KZxStateCollector::FixPtrsMigrate(YlmMetaContext& context) {
    FixPtrs(context);
}

HqxResult KZxStateCollector::Clone(KZxStateCollector* target, YlmCloneCommander* commander) const {
    CloneBaseOnly(this, target, commander);
    YlmCloneElements(m_states, target->m_states, commander);
    commander->CloneRef(m_set, target->m_set);
    return {};
}

HqxResult KZxStateCollector::PostClone(KZxStateCollector* source, YlmCloneCommander* commander) {
    PostCloneBaseOnly(this, source, commander);
    // Positions in the clone can differ from those in the source: a list of {A, null, B} becomes
    // {A, B}.
    std::erase_if(m_states, [](const YlmRef<KZxState>& state) { return state.IsNull(); });
    return {};
}
