#pragma once

// The logic of the model browser is the host's. The library reaches it through the two interfaces below.

#include <vexadil/Export.h>
#include <vexadil/object/Collections.h>

#include <string>

class KZxBrowserInfoAttribute;
class KZxComplexTemplate;
class KZxDirectedConstraint;
class KZxFragment;
class KZxStopNode;

/// Each function forwards to the registered `KZxQixBrowserUtil`. Without one it answers false, null, success or an
/// empty list, and leaves its outputs untouched.
namespace KZxBrowserUtil {

/// Where a node goes relative to a sibling.
enum EInsertionLocationType : std::int32_t { kBefore = 0, kAfter = 1 };

// Entering and leaving the browser
VEXADIL_API HqxResult MakeBrowserVisible(KZxNodes nodes, YlmRef<KZxObject> parent, YlmRef<KZxObject> sibling,
                                         EInsertionLocationType location);
VEXADIL_API YlmRef<KZxBrowserInfoAttribute> MakeBrowserVisible(YlmRef<KZxNode> node, YlmRef<KZxObject> parent,
                                                               const std::wstring& label, YlmRef<KZxObject> sibling,
                                                               EInsertionLocationType location);
VEXADIL_API YlmRef<KZxBrowserInfoAttribute> MakeBrowserVisible(YlmRef<KZxNode> node, YlmRef<KZxObject> parent,
                                                               YlmRef<KZxObject> sibling,
                                                               EInsertionLocationType location);
VEXADIL_API void MakeBrowserInvisible(YlmRef<KZxNode> node);
VEXADIL_API HqxResult MakeBrowserInfoAttribute(YlmRef<KZxNode> node, YlmRef<KZxNode> sibling, bool option,
                                               EInsertionLocationType location);
VEXADIL_API void MakeLastInBrowser(YlmRef<KZxNode> node);
VEXADIL_API bool HideBrowserChild(YlmRef<KZxNode> parent, YlmRef<KZxNode> child);
VEXADIL_API bool UnHideBrowserChild(YlmRef<KZxNode> parent, YlmRef<KZxNode> child);

// Nesting
VEXADIL_API bool RemoveBrowserChild(YlmRef<KZxNode> parent, YlmRef<KZxNode> child);
VEXADIL_API bool AppendNestedBrowserChild(YlmRef<KZxObject> parent, YlmRef<KZxNode> child, bool option);
VEXADIL_API bool NestBrowserNode(YlmRef<KZxNode> node, YlmRef<KZxNode> oldParent, YlmRef<KZxNode> newParent);
VEXADIL_API void MakeBrowserChildren(YlmRef<KZxNode> parent, KZxNodeSet children, KZxNodePairPredicate predicate);
VEXADIL_API YlmRef<KZxNode> MakeTopLevelBrowserNode(YlmRef<KZxNode> node, KZxNodePairPredicate predicate);
VEXADIL_API bool ShouldBeAtTopLevel(YlmRef<KZxNode> node, YlmRef<KZxNode> parent, const KZxNodeSet& nodes,
                                    KZxNodePairPredicate predicate);
VEXADIL_API bool SortChildNodes(YlmRef<KZxNode> parent, const KZxNodes& children);
VEXADIL_API void UpdateBrowserChildrenVecsForDeletedNodes(YlmRef<KZxFragment> fragment, const KZxNodeSet& deleted);

// Tree queries
VEXADIL_API const KZxNodes& GetBrowserChildren(YlmRef<KZxObject> parent);
VEXADIL_API void GetBrowserChildren(YlmRef<KZxObject> parent, KZxNodes& children);
VEXADIL_API void GetBrowserChildrenRecursively(YlmRef<KZxObject> parent, KZxNodes& children, bool option);
VEXADIL_API void GetBrowserChildrenRecursively(YlmRef<KZxObject> parent, KZxNodeSet& children, bool option);
VEXADIL_API bool IsNode1ChildOfNode2(YlmRef<KZxNode> node1, YlmRef<KZxNode> node2);
VEXADIL_API void GetTopLevelBrowserNodes(YlmRef<KZxFragment> fragment, KZxNodes& nodes);
VEXADIL_API void GetTopLevelBrowserNodes(YlmRef<KZxNode> node, KZxNodes& nodes);
VEXADIL_API YlmRef<KZxNode> GetSiblingNodes(YlmRef<KZxNode> node, KZxNodes& siblings);
VEXADIL_API YlmRef<KZxDirectedConstraint> GetBrowserCollectorParent(YlmRefConst<KZxNode> node);
VEXADIL_API YlmRef<KZxNode> GetBrowserParent(YlmRef<KZxNode> node);
VEXADIL_API void GetBrowserParents(YlmRef<KZxNode> node, KZxNodeSet& parents, bool option);
VEXADIL_API YlmRef<KZxNode> GetTopLevelBrowserParent(YlmRef<KZxNode> node, YlmRef<KZxObject> top);
VEXADIL_API void GetAllBrowserNodesInOrderNoDups(YlmRef<KZxFragment> fragment, KZxNodes& nodes);
VEXADIL_API YlmRef<KZxNode> GetLastNodeVisitedInBrowser(YlmRef<KZxFragment> fragment, bool option);
VEXADIL_API bool IsBodyFolderNode(YlmRef<KZxNode> node);
VEXADIL_API bool IsBodyNode1EqualToAnyNode2(YlmRef<KZxNode> node1, YlmRef<KZxNode> node2);
VEXADIL_API bool DoesBrowserLabelExist(YlmRef<KZxFragment> fragment, const std::wstring& label);

// The stop node and the end-of-part marker
VEXADIL_API YlmRef<KZxStopNode> GetStopNode(YlmRef<KZxFragment> fragment);
VEXADIL_API YlmRef<KZxNode> GetStopNodeOrEOF(YlmRef<KZxFragment> fragment);
VEXADIL_API bool IsEOFMarker(YlmRef<KZxNode> node);
VEXADIL_API bool IsAnyNodeAboveStopNode(YlmRef<KZxNode> node);
VEXADIL_API bool IsAnyNodeAboveStopNodeOrEOF(YlmRef<KZxNode> node);
VEXADIL_API bool IsNodeJustAboveStopNode(YlmRef<KZxNode> node);

// Order
VEXADIL_API bool IsAnyNode1AboveAnyNode2(const YlmRef<KZxNode>& node1, const YlmRef<KZxNode>& node2);
VEXADIL_API bool IsAnyNode1BelowAnyNode2(const YlmRef<KZxNode>& node1, const YlmRef<KZxNode>& node2);
VEXADIL_API bool IsContiguous(KZxNodeSet nodes, YlmRef<KZxNode>& first, YlmRef<KZxNode>& last);
VEXADIL_API void SortInBrowserOrder(KZxNodeSet& nodes);

// Reordering
VEXADIL_API HqxResult DoReorderSurgery(YlmRef<KZxComplexTemplate> container, YlmRef<KZxNode> first,
                                       YlmRef<KZxNode> last, YlmRef<KZxNode> target, EInsertionLocationType location,
                                       bool option, KZxNodePredicate predicate, const bool* flag);
VEXADIL_API HqxResult GetAboveAndBelowNodeSetsInReorder(YlmRef<KZxNode> first, YlmRef<KZxNode> last,
                                                        YlmRef<KZxNode> target, EInsertionLocationType location,
                                                        YlmRef<KZxObject>& oldParent, YlmRef<KZxObject>& newParent,
                                                        KZxNodes& moved, KZxNodes& passed, KZxNodes& others,
                                                        KZxNodes*& above, KZxNodes*& below);
VEXADIL_API HqxResult AdjustChronoIdsEtcForReorder(YlmRef<KZxComplexTemplate> container, YlmRef<KZxNode> node,
                                                   YlmRef<KZxObject> oldParent, YlmRef<KZxNode> target,
                                                   YlmRef<KZxObject> newParent, EInsertionLocationType location,
                                                   KZxNodes moved, KZxNodes* above, KZxNodes* below, KZxNodes passed,
                                                   KZxNodes others, bool option, const bool* flag);

// Chrono ids
VEXADIL_API bool ResetChronoIds(YlmRef<KZxFragment> fragment);
VEXADIL_API void SyncBodyChronoId(YlmRef<KZxNode> body, YlmRef<KZxNode> node);

} // namespace KZxBrowserUtil

/// The host's browser logic. Constructing an implementation registers it in place of any other; destroying the
/// registered one leaves none registered.
///
/// The library itself relies on `GetTopLevelBrowserNodes` (in browser order, the stop node among them), `GetStopNode`,
/// `MakeBrowserVisible`, `MakeLastInBrowser`, `GetBrowserChildren`, `GetBrowserParent`, `IsBodyFolderNode` and
/// `GetAllBrowserNodesInOrderNoDups`. What the other operations and their options mean is up to the host.
class VEXADIL_API KZxQixBrowserUtil {
public:
    using EInsertionLocationType = KZxBrowserUtil::EInsertionLocationType;

    KZxQixBrowserUtil();
    KZxQixBrowserUtil(const KZxQixBrowserUtil&) = delete;
    KZxQixBrowserUtil& operator=(const KZxQixBrowserUtil&) = delete;
    virtual ~KZxQixBrowserUtil() = 0;

    /// Null when none is registered.
    static KZxQixBrowserUtil* Get();

    // Entering and leaving the browser
    virtual HqxResult MakeBrowserVisible(KZxNodes nodes, YlmRef<KZxObject> parent, YlmRef<KZxObject> sibling,
                                         EInsertionLocationType location) = 0;
    virtual YlmRef<KZxBrowserInfoAttribute> MakeBrowserVisible(YlmRef<KZxNode> node, YlmRef<KZxObject> parent,
                                                               const std::wstring& label, YlmRef<KZxObject> sibling,
                                                               EInsertionLocationType location) = 0;
    virtual YlmRef<KZxBrowserInfoAttribute> MakeBrowserVisible(YlmRef<KZxNode> node, YlmRef<KZxObject> parent,
                                                               YlmRef<KZxObject> sibling,
                                                               EInsertionLocationType location) = 0;
    virtual void MakeBrowserInvisible(YlmRef<KZxNode> node) = 0;
    virtual HqxResult MakeBrowserInfoAttribute(YlmRef<KZxNode> node, YlmRef<KZxNode> sibling, bool option,
                                               EInsertionLocationType location) = 0;
    virtual void MakeLastInBrowser(YlmRef<KZxNode> node) = 0;
    virtual bool HideBrowserChild(YlmRef<KZxNode> parent, YlmRef<KZxNode> child) = 0;
    virtual bool UnHideBrowserChild(YlmRef<KZxNode> parent, YlmRef<KZxNode> child) = 0;

    // Nesting
    virtual bool RemoveBrowserChild(YlmRef<KZxNode> parent, YlmRef<KZxNode> child) = 0;
    virtual bool AppendNestedBrowserChild(YlmRef<KZxObject> parent, YlmRef<KZxNode> child, bool option) = 0;
    virtual bool NestBrowserNode(YlmRef<KZxNode> node, YlmRef<KZxNode> oldParent, YlmRef<KZxNode> newParent) = 0;
    virtual void MakeBrowserChildren(YlmRef<KZxNode> parent, KZxNodeSet children, KZxNodePairPredicate predicate) = 0;
    virtual YlmRef<KZxNode> MakeTopLevelBrowserNode(YlmRef<KZxNode> node, KZxNodePairPredicate predicate) = 0;
    virtual bool ShouldBeAtTopLevel(YlmRef<KZxNode> node, YlmRef<KZxNode> parent, const KZxNodeSet& nodes,
                                    KZxNodePairPredicate predicate) = 0;
    virtual bool SortChildNodes(YlmRef<KZxNode> parent, const KZxNodes& children) = 0;
    virtual void UpdateBrowserChildrenVecsForDeletedNodes(YlmRef<KZxFragment> fragment, const KZxNodeSet& deleted) = 0;

    // Tree queries
    virtual const KZxNodes& GetBrowserChildren(YlmRef<KZxObject> parent) = 0;
    virtual void GetBrowserChildren(YlmRef<KZxObject> parent, KZxNodes& children) = 0;
    virtual void GetBrowserChildrenRecursively(YlmRef<KZxObject> parent, KZxNodes& children, bool option) = 0;
    virtual void GetBrowserChildrenRecursively(YlmRef<KZxObject> parent, KZxNodeSet& children, bool option) = 0;
    virtual bool IsNode1ChildOfNode2(YlmRef<KZxNode> node1, YlmRef<KZxNode> node2) = 0;
    virtual void GetTopLevelBrowserNodes(YlmRef<KZxFragment> fragment, KZxNodes& nodes) = 0;
    virtual void GetTopLevelBrowserNodes(YlmRef<KZxNode> node, KZxNodes& nodes) = 0;
    virtual YlmRef<KZxNode> GetSiblingNodes(YlmRef<KZxNode> node, KZxNodes& siblings) = 0;
    virtual YlmRef<KZxDirectedConstraint> GetBrowserCollectorParent(YlmRefConst<KZxNode> node) = 0;
    virtual YlmRef<KZxNode> GetBrowserParent(YlmRef<KZxNode> node) = 0;
    virtual void GetBrowserParents(YlmRef<KZxNode> node, KZxNodeSet& parents, bool option) = 0;
    virtual YlmRef<KZxNode> GetTopLevelBrowserParent(YlmRef<KZxNode> node, YlmRef<KZxObject> top) = 0;
    virtual void GetAllBrowserNodesInOrderNoDups(YlmRef<KZxFragment> fragment, KZxNodes& nodes) = 0;
    virtual YlmRef<KZxNode> GetLastNodeVisitedInBrowser(YlmRef<KZxFragment> fragment, bool option) = 0;
    virtual bool IsBodyFolderNode(YlmRef<KZxNode> node) = 0;
    virtual bool IsBodyNode1EqualToAnyNode2(YlmRef<KZxNode> node1, YlmRef<KZxNode> node2) = 0;
    virtual bool DoesBrowserLabelExist(YlmRef<KZxFragment> fragment, const std::wstring& label) = 0;

    // The stop node and the end-of-part marker
    virtual YlmRef<KZxStopNode> GetStopNode(YlmRef<KZxFragment> fragment) = 0;
    virtual YlmRef<KZxNode> GetStopNodeOrEOF(YlmRef<KZxFragment> fragment) = 0;
    virtual bool IsEOFMarker(YlmRef<KZxNode> node) = 0;
    virtual bool IsAnyNodeAboveStopNode(YlmRef<KZxNode> node) = 0;
    virtual bool IsAnyNodeAboveStopNodeOrEOF(YlmRef<KZxNode> node) = 0;
    virtual bool IsNodeJustAboveStopNode(YlmRef<KZxNode> node) = 0;

    // Order
    virtual bool IsAnyNode1AboveAnyNode2(const YlmRef<KZxNode>& node1, const YlmRef<KZxNode>& node2) = 0;
    virtual bool IsAnyNode1BelowAnyNode2(const YlmRef<KZxNode>& node1, const YlmRef<KZxNode>& node2) = 0;
    virtual bool IsContiguous(KZxNodeSet nodes, YlmRef<KZxNode>& first, YlmRef<KZxNode>& last) = 0;
    virtual void SortInBrowserOrder(KZxNodeSet& nodes) = 0;

    // Reordering
    virtual HqxResult DoReorderSurgery(YlmRef<KZxComplexTemplate> container, YlmRef<KZxNode> first,
                                       YlmRef<KZxNode> last, YlmRef<KZxNode> target, EInsertionLocationType location,
                                       bool option, KZxNodePredicate predicate, const bool* flag) = 0;
    virtual HqxResult GetAboveAndBelowNodeSetsInReorder(YlmRef<KZxNode> first, YlmRef<KZxNode> last,
                                                        YlmRef<KZxNode> target, EInsertionLocationType location,
                                                        YlmRef<KZxObject>& oldParent, YlmRef<KZxObject>& newParent,
                                                        KZxNodes& moved, KZxNodes& passed, KZxNodes& others,
                                                        KZxNodes*& above, KZxNodes*& below) = 0;
    virtual HqxResult AdjustChronoIdsEtcForReorder(YlmRef<KZxComplexTemplate> container, YlmRef<KZxNode> node,
                                                   YlmRef<KZxObject> oldParent, YlmRef<KZxNode> target,
                                                   YlmRef<KZxObject> newParent, EInsertionLocationType location,
                                                   KZxNodes moved, KZxNodes* above, KZxNodes* below, KZxNodes passed,
                                                   KZxNodes others, bool option, const bool* flag) = 0;

    // Chrono ids
    virtual bool ResetChronoIds(YlmRef<KZxFragment> fragment) = 0;
    virtual void SyncBodyChronoId(YlmRef<KZxNode> body, YlmRef<KZxNode> node) = 0;
};

/// Two questions that the library asks the host about nodes. It is registered in the same way.
class VEXADIL_API KZxQixPqKzBridgeUtil {
public:
    KZxQixPqKzBridgeUtil();
    KZxQixPqKzBridgeUtil(const KZxQixPqKzBridgeUtil&) = delete;
    KZxQixPqKzBridgeUtil& operator=(const KZxQixPqKzBridgeUtil&) = delete;
    virtual ~KZxQixPqKzBridgeUtil() = 0;

    /// Null when none is registered, which counts as answering no to both.
    static KZxQixPqKzBridgeUtil* Get();

    /// Whether a real may be purged although this node depends on it.
    virtual bool IsIgnoredDependent(YlmRef<KZxNode> dependent) = 0;
    /// Whether the stop node's walk over the browser leaves out this child and all below it.
    virtual bool IsWalkBarrier(YlmRef<KZxNode> browserChild) = 0;
};
