/*
 * Checks the browser side of the graph: ordered child lists, label notices to a host's cache,
 * consumer lists, the forwarders to a host's implementation, and the comparison of wrappers.
 * Listed attaches browser information to a new node, and info is one such attribute that several
 * tests work on. Host objects take effect by being constructed and stop when destroyed, so their
 * scopes and order of destruction are part of what is tested.
 */
#include <support/GraphHost.h>

#include <vexadil/browser/MvxObject.h>

#include <JWMx/Rep.h>
#include <Qix/BrowserCache.h>

using testing::ElementsAre;

namespace {

class Browser : public GraphTest {
protected:
    YlmRef<KZxNode> Listed(std::uint32_t chronoId) {
        const YlmRef<KZxNode> node = State();
        Make<KZxBrowserInfoAttribute>(node, chronoId, HqxGUID());
        return node;
    }

    const YlmRef<KZxBrowserInfoAttribute> info = GetAttribute<KZxBrowserInfoAttribute>(Listed(5));
};

TEST_F(Browser, ChildrenAreKeptInOrderOfChronoId) {
    const YlmRef<KZxNode> two = Listed(2), five = Listed(5), nine = Listed(9), alsoFive = Listed(5), fresh = Listed(0);
    for (const YlmRef<KZxNode>& child : {nine, five, two, alsoFive, two})
        EXPECT_TRUE(info->AddChild(child, false));
    // With true, a node that is already listed is refused, whereas the loop above could add two
    // twice with false. A node without browser information and null are refused either way.
    EXPECT_FALSE(info->AddChild(five, true) || info->AddChild(State(), false) || info->AddChild(nullptr, false));
    // A chrono id of 0 counts as not yet given: adding the node assigns 1, which puts it ahead of
    // both entries of two.
    EXPECT_TRUE(info->AddChild(fresh, true));
    EXPECT_EQ(fresh->GetChronoId(), 1u);
    EXPECT_THAT(info->GetChildren(), ElementsAre(fresh, two, two, five, alsoFive, nine));

    delete fresh.GetTarget();
    GetAttribute<KZxBrowserInfoAttribute>(nine)->SetChronoId(3);
    info->SortNodes();
    EXPECT_TRUE(info->RemoveChild(five));
    EXPECT_FALSE(info->RemoveChild(five));
    // Changing 9 to 3 moves nine between two and alsoFive. The second entry of two has gone by
    // now, and the deleted fresh stands last, as a dead node compares less than none of the
    // living.
    EXPECT_THAT(info->GetChildren(), ElementsAre(two, nine, alsoFive, fresh));
    EXPECT_TRUE(KZxBrowserInfoAttribute::BrowserNodeCompare_Node1LessThanNode2(two, nine));
    EXPECT_FALSE(KZxBrowserInfoAttribute::BrowserNodeCompare_Node1LessThanNode2(two, fresh));
    EXPECT_EQ(KZxBrowserInfoAttribute::GetNextChronoId(Make<KZxNode>()), 0u);
}

TEST_F(Browser, TheHostsCacheHearsOfLabels) {
    struct Cache : YlmImplements<QixBrowserCache> {
        using YlmImplements::YlmImplements;
        bool IsEnabled() const override { return true; }
        // An empty log stands for an uninitialized cache, so Initialize has to be called before
        // the first label and, because it writes to the log, is not called again.
        bool IsInitialized() const override { return !log.empty(); }
        void Initialize(YlmRef<KZxFragment>) override { log += L"init"; }
        void AddLabel(const std::wstring& label) override { log += L" +" + label; }
        void RemoveLabel(const std::wstring& label) override { log += L" -" + label; }
        std::wstring log;
    } cache(database.Interfaces());
    for (const wchar_t* label : {L"A", L"A", L"", L"B"})
        info->SetLabel(label);
    delete info.GetTarget();
    const YlmRef<KZxNode> node = Listed(1);
    node->SetBrowserLabel(L"C");
    delete node.GetTarget();
    // Setting A again removes it before adding it. Deleting the attribute withdraws its label B,
    // but deleting the node afterwards logs no removal of C.
    EXPECT_EQ(cache.log, L"init +A -A +A +B -B +C");
}

TEST_F(Browser, RemovingAConsumerTellsWhetherNoneIsLeft) {
    const YlmRef<KZxNode> first = State(), second = State();
    KZxBrowserConsumerAttribute consumers(State(), first);
    consumers.AddConsumer(first);
    EXPECT_FALSE(consumers.RemoveConsumer(second));
    // The first consumer was given to the constructor and added again, yet one removal empties the
    // list, so a repeated consumer counts once.
    EXPECT_TRUE(consumers.RemoveConsumer(first));
}

TEST_F(Browser, WithoutAnImplementationTheForwardersAnswerNothing) {
    const YlmRef<KZxNode> node = root->GetNodes().front();
    KZxNodes nodes;
    KZxBrowserUtil::GetTopLevelBrowserNodes(root, nodes);
    {
        const IdleBrowser other;
        EXPECT_EQ(KZxQixBrowserUtil::Get(), &other);
    }
    EXPECT_EQ(KZxQixBrowserUtil::Get(), nullptr);
    KZxBrowserUtil::GetTopLevelBrowserNodes(root, nodes);
    EXPECT_THAT(nodes, ElementsAre(node));
    EXPECT_TRUE(KZxBrowserUtil::GetStopNode(root).IsNull() && KZxBrowserUtil::GetBrowserChildren(node).empty());
    EXPECT_FALSE(KZxBrowserUtil::IsEOFMarker(node));
    EXPECT_TRUE(KZxBrowserUtil::MakeBrowserVisible(nodes, {}, {}, KZxBrowserUtil::kAfter).IsOk());
}

TEST_F(Browser, DestroyingAnOlderImplementationKeepsTheNewerRegistered) {
    struct Bridge : KZxQixPqKzBridgeUtil {
        bool IsIgnoredDependent(YlmRef<KZxNode>) override { return false; }
        bool IsWalkBarrier(YlmRef<KZxNode>) override { return true; }
    };
    // Held by pointer so that the older objects can be destroyed first; plain locals would go in
    // reverse order. An implementation must unregister only if it is still the current one.
    auto olderBrowser = std::make_unique<IdleBrowser>();
    auto olderBridge = std::make_unique<Bridge>();
    const IdleBrowser browser;
    const Bridge bridge;
    olderBrowser.reset();
    olderBridge.reset();
    EXPECT_EQ(KZxQixBrowserUtil::Get(), &browser);
    EXPECT_EQ(KZxQixPqKzBridgeUtil::Get(), &bridge);
}

TEST_F(Browser, WrappersCompareByObjectThenClientId) {
    const JWMxRep rep(&database);
    const YlmRef<KZxNode> node = State();
    KZxMvxObject wrapper(node), retyped(node, Mvx::ObjectTypeEnum{1}), younger(State());
    EXPECT_EQ(wrapper.Type(), TestState::kObjectType);
    EXPECT_EQ(wrapper.Rep(), &rep);
    EXPECT_TRUE(wrapper.Equals(&retyped));
    retyped.SetClientID(-1);
    younger.SetClientID(-2);
    // The object decides before the client id: younger sorts after wrapper although its id of -2
    // is the lowest. Between wrappers of one object the id decides, and the object type plays no
    // part.
    EXPECT_TRUE(retyped.Less(&wrapper) && wrapper.Less(&younger));
    EXPECT_FALSE(wrapper.Equals(&retyped) || wrapper.Equals(nullptr) || wrapper.Less(nullptr));
}

} // namespace
