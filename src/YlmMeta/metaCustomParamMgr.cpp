/*
 * Stores and clones parameter folders, the manager that lists them and the attribute that names
 * folders for a parameter. Every `Save` writes the base part first and then the fields in the
 * order in which `Load` takes them. Only the manager holds references here, so it alone has a
 * `FixPtrs`.
 */
#include <vexadil/attributes/ParamFolders.h>

#include <Ylm/Meta.h>

void KZxCustomParamMgr::Save(YlmStream& stream) const {
    SaveBaseOnly(this, stream);
    YlmStreamOut(stream, m_folders);
}

void KZxCustomParamMgr::Load(YlmStream& stream) {
    LoadBaseOnly(this, stream);
    YlmStreamIn(stream, m_folders);
}

void KZxCustomParamMgr::FixPtrs(YlmMetaContext& context) {
    FixPtrsBaseOnly(this, context);
    YlmFixPtrs(m_folders, context);
}

HqxResult KZxCustomParamMgr::Clone(KZxCustomParamMgr* target, YlmCloneCommander* commander) const {
    CloneBaseOnly(this, target, commander);
    // The folders are cloned through the commander one by one, not shared by copying the list.
    YlmCloneElements(m_folders, target->m_folders, commander);
    return {};
}

void KZxCustomParamFolder::Save(YlmStream& stream) const {
    SaveBaseOnly(this, stream);
    stream.Write(m_displayName);
    stream.Write(m_privateName);
    stream.Write(m_clientId);
    stream.Write(m_isDeletable);
}

void KZxCustomParamFolder::Load(YlmStream& stream) {
    LoadBaseOnly(this, stream);
    stream.Read(m_displayName);
    stream.Read(m_privateName);
    stream.Read(m_clientId);
    stream.Read(m_isDeletable);
}

// All four fields are plain values, so the commander serves only the base part.
HqxResult KZxCustomParamFolder::Clone(KZxCustomParamFolder* target, YlmCloneCommander* commander) const {
    CloneBaseOnly(this, target, commander);
    target->m_displayName = m_displayName;
    target->m_privateName = m_privateName;
    target->m_clientId = m_clientId;
    target->m_isDeletable = m_isDeletable;
    return {};
}

void KZxCustomFolderParamAttr::Save(YlmStream& stream) const {
    SaveBaseOnly(this, stream);
    stream.Write(m_value);
    YlmStreamOut(stream, m_folderNames);
}

void KZxCustomFolderParamAttr::Load(YlmStream& stream) {
    LoadBaseOnly(this, stream);
    stream.Read(m_value);
    YlmStreamIn(stream, m_folderNames);
}

HqxResult KZxCustomFolderParamAttr::Clone(KZxCustomFolderParamAttr* target, YlmCloneCommander* commander) const {
    CloneBaseOnly(this, target, commander);
    target->m_value = m_value;
    // Folders are held by name here, so a copy of the names is complete without any pointer work.
    target->m_folderNames = m_folderNames;
    return {};
}
