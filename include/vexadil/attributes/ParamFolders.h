#pragma once

// The folders in which a design unit's parameters are shown. A manager owns none of its folders, and its lookups pass
// over entries without a target. Names are case-sensitive.

#include <vexadil/object/Attribute.h>
#include <vexadil/object/Collections.h>

#include <string>
#include <vector>

class KZxFragment;
class KZxScalar;
class KZxVariable;

/// A group of parameters that the user has defined. It lists none: each names it in a `KZxCustomFolderParamAttr`.
class VEXADIL_API KZxCustomParamFolder : public KZxObject {
    YLM_DECLARE_CLASS(KZxCustomParamFolder, KZxObject)

    KZxCustomParamFolder(const std::wstring& displayName, const std::wstring& privateName, const std::wstring& clientId,
                         bool deletable);
    explicit KZxCustomParamFolder(const YlmStream* stream) : KZxObject(stream) {}

    std::wstring GetDisplayName() const { return m_displayName; }
    void SetDisplayName(const std::wstring& name) { m_displayName = name; }
    /// The name by which parameters know the folder.
    std::wstring GetPrivateName() const { return m_privateName; }
    std::wstring GetClientId() const { return m_clientId; }
    bool IsDeletable() const { return m_isDeletable; }
    void SetDeletable(bool isDeletable) { m_isDeletable = isDeletable; }

    /// Appends those of the fragment's own parameters, internal ones apart, whose first folder attribute has the
    /// private name. False without a fragment.
    bool GetKZxParameters(const YlmRef<KZxFragment>& fragment, KZxScalars& out) const;

    void Save(YlmStream& stream) const;
    void Load(YlmStream& stream);
    HqxResult Clone(KZxCustomParamFolder* target, YlmCloneCommander* commander) const;

private:
    std::wstring m_displayName;
    std::wstring m_privateName;
    std::wstring m_clientId;
    bool m_isDeletable = false;
};

class VEXADIL_API KZxCustomParamMgr : public KZxObject {
    YLM_DECLARE_CLASS(KZxCustomParamMgr, KZxObject)

    KZxCustomParamMgr() = default;
    explicit KZxCustomParamMgr(const YlmStream* stream) : KZxObject(stream) {}

    /// Appends, also a folder that is listed already. Always true.
    bool AddFolder(YlmRef<KZxCustomParamFolder> folder);
    /// Drops the folder's first entry, if it has one. Always true.
    bool RemoveFolder(YlmRef<KZxCustomParamFolder> folder);
    std::vector<YlmRef<KZxCustomParamFolder>> GetFolders() const { return m_folders; }

    /// The first folder with exactly that name, or null.
    YlmRef<KZxCustomParamFolder> FindFolderWithDisplayName(const std::wstring& name) const;
    YlmRef<KZxCustomParamFolder> FindFolderWithInternalName(const std::wstring& name) const;

    void Save(YlmStream& stream) const;
    void Load(YlmStream& stream);
    void FixPtrs(YlmMetaContext& context);
    HqxResult Clone(KZxCustomParamMgr* target, YlmCloneCommander* commander) const;

private:
    std::vector<YlmRef<KZxCustomParamFolder>> m_folders;
};

/// The private names of the custom folders that a parameter belongs to.
/// A text matches every stored name that *begins* with it: removing "A" also removes "AB".
class VEXADIL_API KZxCustomFolderParamAttr : public KZxAttribute {
    YLM_DECLARE_CLASS(KZxCustomFolderParamAttr, KZxAttribute)

    /// The meaning of `value` is the host's.
    KZxCustomFolderParamAttr(YlmRef<KZxObject> owner, std::wstring folderName, std::uint32_t value);
    explicit KZxCustomFolderParamAttr(const YlmStream* stream) : KZxAttribute(stream) {}

    bool HasFolderName(const std::wstring& name) const;
    /// Does nothing when `HasFolderName` holds already.
    void AddFolderName(const std::wstring& name);
    /// True when no name is left; the caller may then delete the attribute.
    bool RemoveFolderName(const std::wstring& name);

    void Save(YlmStream& stream) const;
    void Load(YlmStream& stream);
    HqxResult Clone(KZxCustomFolderParamAttr* target, YlmCloneCommander* commander) const;

private:
    std::uint32_t m_value = 0;
    std::vector<std::wstring> m_folderNames;
};

/// A group of parameters that are linked to an outside spreadsheet. It owns none of them.
class VEXADIL_API KZxExternalParamFolder : public KZxObject {
    YLM_DECLARE_CLASS(KZxExternalParamFolder, KZxObject)

    static constexpr std::uint32_t kObjectType = 0x03004600;

    KZxExternalParamFolder(std::uint32_t handle, const std::wstring& startCell, const std::wstring& fileNameCache);
    explicit KZxExternalParamFolder(const YlmStream* stream) : KZxObject(stream) {}

    /// Of the browser container that shows the folder.
    std::uint32_t GetMzxContainerHandle() const { return m_containerHandle; }
    /// The source's file name, which is also the folder's name.
    std::wstring GetFileNameCache() const { return m_fileNameCache; }
    void SetFileNameCache(const std::wstring& fileName) { m_fileNameCache = fileName; }
    std::wstring GetStartCell() const { return m_startCell; }
    void SetStartCell(std::wstring cell) { m_startCell = std::move(cell); }

    KZxVariables GetKZxParameters() const { return m_parameters; }
    /// Appends, also a parameter that is listed already. False for null.
    bool AddParam(YlmRef<KZxVariable> parameter);
    /// Drops the parameter's first entry, and answers whether it is *still* listed.
    bool RemoveParam(YlmRef<KZxVariable> parameter);
    bool Contains(YlmRef<KZxScalar> parameter) const;

    std::uint32_t GetObjectType() const override { return kObjectType; }

    void Save(YlmStream& stream) const;
    void Load(YlmStream& stream);
    void LoadMigrate(YlmStream& stream);
    void FixPtrs(YlmMetaContext& context);
    void FixPtrsMigrate(YlmMetaContext& context) { FixPtrs(context); }
    HqxResult Clone(KZxExternalParamFolder* target, YlmCloneCommander* commander) const;

private:
    std::uint32_t m_containerHandle = 0;
    std::wstring m_fileNameCache;
    std::wstring m_startCell;
    KZxVariables m_parameters;
};

class VEXADIL_API KZxExternalParamMgr : public KZxObject {
    YLM_DECLARE_CLASS(KZxExternalParamMgr, KZxObject)

    KZxExternalParamMgr() = default;
    explicit KZxExternalParamMgr(const YlmStream* stream) : KZxObject(stream) {}

    /// Appends, also a folder that is listed already. Always true.
    bool AddFolder(YlmRef<KZxExternalParamFolder> folder);
    /// Drops the folder's first entry, if it has one. Always true.
    bool RemoveFolder(YlmRef<KZxExternalParamFolder> folder);
    std::vector<YlmRef<KZxExternalParamFolder>> GetFolders() const { return m_folders; }

    /// The first folder with exactly that file name, or null.
    YlmRef<KZxExternalParamFolder> FindFolderWithName(const std::wstring& name) const;
    /// Appends.
    void FindFoldersWithHandle(std::uint32_t handle, std::vector<YlmRef<KZxExternalParamFolder>>& out) const;
    /// The first folder that lists the parameter, or null.
    YlmRef<KZxExternalParamFolder> FindFolderContaining(YlmRef<KZxScalar> parameter) const;

    void Save(YlmStream& stream) const;
    void Load(YlmStream& stream);
    void FixPtrs(YlmMetaContext& context);
    HqxResult Clone(KZxExternalParamMgr* target, YlmCloneCommander* commander) const;

private:
    std::vector<YlmRef<KZxExternalParamFolder>> m_folders;
};
