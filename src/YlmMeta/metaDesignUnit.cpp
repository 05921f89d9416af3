/*
 * Stores, restores and clones a design unit's references to its four managers. Loading reads the
 * references, the fix step makes them usable and the restore step notes the segment, which is not
 * stored. The current and the migrating path share the helpers, but the migrating one checks the
 * revision at each stage.
 */
#include <vexadil/attributes/ParamFolders.h>
#include <vexadil/tables/TableManager.h>
#include <vexadil/templates/DesignUnit.h>
#include <vexadil/tolerance/ToleranceManager.h>

#include <YlmMeta/OldRevisions.h>

#include <Ylm/Segment.h>

namespace {

constexpr const char* kSource = "YlmMeta\\metaDesignUnit";

/// The revisions that added a manager.
constexpr std::uint16_t kWithTables = 2;
constexpr std::uint16_t kWithTolerances = 3;
constexpr std::uint16_t kWithCustomParams = 4;

} // namespace

void KZxDesignUnit::Save(YlmStream& stream) const {
    SaveBaseOnly(this, stream);
    stream.Write(m_externalParamMgr);
    stream.Write(m_deselTableMgr);
    stream.Write(m_toleranceMgr);
    stream.Write(m_customParamMgr);
}

// The external parameter manager is read from every revision and the others only from the one that
// added them. Revision 3 gives tables and tolerances, while `m_customParamMgr` keeps its earlier
// value.
void KZxDesignUnit::ReadManagers(YlmStream& stream) {
    stream.Read(m_externalParamMgr);
    if (stream.StoredRevision() >= kWithTables)
        stream.Read(m_deselTableMgr);
    if (stream.StoredRevision() >= kWithTolerances)
        stream.Read(m_toleranceMgr);
    if (stream.StoredRevision() >= kWithCustomParams)
        stream.Read(m_customParamMgr);
}

void KZxDesignUnit::Load(YlmStream& stream) {
    LoadBaseOnly(this, stream);
    ReadManagers(stream);
}

void KZxDesignUnit::LoadMigrate(YlmStream& stream) {
    LoadBaseOnly(this, stream);
    // The check precedes the first read of this level, so a refused revision leaves the managers
    // untouched. The number passed differs at each stage and tells the refusals apart.
    RefuseRevisionsBefore(1, stream, kSource, 97);
    ReadManagers(stream);
}

// All four are fixed whatever the revision, including those that `ReadManagers` skipped.
void KZxDesignUnit::FixManagers(YlmMetaContext& context) {
    YlmFixPtr(m_externalParamMgr, context);
    YlmFixPtr(m_deselTableMgr, context);
    YlmFixPtr(m_toleranceMgr, context);
    YlmFixPtr(m_customParamMgr, context);
}

void KZxDesignUnit::FixPtrs(YlmMetaContext& context) {
    FixPtrsBaseOnly(this, context);
    FixManagers(context);
}

void KZxDesignUnit::FixPtrsMigrate(YlmMetaContext& context) {
    FixPtrsBaseOnly(this, context);
    RefuseRevisionsBefore(1, context, kSource, 140);
    FixManagers(context);
}

HqxResult KZxDesignUnit::PostRestore(YlmMetaContext& context) {
    PostRestoreBaseOnly(this, context);
    // The segment follows from where the unit now lives, so it is found again after each load.
    m_segment = Ylm::SegmentOf(this);
    return {};
}

HqxResult KZxDesignUnit::PostRestoreMigrate(YlmMetaContext& context) {
    PostRestoreBaseOnly(this, context);
    RefuseRevisionsBefore(1, context, kSource, 177);
    m_segment = Ylm::SegmentOf(this);
    return {};
}

// The segment is left out here, because the clone may live in another one. `PostClone` looks it
// up.
HqxResult KZxDesignUnit::Clone(KZxDesignUnit* target, YlmCloneCommander* commander) const {
    CloneBaseOnly(this, target, commander);
    commander->CloneRef(m_externalParamMgr, target->m_externalParamMgr);
    commander->CloneRef(m_deselTableMgr, target->m_deselTableMgr);
    commander->CloneRef(m_toleranceMgr, target->m_toleranceMgr);
    commander->CloneRef(m_customParamMgr, target->m_customParamMgr);
    return {};
}

HqxResult KZxDesignUnit::PostClone(KZxDesignUnit* source, YlmCloneCommander* commander) {
    PostCloneBaseOnly(this, source, commander);
    m_segment = Ylm::SegmentOf(this);
    return {};
}
