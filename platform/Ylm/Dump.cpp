/*
 * Turns numeric attributes into text, and collects, hands out and disposes of the children of
 * dumped objects.
 */
#include <Ylm/Dump.h>

#include <charconv>

void YlmDumpAttrs::AddAttr(const std::wstring& name, double number) {
    // The shortest text that reads back as the same number takes at most 24 characters.
    char text[32];
    AddAttr(name, std::wstring(text, std::to_chars(text, std::end(text), number).ptr));
}

void YlmTempDumpObj::AddChild(IDumpObj* child, ChildrenType type) {
    if (child)
        m_children.emplace_back(child, type);
}

void YlmTempDumpObj::Dump_Children(ChildrenType type, std::wstring&, std::vector<IDumpObj*>& children) {
    for (const auto& [child, childType] : m_children) {
        if (childType == type)
            children.push_back(child);
    }
}

void Ylm::DisposeOfTemporaries(std::vector<IDumpObj*>& children) {
    for (IDumpObj* child : children) {
        // Children that are not temporary are only dropped from the list.
        if (child && child->Dump_IsTemporary())
            delete child;
    }
    children.clear();
}
