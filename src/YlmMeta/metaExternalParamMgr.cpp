/*
 * Stores, reloads and clones a manager's list of external parameter folders and, for each folder,
 * its container handle, start cell, cached file name and parameter list. Load reads the members in
 * the order in which Save wrote them, and FixPtrs then completes the references in the two lists.
 * Clone assigns the plain members and hands the lists to the commander.
 */
#include <vexadil/attributes/ParamFolders.h>
#include <vexadil/values/Variable.h>

#include <YlmMeta/OldRevisions.h>

#include <Hqx/String.h>
#include <Ylm/Meta.h>

void KZxExternalParamMgr::Save(YlmStream& stream) const {
    SaveBaseOnly(this, stream);
    YlmStreamOut(stream, m_folders);
}

void KZxExternalParamMgr::Load(YlmStream& stream) {
    LoadBaseOnly(this, stream);
    YlmStreamIn(stream, m_folders);
}

void KZxExternalParamMgr::FixPtrs(YlmMetaContext& context) {
    FixPtrsBaseOnly(this, context);
    YlmFixPtrs(m_folders, context);
}

HqxResult KZxExternalParamMgr::Clone(KZxExternalParamMgr* target, YlmCloneCommander* commander) const {
    CloneBaseOnly(this, target, commander);
    YlmCloneElements(m_folders, target->m_folders, commander);
    return {};
}

void KZxExternalParamFolder::Save(YlmStream& stream) const {
    SaveBaseOnly(this, stream);
    stream.Write(m_containerHandle);
    stream.Write(m_startCell);
    stream.Write(m_fileNameCache);
    YlmStreamOut(stream, m_parameters);
}

void KZxExternalParamFolder::Load(YlmStream& stream) {
    LoadBaseOnly(this, stream);
    stream.Read(m_containerHandle);
    stream.Read(m_startCell);
    stream.Read(m_fileNameCache);
    YlmStreamIn(stream, m_parameters);
}

void KZxExternalParamFolder::LoadMigrate(YlmStream& stream) {
    LoadBaseOnly(this, stream);
    // Revision 0 is turned away before any of the folder's own members are read.
    RefuseRevisionsBefore(1, stream, "YlmMeta\\metaExternalParamMgr", 178);
    stream.Read(m_containerHandle);
    // Older records hold the start cell as a narrow string, so it is widened here; the other
    // fields are read as in Load.
    m_startCell = Hqx::MakeWideString(stream.Read<std::string>());
    stream.Read(m_fileNameCache);
    YlmStreamIn(stream, m_parameters);
}

void KZxExternalParamFolder::FixPtrs(YlmMetaContext& context) {
    FixPtrsBaseOnly(this, context);
    YlmFixPtrs(m_parameters, context);
}

HqxResult KZxExternalParamFolder::Clone(KZxExternalParamFolder* target, YlmCloneCommander* commander) const {
    CloneBaseOnly(this, target, commander);
    // Assigned as it stands and not mapped by the commander, so the clone holds the same handle
    // value as its source.
    target->m_containerHandle = m_containerHandle;
    target->m_startCell = m_startCell;
    target->m_fileNameCache = m_fileNameCache;
    YlmCloneElements(m_parameters, target->m_parameters, commander);
    return {};
}
