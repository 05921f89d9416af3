#include <vexadil/browser/BrowserUtil.h>

namespace {

KZxQixBrowserUtil* browser = nullptr;
KZxQixPqKzBridgeUtil* bridge = nullptr;

} // namespace

KZxQixBrowserUtil::KZxQixBrowserUtil() {
    browser = this;
}

// A host may make a newer implementation before it destroys the older one, which must not unregister the newer.
KZxQixBrowserUtil::~KZxQixBrowserUtil() {
    if (browser == this)
        browser = nullptr;
}

KZxQixBrowserUtil* KZxQixBrowserUtil::Get() {
    return browser;
}

KZxQixPqKzBridgeUtil::KZxQixPqKzBridgeUtil() {
    bridge = this;
}

KZxQixPqKzBridgeUtil::~KZxQixPqKzBridgeUtil() {
    if (bridge == this)
        bridge = nullptr;
}

KZxQixPqKzBridgeUtil* KZxQixPqKzBridgeUtil::Get() {
    return bridge;
}

namespace KZxBrowserUtil {

HqxResult MakeBrowserVisible(KZxNodes nodes, YlmRef<KZxObject> parent, YlmRef<KZxObject> sibling,
                             EInsertionLocationType location) {
    return browser ? browser->MakeBrowserVisible(std::move(nodes), parent, sibling, location) : HqxResult();
}

YlmRef<KZxBrowserInfoAttribute> MakeBrowserVisible(YlmRef<KZxNode> node, YlmRef<KZxObject> parent,
                                                   const std::wstring& label, YlmRef<KZxObject> sibling,
                                                   EInsertionLocationType location) {
    return browser ? browser->MakeBrowserVisible(node, parent, label, sibling, location) : nullptr;
}

YlmRef<KZxBrowserInfoAttribute> MakeBrowserVisible(YlmRef<KZxNode> node, YlmRef<KZxObject> parent,
                                                   YlmRef<KZxObject> sibling, EInsertionLocationType location) {
    return browser ? browser->MakeBrowserVisible(node, parent, sibling, location) : nullptr;
}

void MakeBrowserInvisible(YlmRef<KZxNode> node) {
    if (browser)
        browser->MakeBrowserInvisible(node);
}

HqxResult MakeBrowserInfoAttribute(YlmRef<KZxNode> node, YlmRef<KZxNode> sibling, bool option,
                                   EInsertionLocationType location) {
    return browser ? browser->MakeBrowserInfoAttribute(node, sibling, option, location) : HqxResult();
}

void MakeLastInBrowser(YlmRef<KZxNode> node) {
    if (browser)
        browser->MakeLastInBrowser(node);
}

bool HideBrowserChild(YlmRef<KZxNode> parent, YlmRef<KZxNode> child) {
    return browser && browser->HideBrowserChild(parent, child);
}

bool UnHideBrowserChild(YlmRef<KZxNode> parent, YlmRef<KZxNode> child) {
    return browser && browser->UnHideBrowserChild(parent, child);
}

bool RemoveBrowserChild(YlmRef<KZxNode> parent, YlmRef<KZxNode> child) {
    return browser && browser->RemoveBrowserChild(parent, child);
}

bool AppendNestedBrowserChild(YlmRef<KZxObject> parent, YlmRef<KZxNode> child, bool option) {
    return browser && browser->AppendNestedBrowserChild(parent, child, option);
}

bool NestBrowserNode(YlmRef<KZxNode> node, YlmRef<KZxNode> oldParent, YlmRef<KZxNode> newParent) {
    return browser && browser->NestBrowserNode(node, oldParent, newParent);
}

void MakeBrowserChildren(YlmRef<KZxNode> parent, KZxNodeSet children, KZxNodePairPredicate predicate) {
    if (browser)
        browser->MakeBrowserChildren(parent, children, predicate);
}

YlmRef<KZxNode> MakeTopLevelBrowserNode(YlmRef<KZxNode> node, KZxNodePairPredicate predicate) {
    return browser ? browser->MakeTopLevelBrowserNode(node, predicate) : nullptr;
}

bool ShouldBeAtTopLevel(YlmRef<KZxNode> node, YlmRef<KZxNode> parent, const KZxNodeSet& nodes,
                        KZxNodePairPredicate predicate) {
    return browser && browser->ShouldBeAtTopLevel(node, parent, nodes, predicate);
}

bool SortChildNodes(YlmRef<KZxNode> parent, const KZxNodes& children) {
    return browser && browser->SortChildNodes(parent, children);
}

void UpdateBrowserChildrenVecsForDeletedNodes(YlmRef<KZxFragment> fragment, const KZxNodeSet& deleted) {
    if (browser)
        browser->UpdateBrowserChildrenVecsForDeletedNodes(fragment, deleted);
}

const KZxNodes& GetBrowserChildren(YlmRef<KZxObject> parent) {
    static const KZxNodes none;
    return browser ? browser->GetBrowserChildren(parent) : none;
}

void GetBrowserChildren(YlmRef<KZxObject> parent, KZxNodes& children) {
    if (browser)
        browser->GetBrowserChildren(parent, children);
}

void GetBrowserChildrenRecursively(YlmRef<KZxObject> parent, KZxNodes& children, bool option) {
    if (browser)
        browser->GetBrowserChildrenRecursively(parent, children, option);
}

void GetBrowserChildrenRecursively(YlmRef<KZxObject> parent, KZxNodeSet& children, bool option) {
    if (browser)
        browser->GetBrowserChildrenRecursively(parent, children, option);
}

bool IsNode1ChildOfNode2(YlmRef<KZxNode> node1, YlmRef<KZxNode> node2) {
    return browser && browser->IsNode1ChildOfNode2(node1, node2);
}

void GetTopLevelBrowserNodes(YlmRef<KZxFragment> fragment, KZxNodes& nodes) {
    if (browser)
        browser->GetTopLevelBrowserNodes(fragment, nodes);
}

void GetTopLevelBrowserNodes(YlmRef<KZxNode> node, KZxNodes& nodes) {
    if (browser)
        browser->GetTopLevelBrowserNodes(node, nodes);
}

YlmRef<KZxNode> GetSiblingNodes(YlmRef<KZxNode> node, KZxNodes& siblings) {
    return browser ? browser->GetSiblingNodes(node, siblings) : nullptr;
}

YlmRef<KZxDirectedConstraint> GetBrowserCollectorParent(YlmRefConst<KZxNode> node) {
    return browser ? browser->GetBrowserCollectorParent(node) : nullptr;
}

YlmRef<KZxNode> GetBrowserParent(YlmRef<KZxNode> node) {
    return browser ? browser->GetBrowserParent(node) : nullptr;
}

void GetBrowserParents(YlmRef<KZxNode> node, KZxNodeSet& parents, bool option) {
    if (browser)
        browser->GetBrowserParents(node, parents, option);
}

YlmRef<KZxNode> GetTopLevelBrowserParent(YlmRef<KZxNode> node, YlmRef<KZxObject> top) {
    return browser ? browser->GetTopLevelBrowserParent(node, top) : nullptr;
}

void GetAllBrowserNodesInOrderNoDups(YlmRef<KZxFragment> fragment, KZxNodes& nodes) {
    if (browser)
        browser->GetAllBrowserNodesInOrderNoDups(fragment, nodes);
}

YlmRef<KZxNode> GetLastNodeVisitedInBrowser(YlmRef<KZxFragment> fragment, bool option) {
    return browser ? browser->GetLastNodeVisitedInBrowser(fragment, option) : nullptr;
}

bool IsBodyFolderNode(YlmRef<KZxNode> node) {
    return browser && browser->IsBodyFolderNode(node);
}

bool IsBodyNode1EqualToAnyNode2(YlmRef<KZxNode> node1, YlmRef<KZxNode> node2) {
    return browser && browser->IsBodyNode1EqualToAnyNode2(node1, node2);
}

bool DoesBrowserLabelExist(YlmRef<KZxFragment> fragment, const std::wstring& label) {
    return browser && browser->DoesBrowserLabelExist(fragment, label);
}

YlmRef<KZxStopNode> GetStopNode(YlmRef<KZxFragment> fragment) {
    return browser ? browser->GetStopNode(fragment) : nullptr;
}

YlmRef<KZxNode> GetStopNodeOrEOF(YlmRef<KZxFragment> fragment) {
    return browser ? browser->GetStopNodeOrEOF(fragment) : nullptr;
}

bool IsEOFMarker(YlmRef<KZxNode> node) {
    return browser && browser->IsEOFMarker(node);
}

bool IsAnyNodeAboveStopNode(YlmRef<KZxNode> node) {
    return browser && browser->IsAnyNodeAboveStopNode(node);
}

bool IsAnyNodeAboveStopNodeOrEOF(YlmRef<KZxNode> node) {
    return browser && browser->IsAnyNodeAboveStopNodeOrEOF(node);
}

bool IsNodeJustAboveStopNode(YlmRef<KZxNode> node) {
    return browser && browser->IsNodeJustAboveStopNode(node);
}

bool IsAnyNode1AboveAnyNode2(const YlmRef<KZxNode>& node1, const YlmRef<KZxNode>& node2) {
    return browser && browser->IsAnyNode1AboveAnyNode2(node1, node2);
}

bool IsAnyNode1BelowAnyNode2(const YlmRef<KZxNode>& node1, const YlmRef<KZxNode>& node2) {
    return browser && browser->IsAnyNode1BelowAnyNode2(node1, node2);
}

bool IsContiguous(KZxNodeSet nodes, YlmRef<KZxNode>& first, YlmRef<KZxNode>& last) {
    return browser && browser->IsContiguous(nodes, first, last);
}

void SortInBrowserOrder(KZxNodeSet& nodes) {
    if (browser)
        browser->SortInBrowserOrder(nodes);
}

HqxResult DoReorderSurgery(YlmRef<KZxComplexTemplate> container, YlmRef<KZxNode> first, YlmRef<KZxNode> last,
                           YlmRef<KZxNode> target, EInsertionLocationType location, bool option,
                           KZxNodePredicate predicate, const bool* flag) {
    return browser ? browser->DoReorderSurgery(container, first, last, target, location, option, predicate, flag)
                   : HqxResult();
}

HqxResult GetAboveAndBelowNodeSetsInReorder(YlmRef<KZxNode> first, YlmRef<KZxNode> last, YlmRef<KZxNode> target,
                                            EInsertionLocationType location, YlmRef<KZxObject>& oldParent,
                                            YlmRef<KZxObject>& newParent, KZxNodes& moved, KZxNodes& passed,
                                            KZxNodes& others, KZxNodes*& above, KZxNodes*& below) {
    return browser ? browser->GetAboveAndBelowNodeSetsInReorder(first, last, target, location, oldParent, newParent,
                                                                moved, passed, others, above, below)
                   : HqxResult();
}

HqxResult AdjustChronoIdsEtcForReorder(YlmRef<KZxComplexTemplate> container, YlmRef<KZxNode> node,
                                       YlmRef<KZxObject> oldParent, YlmRef<KZxNode> target, YlmRef<KZxObject> newParent,
                                       EInsertionLocationType location, KZxNodes moved, KZxNodes* above,
                                       KZxNodes* below, KZxNodes passed, KZxNodes others, bool option,
                                       const bool* flag) {
    return browser ? browser->AdjustChronoIdsEtcForReorder(container, node, oldParent, target, newParent, location,
                                                           std::move(moved), above, below, std::move(passed),
                                                           std::move(others), option, flag)
                   : HqxResult();
}

bool ResetChronoIds(YlmRef<KZxFragment> fragment) {
    return browser && browser->ResetChronoIds(fragment);
}

void SyncBodyChronoId(YlmRef<KZxNode> body, YlmRef<KZxNode> node) {
    if (browser)
        browser->SyncBodyChronoId(body, node);
}

} // namespace KZxBrowserUtil
