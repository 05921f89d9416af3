/*
 * Checks the layer beneath the graph: flag words, attribute chains, copies, visiting, name keys,
 * dumps and entity events, and how nodes deal with their fragment and container. Most tests make
 * objects through the fixture, and some put nodes on the stack to see how they manage without a
 * fragment. References do not own their targets here, so a test can delete an object and go on
 * asking about the dead reference. Tests that change static state, such as the software release or
 * an event lock, have to put it back for those that follow.
 */
#include <support/GraphHost.h>

#include <vexadil/browser/MvxObject.h>
#include <vexadil/object/Events.h>
#include <vexadil/object/Visitor.h>

#include <Mvx/NameKey.h>
#include <Ojx/NameTable.h>
#include <Qix/ObjectNameKey.h>

using testing::ElementsAre;
using testing::IsEmpty;

namespace {

// The smallest attribute possible; constructing it with an owner already appends it to that
// owner's chain.
struct Tag : KZxAttribute {
    explicit Tag(const YlmRef<KZxObject>& owner) : KZxAttribute(owner) {}
};

using Chain = std::vector<YlmRef<KZxAttribute>>;

/// Also checks the links that lead back.
Chain ChainOf(const YlmRef<KZxObject>& owner) {
    Chain chain;
    for (auto each = owner->GetAttributeChain(); each.IsNotNull(); each = each->next()) {
        EXPECT_EQ(each->OwnerNode(), owner);
        // The head must have no predecessor, and each later attribute must point back to the one
        // just visited.
        EXPECT_EQ(each->previous(), chain.empty() ? nullptr : chain.back());
        chain.push_back(each);
    }
    return chain;
}

using Objects = GraphTest;

TEST_F(Objects, HealthOnlyAddsUpToDeadInOneCall) {
    // Health bits are compared rather than merged: 0x2 then 0x4 gives 0x4, and 0x6 results only
    // when both bits come in one call or were there before. Other bits are simply added: on 0x4,
    // the word 0xA contributes its 0x8 but loses its 0x2, which gives 0xC.
    const struct {
        std::uint32_t before, bits, after;
    } cases[] = {{0x2, 0x4, 0x4}, {0x4, 0xA, 0xC}, {0x6, 0x4, 0x6}, {0x6, 0x2, 0x6}, {0, 0x6, 0x6}, {0x4, 0x6, 0x6}};
    for (const auto& [before, bits, after] : cases) {
        KZxObject object;
        object.SetFlag(before);
        object.SetFlag(bits);
        EXPECT_EQ(object.GetFlags(), after) << before << " and " << bits;
    }
    KZxObject object;
    object.SetDead(true);
    // The setters differ from the raw flags: `SetSick` does not lift a dead object, but
    // `SetComatose` does change it, whereas adding 0x4 to 0x6 left 0x6.
    object.SetSick();
    EXPECT_TRUE(object.IsDead());
    object.SetComatose();
    EXPECT_TRUE(object.IsComatose());
}

TEST_F(Objects, AChainStaysWholeAsAttributesComeMoveAndGo) {
    const YlmRef<KZxObject> first = Make<KZxObject>(), second = Make<KZxObject>();
    const YlmRef<KZxAttribute> a = Make<Tag>(first), b = Make<Tag>(first), c = Make<Tag>(first), d = Make<Tag>(first);
    // Adding an attribute to the owner it already has neither duplicates nor moves it. Adding one
    // to another owner takes it out of the first chain.
    first->AddAttribute(a);
    second->AddAttribute(b);
    EXPECT_THAT(ChainOf(first), ElementsAre(a, c, d));
    // An attribute of another object and a null one are both refused without changing a chain.
    EXPECT_FALSE(first->DeleteAttribute(b) || first->DeleteAttribute(nullptr));
    EXPECT_TRUE(first->DeleteAttribute(a));
    EXPECT_THAT(ChainOf(first), ElementsAre(c, d));

    // Deleting the owner deletes the attributes still in its chain; `b` survives because it had
    // moved away.
    delete first.GetTarget();
    EXPECT_TRUE(c.IsTargetDeleted() && d.IsTargetDeleted());
    EXPECT_THAT(ChainOf(second), ElementsAre(b));
    EXPECT_TRUE(Tag(nullptr).OwnerNode().IsNull());
}

TEST_F(Objects, CopiesAndAssignmentLeaveTheOriginalsAlone) {
    const YlmRef<TestState> state = State();
    const YlmRef<Tag> a = Make<Tag>(state), b = Make<Tag>(state);
    {
        const TestState stateCopy(*state);
        // The copies must not link themselves into the chain, or their destruction at the end of
        // the block would damage it. The head and the tail are both tried because each has a
        // neighbour on one side only.
        const Tag headCopy(*a), tailCopy(*b);
        EXPECT_TRUE(stateCopy.GetAttributeChain().IsNull());
        *a = *b;
    }
    EXPECT_THAT(ChainOf(state), ElementsAre(a, b));
    // The copied state did not register with the root either: id 1 still finds the original, and
    // no second node appeared.
    EXPECT_EQ(root->GetNode(1, false), state);
    EXPECT_THAT(IdsOf(root->GetNodes()), ElementsAre(1));
}

TEST_F(Objects, AVisitorMeetsAttributesFirstAndTheMostSpecificClassLast) {
    struct Visitor : KZxNodeVisitorVexadil {
        using KZxNodeVisitorVexadil::Visit;
        void Visit(KZxObject*) override { log += 'o'; }
        void Visit(KZxAttribute*) override { log += 'a'; }
        void Visit(KZxNode*) override { log += 'n'; }
        void Visit(KZxConstraint*) override { log += 'c'; }
        void Visit(KZxDirectedConstraint*) override { log += 'd'; }
        std::string log;
    } visitor;
    const YlmRef<TestConstraint> constraint = Constraint({}, {});
    Make<Tag>(constraint);
    Make<Tag>(constraint);
    constraint->Accept(&visitor);
    // Each of the two tags gives "oa", from general to specific, and then the constraint itself
    // gives "oncd".
    EXPECT_EQ(visitor.log, "oaoaoncd");
}

TEST_F(Objects, AParentsNameKeyComesFromTheHostOrElseFromItsLabel) {
    struct Child : TestState {
        using TestState::TestState;
        YlmRef<KZxObject> GetObjectNameKeyParent() override { return parent; }
        YlmRef<KZxObject> parent;
    };
    struct Host : YlmImplements<QixObjectNameKey> {
        using YlmImplements::YlmImplements;
        bool BuildKey(const YlmRef<KZxObject>&, MvxObjectNameKey& key) override {
            // The key is filled even when the answer is no, so the checks for "Body" also show
            // that a refused key is discarded.
            key.SetString(L"Hosted");
            return knows;
        }
        bool knows = false;
    } host(database.Interfaces());
    const YlmRef<Child> child = Make<Child>(root);
    const YlmRef<TestState> parent = State();
    child->parent = parent;

    MvxObjectNameKey key;
    browser.Show(child);
    // Being shown is not enough: a child without a label has no key.
    EXPECT_FALSE(child->BuildObjectNameKey(key, false));
    child->SetBrowserLabel(L"Hole");
    // The child's own text is filled in although the call fails, because its parent has no label
    // yet. A caller therefore has to look at the result, not just at the key.
    EXPECT_FALSE(child->BuildObjectNameKey(key, true));
    EXPECT_TRUE(key.GetString() == L"Hole" && !key.GetParentKey());
    browser.Show(parent)->SetLabel(L"Body");
    ASSERT_TRUE(child->BuildObjectNameKey(key, true));
    EXPECT_EQ(key.GetParentKey()->GetString(), L"Body");
    // Once the host knows the parent, its text wins over the label that is still there.
    host.knows = true;
    ASSERT_TRUE(child->BuildObjectNameKey(key, true));
    EXPECT_EQ(key.GetParentKey()->GetString(), L"Hosted");
}

TEST_F(Objects, ANodeDescribesItselfAndItsNeighbours) {
    const YlmRef<TestState> input = State();
    const YlmRef<TestConstraint> constraint = Constraint({input}, {});
    browser.Show(constraint)->SetLabel(L"Cut");
    constraint->SetSick();
    constraint->MarkComputePending();

    std::vector<std::wstring> lines;
    constraint->Dump_Name(lines);
    YlmDumpAttrs attributes;
    constraint->Dump_Attributes(attributes);
    for (const auto& [name, value] : attributes.Lines())
        lines.push_back(name + L"=" + value);
    // The name parts come first and the attributes follow in the order they were dumped. The id is
    // 2 because the input took 1.
    EXPECT_THAT(lines, ElementsAre(L"TestConstraint", L"\"Cut\"", L"[id=2]", L"=", L"Flags=%FN5Sick%FN0",
                                   L"BrowserVisible=true", L"NodeId=2", L"Flags=Behind", L"Flags=SceneVisible",
                                   L"Birthday=-1", L"Flags=ComputePending"));

    std::wstring label;
    std::vector<IDumpObj*> children;
    constraint->Dump_Children(IDumpObj::kPredecessors, label, children);
    EXPECT_EQ(label, L"Predecessors");
    // The child is the input node itself, not a temporary made for the dump.
    EXPECT_THAT(children, ElementsAre(input.GetTarget()));
}

using Nodes = GraphTest;

TEST_F(Nodes, TellTheContainerOfEditsUnlessDetached) {
    const YlmRef<TestState> a = State(), b = State();
    // The two calls together leave a single notice for `a`.
    a->MarkEdited(false);
    a->MarkEdited(true);
    root->SetDetached();
    // In a detached fragment the edit flag is still set, but the container does not hear of it.
    // `MarkBehind` gets through regardless, as does the label change at the end.
    b->MarkEdited(true);
    EXPECT_TRUE(b->IsEdited());
    EXPECT_THAT(container->changedNodes, ElementsAre(a));
    b->MarkBehind();
    EXPECT_THAT(container->changedNodes, ElementsAre(a, b));

    EventLog log(container);
    a->SetBrowserLabel(L"Any");
    EXPECT_THAT(log.heard, ElementsAre("2<", "2>"));
}

TEST_F(Nodes, OutsideAFragmentHaveNoNeighboursAndTellNobody) {
    TestState state;
    TestConstraint sinker;
    KZxNodeSet purged;
    sinker.SetSinkerFlag(false);
    state.SetFixed();
    state.MarkEdited(true);
    EXPECT_EQ(state.GetFlags(), 0x10210u);
    // With no neighbours nothing holds a node back, whether or not a set for the purged nodes is
    // given.
    EXPECT_TRUE(state.IsPurgeable({}, nullptr) && sinker.IsPurgeable({}, &purged));
    EXPECT_THAT(state.GetDeleteNominees(), IsEmpty());
    EXPECT_THAT(InputsOf(sinker), IsEmpty());
    EXPECT_TRUE(state.GetContainerGuid().IsNull() && TestStateSet().GetCollector().IsNull());
}

TEST_F(Nodes, CountNeighboursThatAreGoneWhenDeleting) {
    const YlmRef<TestState> input = State(), output = State();
    const YlmRef<TestConstraint> constraint = Constraint({input}, {output});
    // The references stay in the constraint's lists after their targets are gone, and such a dead
    // neighbour still counts.
    delete input.GetTarget();
    delete output.GetTarget();
    EXPECT_THAT(constraint->GetDeleteNominees(), ElementsAre(input));
    EXPECT_FALSE(constraint->IsPurgeable({}, nullptr)) << "a dependent that is gone still holds it back";
    // Naming the dead output among the nodes that go is enough to release the constraint, so the
    // match works on the reference and needs no living target.
    EXPECT_TRUE(constraint->IsPurgeable({output}, nullptr));
    KZxNodeSet purged;
    EXPECT_FALSE(constraint->IsPurgeable({}, &purged)) << "with a purge set too";
    EXPECT_TRUE(constraint->IsPurgeable({output}, &purged));
}

TEST_F(Nodes, ShareTheirContainersFirstNameTable) {
    const YlmRef<OjxNameTable> table = Make<OjxNameTable>();
    State()->SetContainerNameTable(table);
    // The container keeps the table it was given first and ignores this one. Each call goes
    // through a new node, so the table cannot be stored with the node.
    State()->SetContainerNameTable(Make<OjxNameTable>());
    EXPECT_EQ(State()->GetContainerNameTable(), table);
    EXPECT_EQ(State()->GetContainerGuid(), container->GetGuid());
}

TEST_F(Nodes, RestoreOnlyTheHealthThatWasCachedLast) {
    const YlmRef<TestState> state = State();
    state->CacheValue();
    state->SetDead(true);
    // The second cached value replaces the first, so restoring brings back dead rather than the
    // original health.
    state->CacheValue();
    // Needed before `SetSick`, which would leave a dead node dead.
    state->SetHealthy();
    state->SetSick();
    // Set after caching and still there after restoring, because only the health is put back.
    state->MarkShared();
    state->RestoreValue();
    EXPECT_TRUE(state->IsDead() && state->IsShared());
    EXPECT_THAT(ChainOf(state), IsEmpty());
}

TEST_F(Nodes, BlockComputesUpToTheReleaseThatTheyName) {
    const std::uint32_t running = HqxVersionInfo::Software().MajorRelease();
    constexpr std::uint32_t kNewer = YlmAuxData::c_CurrentBuildVer + 1;
    const struct {
        std::uint32_t release, version;
        bool blocks;
    } cases[] = {{running + 1, kNewer, true}, {running, kNewer, false}, {running + 1, kNewer - 1, false}};
    // Puts the first row exactly on the named release, which still blocks, and the second row one
    // release past it, which does not. In the third row the version is not newer than the current
    // one, so the release does not matter.
    HqxVersionInfo::Software().SetMajorRelease(running + 1);
    for (const auto& [release, version, blocks] : cases) {
        const YlmRef<TestState> state = State();
        state->SetAsComputeBlockingNode(release, version);
        EXPECT_EQ(state->HasUnsupportedAuxData(), blocks) << release << ", " << version;
    }
    // The release is shared by the whole process. The loop uses only `EXPECT` checks, which carry
    // on after a failure; an `ASSERT` there would return without this reset.
    HqxVersionInfo::Software().SetMajorRelease(running);
}

TEST(BitLayout, OpensAGapInAFlagWord) {
    // In the first row bits 16 and 17 move up by three, 0x00030000 to 0x00180000, while bit 0
    // stays. In the third, bit 0 moves to bit 2 and bit 31 is pushed out of the word. The other
    // two rows come back unchanged.
    const struct {
        std::uint32_t code, value, expected;
    } cases[] = {{163, 0x00030001, 0x00180001}, {10, 0x3, 0x3}, {2, 0x80000001, 0x4}, {325, 0xF000000F, 0xF000000F}};
    for (const auto& [code, value, expected] : cases) {
        std::uint32_t result = 0;
        ChangeBitLayout(code, value, result);
        EXPECT_EQ(result, expected) << code;
    }
}

using EntityEvents = GraphTest;

TEST_F(EntityEvents, TheEditLockEndsWithAnyCreatedOrClonedEvent) {
    // The raw pointer outlives the temporary reference, since the state lives on in the root.
    TestState* state = State().GetTarget();
    {
        const KZxEntityEvent locking(segment, KZxEntityEvent::kCloned, 0x4001330);
        // An edited event that comes and goes does not end the lock; it is released when the
        // cloned event is destroyed at the end of the block.
        KZxEntityEvent(state, KZxEntityEvent::kEdited).CancelIt();
        EXPECT_TRUE(KZxEntityEvent::GetEventLock(KZxEntityEvent::kEdited));
    }
    EXPECT_FALSE(KZxEntityEvent::GetEventLock(KZxEntityEvent::kEdited));

    // While deletion is locked, a state that is otherwise valid is refused. A constraint is
    // refused even without the lock.
    KZxEntityEvent::SetEventLock(KZxEntityEvent::kDeleted, true);
    EXPECT_FALSE(KZxEntityEvent::ValidEntity(state));
    KZxEntityEvent::SetEventLock(KZxEntityEvent::kDeleted, false);
    EXPECT_TRUE(KZxEntityEvent::ValidEntity(state));
    EXPECT_FALSE(KZxEntityEvent::ValidEntity(Constraint({}, {}).GetTarget()));
}

TEST_F(EntityEvents, ACopyOutlivesItsSourceWithRecordsAndContextObjects) {
    TestState* state = State().GetTarget();
    std::unique_ptr<YlmEvent> copy;
    {
        KZxEntityEvent event(state, KZxEntityEvent::kEdited);
        event.GetEditContext().push_back(std::make_shared<MvxObjectEditRecord>(L"Value", 2.5));
        event.AddContextObject(state);
        // The source event is destroyed at the end of this block, so the checks after it read only
        // what the copy holds.
        copy = event.Copy();
        EXPECT_TRUE(event.Equal(copy.get()));
        EXPECT_FALSE(KZxEntityEvent(State().GetTarget(), KZxEntityEvent::kEdited).Equal(copy.get()));
    }
    // Casting to a reference throws if the copy is of another type, which ends the test here.
    const auto& kept = dynamic_cast<const KZxEntityEvent&>(*copy);
    EXPECT_EQ(kept.GetEditContext().front()->GetName(), L"Value");
    EXPECT_EQ(kept.GetContextObjects().at(0).Object()->KZxObj()->Object(), state);
    EXPECT_EQ(kept.GetContextObjects().at(0).Path().Database(), &database);
    EXPECT_TRUE(kept.GetTarget().IsEmpty());
}

} // namespace
