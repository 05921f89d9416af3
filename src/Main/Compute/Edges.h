#pragma once

// Small questions about nodes and edges that the maps, the sort and the compute loop share.

#include <vexadil/graph/Constraint.h>
#include <vexadil/graph/Fragment.h>
#include <vexadil/templates/DesignUnit.h>

#include <type_traits>
#include <typeinfo>

/// The file that the fragment's results and exceptions name.
constexpr const char* kFragmentSource = "Main\\Fragment";

constexpr std::uint32_t kStaleNodeFlags = KZxNode::kEdited | KZxNode::kBehind;

/// A root has no maps until its first update. They then count as empty.
inline const KZxDependencyMap& OrEmpty(const KZxDependencyMap* map) {
    static const KZxDependencyMap empty;
    return map ? *map : empty;
}

/// Whether the container is one of the library's own, whose preparations for a compute leave the node sets as they
/// are and hand each pass a copy of its source: a compute may then skip those calls, and the copies.
inline bool PreparesPlainly(const KZxComplexTemplate& container) {
    static_assert(std::is_same_v<decltype(&KZxDesignUnit::PrepareForComputeAll),
                                 decltype(&KZxComplexTemplate::PrepareForComputeAll)> &&
                      std::is_same_v<decltype(&KZxDesignUnit::PrepareForMultiStageCompute),
                                     decltype(&KZxComplexTemplate::PrepareForMultiStageCompute)> &&
                      std::is_same_v<decltype(&KZxDesignUnit::CleanUpForMultiStageCompute),
                                     decltype(&KZxComplexTemplate::CleanUpForMultiStageCompute)>,
                  "a design unit that prepares its computes itself needs them called");
    const std::type_info& type = typeid(container);
    return type == typeid(KZxDesignUnit) || type == typeid(KZxComplexTemplate);
}

inline bool LiesIn(const YlmRef<KZxNode>& node, const YlmRef<KZxFragment>& fragment) {
    return node.HasTarget() && node->GetFragment() == fragment;
}

/// Calls `visit(predecessor, successor)` for each edge that the constraint declares, those from its dependencies
/// first. `scratch` only lends its storage.
template <class Visit>
void ForEachDeclaredEdge(const YlmRef<KZxNode>& constraint, KZxDependencies& scratch, Visit visit) {
    const auto* declaring = static_cast<const KZxConstraint*>(constraint.GetTarget());
    scratch.clear();
    declaring->GetDependencies(&scratch);
    for (const KZxDependency& dependency : scratch) {
        if (const YlmRef<KZxNode>& node = dependency.GetNode(); node.IsNotNull())
            visit(node, constraint);
    }
    scratch.clear();
    declaring->GetDependents(&scratch);
    for (const KZxDependency& dependent : scratch) {
        if (const YlmRef<KZxNode>& node = dependent.GetNode(); node.IsNotNull())
            visit(constraint, node);
    }
}

inline bool IsLiveConstraint(const YlmRef<KZxNode>& node) {
    return node.HasTarget() && node->IsConstraint();
}

/// For a loop that calls the host, which may have the map rebuilt meanwhile.
inline void CopyValues(const KZxDependencyMap& map, const YlmRef<KZxNode>& key, KZxNodes& values) {
    values.clear();
    for (const YlmRef<KZxNode>& value : map.ValuesOf(key))
        values.push_back(value);
}

template <class Nodes>
void InsertAll(KZxNodeSet& set, const Nodes& nodes) {
    for (const YlmRef<KZxNode>& node : nodes)
        set.insert(node);
}

inline void InsertUnlessNull(KZxNodeSet& set, const YlmRef<KZxNode>& node) {
    if (node.IsNotNull())
        set.insert(node);
}

inline void MarkAllComputePending(const KZxNodeSet& nodes) {
    for (const YlmRef<KZxNode>& node : nodes) {
        if (node.HasTarget())
            node->MarkComputePending();
    }
}
