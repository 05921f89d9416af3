/*
 * Answers the operations of the browser interface with neutral values: a default result, a null
 * reference, false, or no action at all. Arguments are ignored, so a container or reference that
 * is passed in to be filled keeps what the caller put there. No call changes the object, so calls
 * may come in any order and one never influences another. A test that overrides one operation
 * should therefore also override those whose answers have to agree with it.
 */
#pragma once

#include <vexadil/browser/BrowserUtil.h>

/// A browser that does nothing, for a test to override the operations that it cares about.
class IdleBrowser : public KZxQixBrowserUtil {
public:
    // A derived class that declares one MakeBrowserVisible hides the other two overloads for calls
    // made through the derived type, unless it has a using-declaration for them. Calls through a
    // KZxQixBrowserUtil reference still reach all three.
    HqxResult MakeBrowserVisible(KZxNodes, YlmRef<KZxObject>, YlmRef<KZxObject>, EInsertionLocationType) override {
        return {};
    }
    // The attribute comes back null, so a caller that goes on to use it needs an override here.
    YlmRef<KZxBrowserInfoAttribute> MakeBrowserVisible(YlmRef<KZxNode>, YlmRef<KZxObject>, const std::wstring&,
                                                       YlmRef<KZxObject>, EInsertionLocationType) override {
        return {};
    }
    YlmRef<KZxBrowserInfoAttribute> MakeBrowserVisible(YlmRef<KZxNode>, YlmRef<KZxObject>, YlmRef<KZxObject>,
                                                       EInsertionLocationType) override {
        return {};
    }
    void MakeBrowserInvisible(YlmRef<KZxNode>) override {}
    HqxResult MakeBrowserInfoAttribute(YlmRef<KZxNode>, YlmRef<KZxNode>, bool, EInsertionLocationType) override {
        return {};
    }
    void MakeLastInBrowser(YlmRef<KZxNode>) override {}
    bool HideBrowserChild(YlmRef<KZxNode>, YlmRef<KZxNode>) override { return false; }
    bool UnHideBrowserChild(YlmRef<KZxNode>, YlmRef<KZxNode>) override { return false; }
    bool RemoveBrowserChild(YlmRef<KZxNode>, YlmRef<KZxNode>) override { return false; }
    bool AppendNestedBrowserChild(YlmRef<KZxObject>, YlmRef<KZxNode>, bool) override { return false; }
    bool NestBrowserNode(YlmRef<KZxNode>, YlmRef<KZxNode>, YlmRef<KZxNode>) override { return false; }
    void MakeBrowserChildren(YlmRef<KZxNode>, KZxNodeSet, KZxNodePairPredicate) override {}
    YlmRef<KZxNode> MakeTopLevelBrowserNode(YlmRef<KZxNode>, KZxNodePairPredicate) override { return {}; }
    bool ShouldBeAtTopLevel(YlmRef<KZxNode>, YlmRef<KZxNode>, const KZxNodeSet&, KZxNodePairPredicate) override {
        return false;
    }
    bool SortChildNodes(YlmRef<KZxNode>, const KZxNodes&) override { return false; }
    void UpdateBrowserChildrenVecsForDeletedNodes(YlmRef<KZxFragment>, const KZxNodeSet&) override {}
    // The return type is a reference, so the empty list has to be a member: a temporary would
    // dangle as soon as the call returned. The reference holds for as long as this object lives.
    const KZxNodes& GetBrowserChildren(YlmRef<KZxObject>) override { return m_none; }
    // Neither clears nor appends. A caller that passes a list of two nodes gets the same two back,
    // so it has to start from an empty list if it is to see no children.
    void GetBrowserChildren(YlmRef<KZxObject>, KZxNodes&) override {}
    void GetBrowserChildrenRecursively(YlmRef<KZxObject>, KZxNodes&, bool) override {}
    void GetBrowserChildrenRecursively(YlmRef<KZxObject>, KZxNodeSet&, bool) override {}
    bool IsNode1ChildOfNode2(YlmRef<KZxNode>, YlmRef<KZxNode>) override { return false; }
    void GetTopLevelBrowserNodes(YlmRef<KZxFragment>, KZxNodes&) override {}
    void GetTopLevelBrowserNodes(YlmRef<KZxNode>, KZxNodes&) override {}
    YlmRef<KZxNode> GetSiblingNodes(YlmRef<KZxNode>, KZxNodes&) override { return {}; }
    YlmRef<KZxDirectedConstraint> GetBrowserCollectorParent(YlmRefConst<KZxNode>) override { return {}; }
    YlmRef<KZxNode> GetBrowserParent(YlmRef<KZxNode>) override { return {}; }
    void GetBrowserParents(YlmRef<KZxNode>, KZxNodeSet&, bool) override {}
    YlmRef<KZxNode> GetTopLevelBrowserParent(YlmRef<KZxNode>, YlmRef<KZxObject>) override { return {}; }
    void GetAllBrowserNodesInOrderNoDups(YlmRef<KZxFragment>, KZxNodes&) override {}
    YlmRef<KZxNode> GetLastNodeVisitedInBrowser(YlmRef<KZxFragment>, bool) override { return {}; }
    bool IsBodyFolderNode(YlmRef<KZxNode>) override { return false; }
    bool IsBodyNode1EqualToAnyNode2(YlmRef<KZxNode>, YlmRef<KZxNode>) override { return false; }
    bool DoesBrowserLabelExist(YlmRef<KZxFragment>, const std::wstring&) override { return false; }
    YlmRef<KZxStopNode> GetStopNode(YlmRef<KZxFragment>) override { return {}; }
    // Null even as the fallback: no end marker is offered, which agrees with IsEOFMarker returning
    // false.
    YlmRef<KZxNode> GetStopNodeOrEOF(YlmRef<KZxFragment>) override { return {}; }
    bool IsEOFMarker(YlmRef<KZxNode>) override { return false; }
    bool IsAnyNodeAboveStopNode(YlmRef<KZxNode>) override { return false; }
    bool IsAnyNodeAboveStopNodeOrEOF(YlmRef<KZxNode>) override { return false; }
    bool IsNodeJustAboveStopNode(YlmRef<KZxNode>) override { return false; }
    // For the same pair this and the next function both return false, so code that infers one
    // order from the absence of the other needs an override.
    bool IsAnyNode1AboveAnyNode2(const YlmRef<KZxNode>&, const YlmRef<KZxNode>&) override { return false; }
    bool IsAnyNode1BelowAnyNode2(const YlmRef<KZxNode>&, const YlmRef<KZxNode>&) override { return false; }
    // The two node references keep their old values, so they carry no answer when the result is
    // false.
    bool IsContiguous(KZxNodeSet, YlmRef<KZxNode>&, YlmRef<KZxNode>&) override { return false; }
    void SortInBrowserOrder(KZxNodeSet&) override {}
    HqxResult DoReorderSurgery(YlmRef<KZxComplexTemplate>, YlmRef<KZxNode>, YlmRef<KZxNode>, YlmRef<KZxNode>,
                               EInsertionLocationType, bool, KZxNodePredicate, const bool*) override {
        return {};
    }
    // None of the outputs is assigned. A list pointer that the caller left uninitialised is still
    // uninitialised after the call, whatever the returned result says, so set both pointers to
    // null beforehand.
    HqxResult GetAboveAndBelowNodeSetsInReorder(YlmRef<KZxNode>, YlmRef<KZxNode>, YlmRef<KZxNode>,
                                                EInsertionLocationType, YlmRef<KZxObject>&, YlmRef<KZxObject>&,
                                                KZxNodes&, KZxNodes&, KZxNodes&, KZxNodes*&, KZxNodes*&) override {
        return {};
    }
    HqxResult AdjustChronoIdsEtcForReorder(YlmRef<KZxComplexTemplate>, YlmRef<KZxNode>, YlmRef<KZxObject>,
                                           YlmRef<KZxNode>, YlmRef<KZxObject>, EInsertionLocationType, KZxNodes,
                                           KZxNodes*, KZxNodes*, KZxNodes, KZxNodes, bool, const bool*) override {
        return {};
    }
    bool ResetChronoIds(YlmRef<KZxFragment>) override { return false; }
    void SyncBodyChronoId(YlmRef<KZxNode>, YlmRef<KZxNode>) override {}

private:
    // No member function writes to it, so the list that GetBrowserChildren hands out stays empty.
    KZxNodes m_none;
};
