/*
 * Hands typed searches for neighbouring nodes to the fragment that the node belongs to; the graph
 * is not walked here. The calls go through Ask, which finds the fragment and unpacks the optional
 * filter. Forms that return a single node add FindFirst, which turns the out parameter into a
 * return value.
 */
#include <vexadil/graph/DependencyUtil.h>

namespace {

using Node = YlmRef<KZxNode>;

/// Puts one of the fragment's searches to the node's own fragment. Without one the answer is false or 0.
template <class Answer, class Out>
Answer Ask(Answer (KZxFragment::*search)(Node, YlmMetaType*, Out*, KZxEdgeFilter, bool), const Node& node,
           YlmMetaType* type, Out* out, const KZxEdgeFilter* filter) {
    // HasTarget comes first because the node is dereferenced to reach its fragment. A node without
    // a target and a node without a fragment end up the same, as null.
    KZxFragment* fragment = node.HasTarget() ? node->GetFragment().GetTarget() : nullptr;
    // A null filter pointer becomes a null filter, so callers may omit it. When there is no
    // fragment, `out` is not written.
    return fragment ? (fragment->*search)(node, type, out, filter ? *filter : nullptr, true) : Answer();
}

template <class Search>
Node FindFirst(Search search, const Node& node, YlmMetaType* type, const KZxEdgeFilter* filter) {
    Node found;
    // The answer is dropped: with no fragment to ask, `found` stays as default-constructed, and
    // that is what the caller gets.
    Ask(search, node, type, &found, filter);
    return found;
}

} // namespace

Node KZxDependencyUtil::FindImmediateKindOfPredecessor(Node node, YlmMetaType* type, const KZxEdgeFilter* filter) {
    return FindFirst(&KZxFragment::GetImmediateKindOfPredecessor, node, type, filter);
}

Node KZxDependencyUtil::FindImmediateKindOfSuccessor(Node node, YlmMetaType* type, const KZxEdgeFilter* filter) {
    return FindFirst(&KZxFragment::GetImmediateKindOfSuccessor, node, type, filter);
}

Node KZxDependencyUtil::FindImmediateTypePredecessor(Node node, YlmMetaType* type, const KZxEdgeFilter* filter) {
    return FindFirst(&KZxFragment::GetImmediateTypePredecessor, node, type, filter);
}

Node KZxDependencyUtil::FindImmediateTypeSuccessor(Node node, YlmMetaType* type, const KZxEdgeFilter* filter) {
    return FindFirst(&KZxFragment::GetImmediateTypeSuccessor, node, type, filter);
}

// The number is the fragment's own answer. A 0 may also mean that the node has no fragment, and
// then `out` keeps what it held.
std::int32_t KZxDependencyUtil::FindImmediateKindOfPredecessors(Node node, YlmMetaType* type, KZxNodeSet& out,
                                                                const KZxEdgeFilter* filter) {
    return Ask(&KZxFragment::GetImmediateKindOfPredecessors, node, type, &out, filter);
}

std::int32_t KZxDependencyUtil::FindImmediateKindOfSuccessors(Node node, YlmMetaType* type, KZxNodeSet& out,
                                                              const KZxEdgeFilter* filter) {
    return Ask(&KZxFragment::GetImmediateKindOfSuccessors, node, type, &out, filter);
}

std::int32_t KZxDependencyUtil::FindImmediateTypePredecessors(Node node, YlmMetaType* type, KZxNodeSet& out,
                                                              const KZxEdgeFilter* filter) {
    return Ask(&KZxFragment::GetImmediateTypePredecessors, node, type, &out, filter);
}

std::int32_t KZxDependencyUtil::FindImmediateTypeSuccessors(Node node, YlmMetaType* type, KZxNodeSet& out,
                                                            const KZxEdgeFilter* filter) {
    return Ask(&KZxFragment::GetImmediateTypeSuccessors, node, type, &out, filter);
}

bool KZxFragmentUtil::GetImmediateTypePredecessor(Node node, YlmMetaType* type, Node* out, KZxEdgeFilter filter) {
    // The filter is a by-value parameter, so its address holds for the whole call, and Ask copies
    // it on.
    return Ask(&KZxFragment::GetImmediateTypePredecessor, node, type, out, &filter);
}
