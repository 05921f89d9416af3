#pragma once

#include <vexadil/graph/Fragment.h>

/// The fragment's searches among a node's neighbours, asked of the node's own fragment with its maps up to date.
/// A node in no fragment has no neighbours. `filter` may be null, and so may the filter that it points to.
class VEXADIL_API KZxDependencyUtil {
public:
    /// These answer the first match, or null.
    static YlmRef<KZxNode> FindImmediateKindOfPredecessor(YlmRef<KZxNode> node, YlmMetaType* type,
                                                          const KZxEdgeFilter* filter);
    static YlmRef<KZxNode> FindImmediateKindOfSuccessor(YlmRef<KZxNode> node, YlmMetaType* type,
                                                        const KZxEdgeFilter* filter);
    static YlmRef<KZxNode> FindImmediateTypePredecessor(YlmRef<KZxNode> node, YlmMetaType* type,
                                                        const KZxEdgeFilter* filter);
    static YlmRef<KZxNode> FindImmediateTypeSuccessor(YlmRef<KZxNode> node, YlmMetaType* type,
                                                      const KZxEdgeFilter* filter);

    /// These add every match to `out` and count them.
    static std::int32_t FindImmediateKindOfPredecessors(YlmRef<KZxNode> node, YlmMetaType* type, KZxNodeSet& out,
                                                        const KZxEdgeFilter* filter);
    static std::int32_t FindImmediateKindOfSuccessors(YlmRef<KZxNode> node, YlmMetaType* type, KZxNodeSet& out,
                                                      const KZxEdgeFilter* filter);
    static std::int32_t FindImmediateTypePredecessors(YlmRef<KZxNode> node, YlmMetaType* type, KZxNodeSet& out,
                                                      const KZxEdgeFilter* filter);
    static std::int32_t FindImmediateTypeSuccessors(YlmRef<KZxNode> node, YlmMetaType* type, KZxNodeSet& out,
                                                    const KZxEdgeFilter* filter);
};

namespace KZxFragmentUtil {

/// Stores the node's first dependency of exactly that class. False, with `out` untouched, when it has none.
VEXADIL_API bool GetImmediateTypePredecessor(YlmRef<KZxNode> node, YlmMetaType* type, YlmRef<KZxNode>* out,
                                             KZxEdgeFilter filter);

} // namespace KZxFragmentUtil
