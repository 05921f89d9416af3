#include <vexadil/attributes/ParamFolders.h>

#include <vexadil/graph/Fragment.h>
#include <vexadil/values/Scalar.h>

#include <Main/Object/RefLists.h>
#include <Main/Startup/ClassDefinition.h>

KZX_DEFINE_CLASS(KZxCustomFolderParamAttr, "7E36DE81-1C1C-4F9E-80DB-A92D056B6E6D", 0, kYlmConcreteClass);
KZX_DEFINE_CLASS(KZxCustomParamMgr, "040D7FB2-338A-4E28-A8BE-8D8D0D907BD5", 0, kYlmConcreteClass);
KZX_DEFINE_CLASS(KZxCustomParamFolder, "66398149-F19A-4F48-BC1D-3CB7FB09C369", 0, kYlmConcreteClass);
KZX_DEFINE_CLASS(KZxExternalParamMgr, "B835A483-D195-11D2-B793-0060B0EB499B", 0, kYlmConcreteClass);
KZX_DEFINE_CLASS(KZxExternalParamFolder, "E192FA73-D196-11D2-B793-0060B0EB499B", 2, kYlmConcreteClass);

namespace {

auto BeginsWith(const std::wstring& text) {
    return [&text](const std::wstring& name) { return name.starts_with(text); };
}

} // namespace

KZxCustomParamFolder::KZxCustomParamFolder(const std::wstring& displayName, const std::wstring& privateName,
                                           const std::wstring& clientId, bool deletable)
    : m_displayName(displayName), m_privateName(privateName), m_clientId(clientId), m_isDeletable(deletable) {}

bool KZxCustomParamFolder::GetKZxParameters(const YlmRef<KZxFragment>& fragment, KZxScalars& out) const {
    if (!fragment.HasTarget())
        return false;
    for (const YlmRef<KZxNode>& node : fragment->GetNodes()) {
        const KZxScalar* parameter = Ylm::Cast<KZxScalar>(node);
        if (!parameter || parameter->IsInternalParameter())
            continue;
        const auto* membership = parameter->FirstAttribute<KZxCustomFolderParamAttr>();
        if (membership && membership->HasFolderName(m_privateName))
            out.emplace_back(parameter);
    }
    return true;
}

bool KZxCustomParamMgr::AddFolder(YlmRef<KZxCustomParamFolder> folder) {
    m_folders.push_back(std::move(folder));
    return true;
}

bool KZxCustomParamMgr::RemoveFolder(YlmRef<KZxCustomParamFolder> folder) {
    EraseFirst(m_folders, folder);
    return true;
}

YlmRef<KZxCustomParamFolder> KZxCustomParamMgr::FindFolderWithDisplayName(const std::wstring& name) const {
    return FirstLive(m_folders, [&name](const auto& folder) { return folder.GetDisplayName() == name; });
}

YlmRef<KZxCustomParamFolder> KZxCustomParamMgr::FindFolderWithInternalName(const std::wstring& name) const {
    return FirstLive(m_folders, [&name](const auto& folder) { return folder.GetPrivateName() == name; });
}

KZxCustomFolderParamAttr::KZxCustomFolderParamAttr(YlmRef<KZxObject> owner, std::wstring folderName,
                                                   std::uint32_t value)
    : KZxAttribute(owner), m_value(value), m_folderNames{std::move(folderName)} {}

bool KZxCustomFolderParamAttr::HasFolderName(const std::wstring& name) const {
    return std::ranges::any_of(m_folderNames, BeginsWith(name));
}

void KZxCustomFolderParamAttr::AddFolderName(const std::wstring& name) {
    if (!HasFolderName(name))
        m_folderNames.push_back(name);
}

bool KZxCustomFolderParamAttr::RemoveFolderName(const std::wstring& name) {
    std::erase_if(m_folderNames, BeginsWith(name));
    return m_folderNames.empty();
}

KZxExternalParamFolder::KZxExternalParamFolder(std::uint32_t handle, const std::wstring& startCell,
                                               const std::wstring& fileNameCache)
    : m_containerHandle(handle), m_fileNameCache(fileNameCache), m_startCell(startCell) {}

bool KZxExternalParamFolder::AddParam(YlmRef<KZxVariable> parameter) {
    if (parameter.IsNull())
        return false;
    m_parameters.push_back(std::move(parameter));
    return true;
}

bool KZxExternalParamFolder::RemoveParam(YlmRef<KZxVariable> parameter) {
    EraseFirst(m_parameters, parameter);
    return IsListed(m_parameters, parameter);
}

bool KZxExternalParamFolder::Contains(YlmRef<KZxScalar> parameter) const {
    return IsListed(m_parameters, parameter);
}

bool KZxExternalParamMgr::AddFolder(YlmRef<KZxExternalParamFolder> folder) {
    m_folders.push_back(std::move(folder));
    return true;
}

bool KZxExternalParamMgr::RemoveFolder(YlmRef<KZxExternalParamFolder> folder) {
    EraseFirst(m_folders, folder);
    return true;
}

YlmRef<KZxExternalParamFolder> KZxExternalParamMgr::FindFolderWithName(const std::wstring& name) const {
    return FirstLive(m_folders, [&name](const auto& folder) { return folder.GetFileNameCache() == name; });
}

void KZxExternalParamMgr::FindFoldersWithHandle(std::uint32_t handle,
                                                std::vector<YlmRef<KZxExternalParamFolder>>& out) const {
    for (const YlmRef<KZxExternalParamFolder>& folder : m_folders) {
        if (folder.HasTarget() && folder->GetMzxContainerHandle() == handle)
            out.push_back(folder);
    }
}

YlmRef<KZxExternalParamFolder> KZxExternalParamMgr::FindFolderContaining(YlmRef<KZxScalar> parameter) const {
    return FirstLive(m_folders, [&parameter](const auto& folder) { return folder.Contains(parameter); });
}
