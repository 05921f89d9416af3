/*
 * Places features, states and a KZxStopNode in a test graph and checks which nodes the stop node
 * counts as inputs and which as outputs. The fixture shows features in the browser, and it is the
 * order and nesting there that decide the lists. One test runs the graph's compute up to the stop
 * node, another puts a host's answers between the walk and its result. The last test leaves the
 * stop node aside and sorts a group against its members.
 */
#include <support/GraphHost.h>

#include <vexadil/browser/BrowserUtil.h>
#include <vexadil/compute/ComputeContext.h>
#include <vexadil/graph/Group.h>
#include <vexadil/graph/StopNode.h>

#include <Mvx/NameKey.h>
#include <Qix/FeatExtLibUtil.h>
#include <Qix/FeatureUtils.h>
#include <Qix/Sketch.h>

namespace {

class StopNode : public GraphTest {
protected:
    // Makes a constraint with no inputs or outputs, so its place in the browser is the only thing
    // that can tie it to a stop node. Calls have to follow the wanted browser order, and a null
    // parent shows the feature without one.
    YlmRef<TestConstraint> Feature(const YlmRef<KZxObject>& parent = {}) {
        const auto feature = Constraint({}, {});
        browser.Show(feature, parent);
        return feature;
    }

    KZxComputeContext context;
};

TEST_F(StopNode, EndsAComputeWhereItStandsInTheBrowser) {
    const auto above = Feature();
    const auto stop = Make<KZxStopNode>(root);
    const auto below = Feature();
    above->onCompute = [&](KZxComputeContext*) {
        above->SetComatose();
        return HqxResult();
    };
    // Set beforehand so that the exact comparison of the flags below proves that the compute
    // removed it.
    stop->SetFlag(KZxStopNode::kClearedByCompute);
    root->ComputeAll(&context, stop);
    EXPECT_EQ(std::pair(above->computeCount, below->computeCount), std::pair(1, 0));
    EXPECT_EQ(stop->GetFlags(), KZxNode::kSceneVisible | KZxNode::kComputeLast);

    // With a new chrono id and the dependency change reported, the same compute call gets past the
    // old place of the stop: above goes from 1 to 2 and below from 0 to 1.
    stop->InitializeChronoId();
    root->DependencyChange(stop, false);
    root->ComputeAll(&context, stop);
    EXPECT_EQ(std::pair(above->computeCount, below->computeCount), std::pair(2, 1));
}

// The child of the body folder is in neither list, and nor is sinker, which stands before the stop
// with its flag off. After the stop, lastSinker comes first although it was shown after state. The
// producer was never shown and is reached only through state.
TEST_F(StopNode, CollectsWhatHangsOnTheNodesAboveAndBelow) {
    const auto first = Feature(), child = Feature(first), folder = Feature(), sinker = Feature();
    Feature(folder);
    browser.bodyFolders.insert(folder);
    sinker->SetSinkerFlag(false);
    const auto stop = Make<KZxStopNode>(root);
    const auto state = State();
    const auto producer = Constraint({}, {state});
    browser.Show(state);
    const auto lastSinker = Feature();
    lastSinker->SetSinkerFlag(false);

    EXPECT_EQ(InputsOf(*stop), (KZxNodes{first, child, folder}));
    EXPECT_EQ(OutputsOf(*stop), (KZxNodes{lastSinker, state, producer}));
}

// The child hangs under left, under right and under itself. It is listed once for each of the two
// parents, and the loop adds no third entry.
TEST_F(StopNode, MeetsAChildUnderEachParentButDoesNotFollowALoop) {
    const auto top = Feature(), left = Feature(top), right = Feature(top), child = Feature(left);
    browser.Show(child, right);
    GetAttribute<KZxBrowserInfoAttribute>(child)->AddChild(child, false);
    EXPECT_EQ(InputsOf(*Make<KZxStopNode>(root)), (KZxNodes{top, left, child, right, child}));
}

TEST_F(StopNode, AsksTheHostAboutSharedNodesBarriersAndLibraryFeatures) {
    struct Host : YlmImplements<QixSketch>,
                  YlmImplements<QixFeatureUtils>,
                  YlmImplements<QixFeatExtLibUtil>,
                  KZxQixPqKzBridgeUtil {
        // Two of the interfaces go into the set of the test's database, the library one into the
        // static set.
        explicit Host(YlmInterfaceSet* set)
            : YlmImplements<QixSketch>(set), YlmImplements<QixFeatureUtils>(set), YlmImplements<QixFeatExtLibUtil>(
                                                                                      Ylm::StaticInterfaceSet()) {}
        bool IsCollectedWithParent(const YlmRef<KZxNode>& node) override { return node == sketch; }
        YlmRef<KZxNode> GetLibraryFeature(const YlmRef<KZxNode>& node) override {
            return node == sketch ? node : nullptr;
        }
        void GetLibraryFeatureNodes(const YlmRef<KZxNode>&, KZxNodeSet& nodes) override { nodes.insert(libraryNode); }
        bool IsIgnoredDependent(YlmRef<KZxNode>) override { return false; }
        bool IsWalkBarrier(YlmRef<KZxNode> child) override { return child == barrier; }
        YlmRef<KZxNode> sketch, barrier, libraryNode;
    } host(database.Interfaces());

    const auto parent = Feature();
    host.sketch = Feature(parent);
    host.barrier = Feature(parent);
    host.libraryNode = State();
    // The unnamed third child is shared but not collected with its parent, so it is missing below.
    // The barrier is left unshared, so only IsWalkBarrier can account for its absence.
    for (const YlmRef<KZxNode>& shared : KZxNodes{parent, host.sketch, Feature(parent)})
        shared->MarkShared();
    EXPECT_EQ(InputsOf(*Make<KZxStopNode>(root)), (KZxNodes{parent, host.sketch, host.libraryNode}));
}

TEST_F(StopNode, IsNamedEndOfPart) {
    MvxObjectNameKey key;
    EXPECT_TRUE(Make<KZxStopNode>(root)->BuildObjectNameKey(key, true));
    EXPECT_EQ(key.GetString(), L"End of Part");
}

// The group is made first and its members after it, yet the ids come out as 2, 3, 1: membership
// outranks the order of creation.
TEST_F(GraphTest, AGroupComesAfterItsMembers) {
    struct Group : KZxGroup {
        using KZxGroup::KZxGroup;
        void GetMembers(KZxNodes& out) const override { out = members; }
        KZxNodes members;
    };
    const auto group = Make<Group>(root);
    group->members = {State(), State()};
    KZxNodeSet order;
    root->GetAllNodesSorted(&order);
    EXPECT_THAT(IdsOf(order), testing::ElementsAre(2, 3, 1));
}

} // namespace
