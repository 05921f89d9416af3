/*
 * Checks how fragments number, list, find, move and drop their nodes. A fragment tree draws ids
 * and other counters from its root, or from the primary design unit where there is one, and each
 * fragment keeps a table of nodes in order next to a map by id. Most tests change the graph
 * through one path and then compare table, map and counter, which have to agree. The long tests
 * near the end do the same at scale, with sparse ids, removals and a reload.
 */
#include <support/GraphHost.h>

#include <vexadil/graph/NodeIdInterceptor.h>
#include <vexadil/object/Events.h>
#include <vexadil/templates/DesignUnit.h>

#include <Ojx/FeatureTag.h>

#include <numeric>
#include <random>
#include <unordered_set>

using testing::ElementsAre;
using testing::IsEmpty;

namespace {

using Fragments = GraphTest;

KZxNodes TreeNodesOf(const YlmRef<KZxFragment>& fragment) {
    KZxNodes nodes;
    fragment->GetNodesRecursive(nodes);
    return nodes;
}

TEST_F(Fragments, NumberAnnounceAndOwnTheirNodes) {
    EventLog log(container);
    // The cast to a reference throws if another kind of event arrives, so the log also proves that
    // just node events are heard while it listens.
    log.onEvent = [](const YlmEvent& event) {
        EXPECT_EQ(dynamic_cast<const KZxNodeEvent&>(event).GetMetaType(), YlmMeta<TestState>::Get());
    };
    const KZxNodes states = {State(), State(), State()};
    EXPECT_THAT(IdsOf(states), ElementsAre(1, 2, 3));
    EXPECT_EQ(states[1]->GetFlags(), 0x220u);
    // Taking the log out with exchange empties it, so the next expectation covers only what
    // happens after this point.
    EXPECT_THAT(std::exchange(log.heard, {}), ElementsAre("0<", "0>", "0<", "0>", "0<", "0>"));

    delete states[1].GetTarget();
    EXPECT_THAT(std::exchange(log.heard, {}), ElementsAre("1<", "1>"));
    EXPECT_TRUE(states[1].IsTargetDeleted() && root->GetNode(2, false).IsNull());
    EXPECT_EQ(root->GetFlags(), 0x60u);
    // Deleting node 2 frees its id but does not give it back: the counter stays at 4.
    EXPECT_EQ(root->QueryNextNodeId(), 4u);

    EventLog nodeLog(states[0]);
    // Deleting the container takes its nodes along without telling the container's own listener of
    // each one; a listener on a node hears a single event. The references in states stay usable
    // because they outlive their targets.
    delete container.GetTarget();
    EXPECT_THAT(log.heard, IsEmpty());
    EXPECT_THAT(nodeLog.heard, ElementsAre("30<"));
    EXPECT_EQ(segment->LiveObjectCount(), 0u);
}

TEST_F(Fragments, RefuseANodeThatIsTakenOrLiesElsewhere) {
    const YlmRef<KZxFragment> other = Make<KZxFragment>();
    TestState onStack;
    // The node already belongs to root, the next one lies on the stack outside the segment, and
    // the last is null. Each refusal raises one alert and leaves the fragment's table and flags as
    // they were.
    other->Add(State());
    other->Add(&onStack);
    other->AddNodeWithoutChangingID(nullptr);
    EXPECT_EQ(TakeAlerts(), std::vector<std::wstring>(3, L"Attempting to add bad node to fragment."));
    EXPECT_THAT(other->GetNodes(), IsEmpty());
    EXPECT_EQ(other->GetFlags(), 0u);
}

TEST_F(Fragments, ATreeSharesItsIdsAndListsItsNodesInPreOrder) {
    const YlmRef<KZxFragment> first = Subfragment(root), second = Subfragment(root), deep = Subfragment(first);
    for (const YlmRef<KZxFragment>& fragment : {root, second, root, deep, first})
        Make<TestState>(fragment);
    // The loop numbers root 1 and 3, second 2, deep 4 and first 5. Pre-order lists a fragment's
    // own nodes, then each subfragment with everything below it, hence 1, 3, 5, 4, 2.
    EXPECT_THAT(IdsOf(TreeNodesOf(root)), ElementsAre(1, 3, 5, 4, 2));
    // Started at first, the walk yields deep's node 4 but not first's own node 5, unlike a walk
    // from root, which includes root's nodes.
    EXPECT_THAT(IdsOf(TreeNodesOf(first)), ElementsAre(4));
    // With true, GetNode also looks in direct subfragments, where it finds 2 in second, but not
    // further down: 4 lies in deep, two levels below. SearchForNodes does go through the whole
    // tree.
    EXPECT_TRUE(root->GetNode(2, false).IsNull() && root->GetNode(4, true).IsNull());
    EXPECT_EQ(root->GetNode(2, true), second->GetNodes().at(0));

    KZxNodes even;
    root->SearchForNodes([](YlmRef<KZxNode> node) { return node->GetNodeId() % 2 == 0; }, &even, true);
    EXPECT_THAT(IdsOf(even), ElementsAre(4, 2));
}

TEST_F(Fragments, ATreeSurvivesLoopsMovesAndLostParents) {
    const YlmRef<KZxFragment> upper = Subfragment(root), lower = Subfragment(upper);
    Make<TestState>(lower);
    lower->AddSubfragment(lower);
    lower->AddSubfragment(root);
    // Moves lower directly under root while upper goes on listing it. The walk must therefore go
    // by the parent as well as the list, or node 1 would come up twice.
    root->AddSubfragment(lower);
    // `upper` is no ancestor any more, but still lists it.
    lower->AddSubfragment(upper);
    EXPECT_THAT(lower->GetSubfragments(), IsEmpty());
    EXPECT_THAT(IdsOf(TreeNodesOf(root)), ElementsAre(1));

    delete lower.GetTarget();
    EXPECT_THAT(root->GetSubfragments(), ElementsAre(upper));
    EXPECT_THAT(TreeNodesOf(root), IsEmpty());
    delete container.GetTarget();
    // The container takes its root fragment along, and upper survives as a root of its own rather
    // than pointing at a deleted parent.
    EXPECT_TRUE(upper->GetParentFragment().IsNull());
    EXPECT_EQ(upper->GetRootFragment(), upper);
}

TEST_F(Fragments, ChangeIdsBySwappingOrByMovingTheCounter) {
    const YlmRef<TestState> a = State(), b = State();
    // Id 2 is taken, so the two nodes swap ids and neither is left without one. The later changes
    // to 100 and 5 go to free ids and leave 1 and 2 empty.
    root->ChangeNodeId(a, 2);
    EXPECT_TRUE(root->GetNode(2, false) == a && root->GetNode(1, false) == b);
    root->ChangeNodeId(a, 100);
    root->ChangeNodeId(b, 5);
    EXPECT_TRUE(root->GetNode(1, false).IsNull() && root->GetNode(2, false).IsNull());

    // ResetNodeId never swaps: it refuses the node's own id, an id in use, and 0. When it succeeds
    // it moves the counter past the new id, here from 200 to 201.
    EXPECT_FALSE(root->ResetNodeId(a, 100) || root->ResetNodeId(a, 5) || root->ResetNodeId(a, 0));
    EXPECT_TRUE(root->ResetNodeId(a, 200));
    EXPECT_EQ(root->GetNode(200, false), a);
    EXPECT_EQ(root->QueryNextNodeId(), 201u);

    // A node without an id may take a free one, but has none to swap.
    const YlmRef<TestState> unnumbered = Make<TestState>();
    root->AddNodeWithoutChangingID(unnumbered);
    root->ChangeNodeId(unnumbered, 5);
    // A swap would leave the other node with id 0, so the call changes neither of them.
    EXPECT_TRUE(root->GetNode(5, false) == b && unnumbered->GetNodeId() == 0);
    root->ChangeNodeId(unnumbered, 300);
    EXPECT_EQ(root->GetNode(300, false), unnumbered);
}

TEST_F(Fragments, NeverHandOutAnIdThatANodeBroughtOrWasGiven) {
    const YlmRef<KZxFragment> other = Make<KZxFragment>();
    other->SetNextNodeId(50);
    const YlmRef<TestState> moved = Make<TestState>(other), reset = State();
    // The node has to leave its fragment first, because a fragment refuses a node that still
    // belongs to another. It brings id 50 along, which pushes root's counter to 51.
    other->Remove(moved);
    root->AddNodeWithoutChangingID(moved);
    EXPECT_EQ(root->QueryNextNodeId(), 51u);
    EXPECT_TRUE(root->ResetNodeId(reset, 60));
    EXPECT_EQ(State()->GetNodeId(), 61u);
    // The counter never wraps round to hand out the ids it gave before.
    EXPECT_TRUE(root->ResetNodeId(reset, 0xFFFFFFFF));
    // One past 0xFFFFFFFF would be 0, so that id leaves the counter alone and the next node simply
    // follows 61.
    EXPECT_EQ(State()->GetNodeId(), 62u);
}

TEST_F(Fragments, OnlyTheRootsLivingInterceptorsSkipIds) {
    const YlmRef<KZxFragment> sub = Subfragment(root);
    const KZxFragmentSkipNodeIdInterceptor skipOne(root, 1), skipTwo(root, 2), ignored(sub, 3);
    { const KZxFragmentSkipNodeIdInterceptor gone(root, 3), copy(skipOne); }
    // Querying shows the bare counter and consults no interceptor. Handing out an id passes over 1
    // and 2, and stops at 3 because the two interceptors that named 3 do not count: one sits on a
    // subfragment, the other has been destroyed.
    EXPECT_EQ(sub->QueryNextNodeId(), 1u);
    EXPECT_EQ(sub->GetNextNodeId(), 3u);
}

TEST_F(Fragments, ADesignUnitDrawsIdsFromThePrimaryOne) {
    const auto own = Make<KZxDesignUnit>(GuidFromName("own"), L"Own", container->DisconnectFragment());
    const auto primary = Make<KZxDesignUnit>(GuidFromName("primary"), L"Primary", nullptr);
    KZxQixDesignUnit units(primary);
    // Must come before any node is made: from here on, new nodes in the tree of own take ids from
    // the primary unit's fragment, and a reset id moves that counter too.
    units.ResetDesignUnit(own);
    primary->GetFragment()->SetNextNodeId(40);
    const YlmRef<TestState> drawn = Make<TestState>(Subfragment(root));
    EXPECT_EQ(drawn->GetNodeId(), 40u);
    EXPECT_EQ(primary->GetFragment()->QueryNextNodeId(), 41u);
    EXPECT_TRUE(drawn->GetFragment()->ResetNodeId(drawn, 90));
    EXPECT_EQ(primary->GetFragment()->QueryNextNodeId(), 91u);
    EXPECT_EQ(Make<TestState>()->GetContainerGuid(), own->GetGuid());

    // With the primary fragment now inside root's own tree, root falls back to its own counter.
    // That one still stands at 1, as the earlier ids were drawn elsewhere.
    root->AddSubfragment(primary->GetFragment());
    EXPECT_EQ(root->QueryNextNodeId(), 1u);
}

TEST_F(Fragments, DropDeadWeightSilentlyAndRememberMarks) {
    root->MarkLastNode();
    const KZxNodes states = {State(), State(), State(), State()};
    KZxNodeSet added;
    root->GetNodesAddedAfterLastMark(&added);
    // The mark itself is excluded, so 2 yields nodes 3 and 4.
    root->GetNodesAddedAfterThisMark(2, &added);
    EXPECT_THAT(IdsOf(added), ElementsAre(3, 4));

    EventLog log(container);
    root->RemoveDeadWeight({states[1], nullptr});
    // Reset cuts the node's tie to its fragment but leaves its entry in the table, so deleting it
    // afterwards leaves a null entry behind. RemoveNullNodes clears that one and reports it.
    states[2]->Reset();
    delete states[2].GetTarget();
    EXPECT_EQ(root->RemoveNullNodes(), 1u);
    EXPECT_THAT(IdsOf(root->GetNodes()), ElementsAre(1, 4));
    EXPECT_TRUE(states[1]->GetFragment().IsNull() && root->GetNode(2, false).IsNull());
    EXPECT_THAT(log.heard, IsEmpty());
}

TEST_F(Fragments, DropTheDeadWeightItselfNotWhatSharesItsId) {
    const KZxNodes states = {State(), State()};
    const YlmRef<KZxFragment> other = Make<KZxFragment>();
    const YlmRef<TestState> foreign = Make<TestState>(other), twin = Make<TestState>(other);
    other->Remove(twin);
    root->AddNodeWithoutChangingID(twin);
    ASSERT_THAT(IdsOf(root->GetNodes()), ElementsAre(1, 2, 2));

    // Both nodes share an id with a node that must stay: twin with the second state, foreign with
    // the first. Removal has to compare the node itself, and it passes over foreign, which belongs
    // to another fragment.
    root->RemoveDeadWeight({twin, foreign});
    EXPECT_EQ(root->GetNodes(), states);
    EXPECT_TRUE(root->GetNode(1, false) == states[0] && root->GetNode(2, false) == states[1]);
    EXPECT_TRUE(twin->GetFragment().IsNull() && foreign->GetFragment() == other);
}

TEST_F(Fragments, RemoveTheFirstEntryOfANodeListedTwice) {
    // Listed again under a new id, or under none, which the id map cannot tell apart; whether or not a load read the
    // table since.
    for (const bool keepsId : {false, true}) {
        for (const bool reloads : {false, true}) {
            SCOPED_TRACE(testing::Message()
                         << (keepsId ? "without an id" : "with a new id") << (reloads ? ", reloaded" : ""));
            // The fixture is set up once per test, so each of the four combinations clears the
            // segment and builds a new container and root.
            segment->Clear();
            container = Make<TestContainer>();
            root = container->GetFragment();
            const YlmRef<TestState> a = State(), twice = State(), b = State();
            // Makes the node forget its fragment, so root accepts it again, while the old entry at
            // index 1 stays and the table lists the node twice.
            twice->Reset();
            keepsId ? root->AddNodeWithoutChangingID(twice) : root->Add(twice);
            if (reloads)
                ReloadGraph();
            const std::uint32_t id = keepsId ? 0 : 4;
            ASSERT_THAT(IdsOf(root->GetNodes()), ElementsAre(1, id, 3, id));
            root->Remove(root->GetNodes()[1]);
            EXPECT_THAT(IdsOf(root->GetNodes()), ElementsAre(1, 3, id));
        }
    }
}

TEST_F(Fragments, FollowATagThroughNestedFragments) {
    struct Nest : TestState {
        using TestState::TestState;
        // Answers true even while nested is null, which lets the first lookup check a node that
        // leads to no fragment.
        bool HasNestedFragmentForNaming(YlmRef<KZxFragment>& fragment, bool&, bool) override {
            fragment = nested;
            return true;
        }
        YlmRef<KZxFragment> nested;
    };
    const YlmRef<Nest> nest = Make<Nest>(root);
    const YlmRef<TestState> plain = State();
    EXPECT_TRUE(root->GetNode({1, 1}).IsNull());
    nest->nested = Make<KZxFragment>();
    const YlmRef<TestState> inner = Make<TestState>(nest->nested);

    // The numbers are followed one by one from the root, even when asked of a subfragment. Node 2
    // is plain and opens no nested fragment, so 1 is looked up in root again and finds nest; the
    // last 1 is then looked up in the nested fragment and finds inner.
    EXPECT_EQ(Subfragment(root)->GetNode({2, 1, 1}), inner);
    EXPECT_EQ(root->GetNode({2, 2}), plain);
    EXPECT_EQ(root->GetLeafFragment({1}, true, false), nest->nested);
    EXPECT_TRUE(root->GetNode({9, 1}).IsNull() && root->GetNode({}).IsNull());
}

TEST_F(Fragments, HoldAHundredThousandNodes) {
    constexpr std::uint32_t kCount = 100000;
    for (std::uint32_t id = 1; id <= kCount; ++id)
        State();
    // Ids start at 1 and the table at 0, so node id stands at id - 1. ASSERT stops at the first
    // mismatch instead of reporting up to 100,000 of them.
    for (std::uint32_t id = 1; id <= kCount; ++id)
        ASSERT_EQ(root->GetNode(id, false), root->GetNodes()[id - 1]);
    for (std::uint32_t id = kCount; id > kCount / 2; --id)
        delete root->GetNode(id, false).GetTarget();

    std::vector<std::uint32_t> expected(kCount / 2);
    std::iota(expected.begin(), expected.end(), 1);
    EXPECT_EQ(IdsOf(root->GetNodes()), expected);
    EXPECT_EQ(root->QueryNextNodeId(), kCount + 1);
}

TEST_F(Fragments, FindEveryNodeByIdAfterRenumberingAndRemovals) {
    constexpr std::uint32_t kCount = 3000;
    KZxNodes nodes;
    for (std::uint32_t id = 1; id <= kCount; ++id)
        nodes.push_back(State());
    // Far-apart ids with a common stride, and holes all through the id map's probe sequences.
    for (std::uint32_t id = 3; id <= kCount; id += 3)
        root->ChangeNodeId(nodes[id - 1], id << 16);
    // Odd multiples of 5 delete from the front and even ones from the back: 5 takes index 4, 10
    // takes index 2990. The indices end in 4 and in 0, so no node is deleted twice.
    for (std::uint32_t id = 5; id <= kCount; id += 5)
        delete nodes[id % 2 ? id - 1 : kCount - id].GetTarget();

    for (const YlmRef<KZxNode>& node : nodes) {
        if (node.HasTarget()) {
            ASSERT_EQ(root->GetNode(node->GetNodeId(), false), node) << node->GetNodeId();
        }
    }
    EXPECT_EQ(std::ranges::count_if(nodes, [](const YlmRef<KZxNode>& node) { return node.HasTarget(); }),
              std::ssize(root->GetNodes()));
    // Node 5 kept its id and node 15 had moved to 15 << 16; both were deleted, so neither id may
    // find a leftover entry.
    EXPECT_TRUE(root->GetNode(5, false).IsNull() && root->GetNode(15 << 16, false).IsNull());
}

TEST_F(Fragments, FindEveryNodeByIdThroughRandomRenumberingAndAReload) {
    // Ids among those that the nodes hold, ids a little past them, which the id map may only take in later, and ids
    // far off.
    std::mt19937 random(7);
    KZxNodes nodes;
    for (int count = 0; count < 10; ++count)
        nodes.push_back(State());
    // An id far enough past the others to be hashed, then one that makes the array by id reach past it.
    EXPECT_TRUE(root->ResetNodeId(nodes[0], 120) && root->ResetNodeId(nodes[1], 95));
    EXPECT_TRUE(root->GetNode(120, false) == nodes[0] && root->GetNode(95, false) == nodes[1]);
    // Checks both directions: each listed node is found by its id, and random ids are found
    // exactly when a node holds them. It reads root's table rather than nodes, so it still works
    // after the reload. A failed ASSERT leaves only this lambda, not the test.
    const auto check = [&] {
        std::unordered_set<std::uint32_t> held;
        for (const YlmRef<KZxNode>& node : root->GetNodes()) {
            held.insert(node->GetNodeId());
            ASSERT_EQ(root->GetNode(node->GetNodeId(), false), node) << node->GetNodeId();
        }
        for (int probe = 0; probe < 50; ++probe) {
            const std::uint32_t id = random() % (8 * root->GetNodes().size() + 600);
            ASSERT_EQ(root->GetNode(id, false).IsNotNull(), held.contains(id) && id != 0) << id;
        }
    };
    for (int step = 0; step < 3000; ++step) {
        if (nodes.empty() || random() % 4 == 0) {
            nodes.push_back(State());
            continue;
        }
        const YlmRef<KZxNode>& node = nodes[random() % nodes.size()];
        const auto near = static_cast<std::uint32_t>(4 * nodes.size() + 300);
        // One id in 16 lies far off, at 1000000 or just above; the others reach from 1 to 4 * size
        // + 300, so with 10 nodes up to 340. Many are taken, which exercises both the swap and the
        // refusal.
        const std::uint32_t id = random() % 16 == 0 ? 1000000 + random() % 1000 : 1 + random() % near;
        if (random() % 8 == 0)
            delete node.GetTarget();
        else if (random() % 2 == 0)
            root->ChangeNodeId(node, id);
        else
            root->ResetNodeId(node, id);
        // Drops references to deleted nodes so that later steps pick living ones. The reference
        // node above must not be used after this, since erasing shifts the elements.
        std::erase_if(nodes, [](const YlmRef<KZxNode>& each) { return !each.HasTarget(); });
        if (step % 100 == 0)
            check();
    }
    check();
    ReloadGraph();
    check();
}

TEST_F(Fragments, ATreeSharesItsCounters) {
    const YlmRef<KZxFragment> sub = Subfragment(root);
    const HqxGUID guid = GuidFromName("Holes");
    // Each call hands out a number and moves on, whichever fragment is asked, so root gets 1 and
    // sub gets 2. GetCurrentCounterNumber shows the 3 that comes next.
    EXPECT_EQ(root->GetCounter(guid), 1u);
    EXPECT_EQ(sub->GetCounter(guid), 2u);
    EXPECT_EQ(root->GetCurrentCounterNumber(guid), 3u);
    EXPECT_EQ(root->DefaultVariableName(), L"KZxVar0");
    EXPECT_EQ(sub->DefaultVariableName(), L"KZxVar1");
    EXPECT_EQ(sub->GetEquationName(), L"e0");
    sub->ResetNextDimensionNumber(INT32_MAX);
    EXPECT_EQ(root->GetDimensionName(), L"d2147483647");
    // After INT32_MAX the dimension number wraps round to INT32_MIN, unlike the node id counter,
    // which never wraps.
    EXPECT_EQ(root->GetNextDimensionNumber(), INT32_MIN);
}

} // namespace
