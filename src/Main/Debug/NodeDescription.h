#pragma once

// What the printers and the XML dump share.

#include <vexadil/graph/Fragment.h>
#include <vexadil/graph/Instance.h>
#include <vexadil/templates/Template.h>

#include <Hqx/String.h>

namespace KZxDebug {

enum class Direction { kPredecessors, kSuccessors };

/// The maps come first, because bringing them up to date may add solvers, which have edges to list too.
inline KZxNodes MappedNodesOf(KZxFragment& fragment) {
    if (!fragment.GetNodes().empty())
        fragment.GetRootFragment()->UpdateMapsAndSolvers();
    return fragment.GetNodes();
}

inline KZxNodeSet NeighboursOf(KZxFragment& fragment, const YlmRef<KZxNode>& node, Direction direction) {
    KZxNodeSet neighbours;
    if (direction == Direction::kPredecessors)
        fragment.GetImmediateDependencies(node, &neighbours, nullptr, true);
    else
        fragment.GetImmediateDependents(node, &neighbours, nullptr, true);
    return neighbours;
}

inline std::string ClassName(const KZxNode& node) {
    return Hqx::type_info_Name(typeid(node));
}

inline int PrintedId(const KZxNode& node) {
    return static_cast<int>(node.GetNodeId());
}

/// Null unless the node is an instance of a template that is there.
inline KZxTemplate* TemplateOf(const KZxNode& node) {
    const auto* instance = Ylm::Cast<KZxInstance>(&node);
    return instance && !instance->IsDependencyUnresolved() ? instance->GetTemplate().GetTarget() : nullptr;
}

/// In UTF-8, cut between two characters.
inline std::string ShortName(const KZxTemplate& source, std::size_t maxBytes) {
    const std::string name = Hqx::MakeNarrowString(source.GetName());
    std::size_t length = std::min(name.size(), maxBytes);
    while ((name[length] & 0xC0) == 0x80)
        --length;
    return name.substr(0, length);
}

} // namespace KZxDebug
