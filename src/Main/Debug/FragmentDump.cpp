/*
 * Describes a fragment for a debug dump through three overrides, for its name, its children and
 * its attributes. Each lets KZxObject add its part first and then appends its own. Sub-fragments
 * and both kinds of variables are grouped in folders, while nodes are listed directly.
 */
#include <vexadil/graph/Fragment.h>
#include <vexadil/values/Scalar.h>

namespace {

// Dump_Attributes goes by this table, so a flag without a row here stays out of the dump.
constexpr std::pair<std::uint32_t, const wchar_t*> kFlagNames[] = {
    {KZxFragment::kDestructing, L"Destructing"},
    {KZxFragment::kComputing, L"Computing"},
    {KZxFragment::kNodeAdded, L"NodeAdded"},
    {KZxFragment::kNodeDeleted, L"NodeDeleted"},
    {KZxFragment::kConstraintChanged, L"ConstraintChanged"},
    {KZxFragment::kSortNeeded, L"SortNeeded"},
    {KZxFragment::kForceUpdateMapsOnNextCompute, L"ForceUpdateMapsOnNextCompute"},
    {KZxFragment::kUpdateMapsInProgress, L"UpdateMapsInProgress"},
    {KZxFragment::kUpdatedAttributes, L"UpdatedAttributes"},
    {KZxFragment::kDetached, L"Detached"},
};

/// For a list of references, or a map to them. An empty one gets no folder.
template <class Members>
void AddFolder(const wchar_t* label, const Members& members, std::vector<IDumpObj*>& children) {
    if (members.empty())
        return;
    auto* folder = new YlmTempDumpObj(label);
    children.push_back(folder);
    for (const auto& member : members) {
        // Iterating a map gives pairs with the reference in `second`, while a list gives the
        // reference itself. The choice falls at compile time, so the branch that does not fit a
        // type is not compiled for it.
        if constexpr (requires { member.second; })
            folder->AddChild(member.second.GetTarget());
        else
            folder->AddChild(member.GetTarget());
    }
}

std::wstring ProgenitorLine(KZxNode& progenitor) {
    std::vector<std::wstring> names;
    progenitor.Dump_Name(names);
    std::wstring line = L"Progenitor: ";
    // Starts at 1 to leave out the first name: N0, N1, N2 give "Progenitor: N1, N2", and a single
    // name leaves nothing after the label.
    for (std::size_t i = 1; i < names.size(); ++i)
        line += (i > 1 ? L", " : L"") + names[i];
    return line;
}

} // namespace

void KZxFragment::Dump_Name(std::vector<std::wstring>& names) {
    KZxObject::Dump_Name(names);
    if (IsRoot())
        names.emplace_back(L"[Root-Fragment]");
    else
        names.push_back(m_progenitor.HasTarget() ? ProgenitorLine(*m_progenitor) : L"[Sub-Fragment]");
}

void KZxFragment::Dump_Children(ChildrenType type, std::wstring& label, std::vector<IDumpObj*>& children) {
    KZxObject::Dump_Children(type, label, children);
    // Other kinds of children consist only of what KZxObject supplied.
    if (type != kDefaultChildren)
        return;
    AddFolder(L"[Sub-Fragments]", m_subfragments, children);
    AddFolder(L"[Variables]", m_variables, children);
    AddFolder(L"[Document Variables]", m_documentVariables, children);
    for (const YlmRef<KZxNode>& node : m_nodes) {
        if (node.HasTarget())
            children.push_back(node.GetTarget());
    }
}

void KZxFragment::Dump_Attributes(YlmDumpAttrs& attributes) {
    KZxObject::Dump_Attributes(attributes);
    attributes.AddAttr(L"NodesNum", static_cast<std::uint32_t>(m_nodes.size()));
    attributes.AddAttr(L"NextNodeId", m_nextNodeId);
    attributes.AddAttr(L"NextChronoId", m_nextChronoId);
    // Each flag that is on adds an attribute of its own under the same label, so a fragment can
    // show "Flags" several times.
    for (const auto& [flag, name] : kFlagNames) {
        if (IsFlagOn(flag))
            attributes.AddAttr(L"Flags", name);
    }
}
