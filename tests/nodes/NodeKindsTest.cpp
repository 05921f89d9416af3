/*
 * Checks how constraints, states, collectors and transforms behave in a small graph. Most tests
 * build a few nodes from raw flag words or values, call one operation and compare the flags,
 * neighbours or matrices that result. The constraint tests follow health and suppression from
 * inputs to outputs, and the state tests cover purging, fixing and copying into another document.
 * Some collector and transform tests install a local host interface and show how its answer
 * changes the result.
 */
#include <support/GraphHost.h>

#include <vexadil/graph/StateCollector.h>
#include <vexadil/graph/StopNode.h>
#include <vexadil/graph/Transform.h>
#include <vexadil/object/Events.h>

#include <Qix/FeatExtLibUtil.h>
#include <Qix/FeatureUtils.h>

using testing::ElementsAre;
using testing::IsEmpty;
using testing::UnorderedElementsAre;

namespace {

/// In a list of flag words: no node at all.
constexpr std::uint32_t kMissing = ~0u;

class Constraints : public GraphTest {
protected:
    YlmRef<TestState> Flagged(std::uint32_t flags) {
        // Gives a null reference, which the callers hand on as a missing input or member.
        if (flags == kMissing)
            return {};
        const YlmRef<TestState> state = State();
        // The state must carry exactly the given word, so whatever flags it was created with go
        // first.
        state->ClearFlags();
        state->SetFlag(flags);
        return state;
    }
};

TEST_F(Constraints, FoldTheFlagsAndHealthOfTheirInputs) {
    // Flags are merged under the mask: 0x20 and 0x2 give 0x22. Health bits are not merged, the
    // higher value wins: 0x2 and 0x4 give 0x4, not 0x6. Health ignores the mask, so 0x2 under mask
    // 0x20 gives no flags but health 0x2. A missing input adds no flags yet counts as health 0x4,
    // which an input of 0x6 still outranks.
    const struct {
        std::uint32_t first, second, mask, flags, health;
    } cases[] = {
        {0x20, 0x2, ~0u, 0x22, 0x2}, {0x2, 0x4, ~0u, 0x4, 0x4},  {0x2, 0, 0x20, 0, 0x2}, {0x4, 0, 0x2, 0, 0x4},
        {0x4, 0x2, 0x2, 0x4, 0x4},   {0, kMissing, ~0u, 0, 0x4}, {0, 0, ~0u, 0, 0},      {0x6, kMissing, 6, 0x6, 0x6},
    };
    for (const auto& [first, second, mask, flags, health] : cases) {
        const YlmRef<TestConstraint> constraint = Constraint({Flagged(first), Flagged(second)}, {});
        EXPECT_EQ(constraint->GetDependencyFlags(mask), flags) << first << ", " << second;
        EXPECT_EQ(constraint->GetHealthFlags(), health) << first << ", " << second;
    }
}

TEST_F(Constraints, FilterTheirInputsWhileTheFilterAsksThemAgain) {
    const YlmRef<TestState> sick = Flagged(KZxObject::kSick), healthy = Flagged(0);
    const YlmRef<TestConstraint> constraint = Constraint({sick, healthy, sick}, {});
    // Calls back into the constraint whose dependencies are being filtered at that moment, so the
    // two walks over the inputs must not share working storage.
    const KZxEdgeFilter keepsSickWhileInputsAreSick = [](YlmRef<KZxNode> input, YlmRef<KZxNode> reader) {
        return Ylm::Cast<KZxConstraint>(reader)->GetInputHealthStatus() == KZxObject::kSick && input->IsSick();
    };
    KZxDependencies kept;
    constraint->GetFilteredDependencies(&kept, keepsSickWhileInputsAreSick);
    // The sick state was listed twice and is kept twice; filtering does not merge duplicates.
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_TRUE(kept[0].GetNode() == sick && kept[1].GetNode() == sick);
}

/// Asks a constraint about its inputs after `main` has returned, as a host's static object may.
struct QuestionAtExit {
    // This object is set up before `main`, so it is destroyed after objects that are first built
    // during a test. The question therefore arrives when those are already gone. No test can
    // report a failure by then, hence the abort.
    ~QuestionAtExit() {
        if (!isAsked)
            return;
        // Declared before the constraint that reads it, so it is destroyed after it.
        TestState input;
        input.ClearFlags();
        input.SetFlag(KZxObject::kSick);
        const TestConstraint constraint({}, {&input}, {});
        if (constraint.GetInputHealthStatus() != KZxObject::kSick)
            std::abort();
    }
    bool isAsked = false;
} questionAtExit;

TEST_F(Constraints, AnswerEvenAsTheProcessEnds) {
    // Asked here first, so that whatever the library keeps for such questions is made before the question at exit.
    EXPECT_EQ(Constraint({Flagged(KZxObject::kSick)}, {})->GetInputHealthStatus(), KZxObject::kSick);
    // Arms the question at exit, so a run that filters out this test asks nothing.
    questionAtExit.isAsked = true;
}

TEST_F(Constraints, PassHealthAndSuppressionFromInputToOutput) {
    // Only an input of 0x404 hands on suppression, and it arrives as 0x804: 0x400 has become
    // 0x800. With 0x402 or 0x400 the suppression stops at the input. An input of 0x406 is passed
    // on as 0x4, so what reads a dead node does not become dead itself.
    const struct {
        std::uint32_t input, passed;
        std::vector<std::uint32_t> announced;
    } cases[] = {{0x404, 0x804, {3, 2}}, {0x4, 0x4, {}}, {0x402, 0x2, {}}, {0x406, 0x4, {}}, {0x400, 0, {}}};
    for (const auto& [input, passed, announced] : cases) {
        // A fresh container restarts the node ids, so `a` is 1, `b` is 2 and `c` is 3 in each row.
        // The announced {3, 2} thus means the constraint first, then its output.
        container = Make<TestContainer>();
        root = container->GetFragment();
        const YlmRef<TestState> a = Flagged(input), b = State();
        // The null output has to be stepped over for the health to reach `b`.
        const YlmRef<TestConstraint> c = Constraint({a}, {nullptr, b});
        KZxNodes heard;
        EventLog log(container);
        log.onEvent = [&heard](const YlmEvent& event) {
            EXPECT_TRUE(event.Event() == KZxNodeEvent::kChanged && event.IsAfter());
            heard.push_back(dynamic_cast<const KZxNodeEvent&>(event).GetNode());
        };
        // The constraint takes over its inputs' state first; the last of the three calls then
        // hands it to the outputs.
        c->PropagateSuppressionToSelf();
        c->PropagateHealthToSelf();
        c->PropagateHealthAndSuppressionToDependents();
        EXPECT_EQ(c->GetFlags() & 0xC06, passed) << input;
        EXPECT_EQ(b->GetFlags() & 0xC06, passed) << input;
        EXPECT_EQ(IdsOf(heard), announced) << input;
    }
}

TEST_F(Constraints, ADeadOnePassesNothingOn) {
    const YlmRef<TestState> output = State();
    const YlmRef<TestConstraint> constraint = Constraint({}, {output});
    // The output stays healthy, since a dead constraint does not touch its dependents.
    constraint->SetDead(true);
    constraint->PropagateHealthAndSuppressionToDependents();
    EXPECT_TRUE(output->IsHealthy());
}

TEST_F(Constraints, ASinkerHangsBelowTheFirstStopNode) {
    const YlmRef<TestState> input = State();
    const YlmRef<TestConstraint> sinker = Constraint({input}, {});
    sinker->SetSinkerFlag(true);
    // The later call decides: passing false leaves a sinker that computes only if edited.
    sinker->SetSinkerFlag(false);
    EXPECT_TRUE(sinker->IsComputeOnlyIfEditedSinker());
    EXPECT_THAT(InputsOf(*sinker), ElementsAre(input));

    const YlmRef<KZxStopNode> first = Make<KZxStopNode>(root);
    Make<KZxStopNode>(root);
    // The stop node comes ahead of the real input. The second stop node adds no edge, and the
    // filter below removes the first one's edge again.
    EXPECT_THAT(InputsOf(*sinker), ElementsAre(first, input));
    KZxDependencies filtered;
    sinker->GetFilteredDependencies(&filtered, KZxNodeUtil::AvoidsStopNodes);
    EXPECT_TRUE(filtered.size() == 1 && filtered[0].GetNode() == input);
}

using States = GraphTest;

TEST_F(States, GoOnlyWhenTheirProducersOtherOutputsCanGoToo) {
    const YlmRef<TestState> state = State(), sibling = State();
    const YlmRef<TestConstraint> producer = Constraint({}, {state, sibling}), reader = Constraint({sibling}, {});
    // The nominees for deletion are the producer and the producer's other output, not the state
    // itself.
    EXPECT_THAT(state->GetDeleteNominees(), ElementsAre(producer, sibling));
    // The sibling is still read by `reader`, so the producer has to stay and with it the state.
    // Naming `reader` among the nodes that go as well lifts the block.
    EXPECT_FALSE(state->IsPurgeable({}, nullptr));
    EXPECT_TRUE(state->IsPurgeable({reader}, nullptr));

    // Shows the state beneath the reader, so that only the reader is a top-level node in the
    // browser.
    browser.Show(state, browser.Show(reader)->OwnerNode());
    Make<KZxStopNode>(root);
    EXPECT_TRUE(state->IsPurgeable({reader}, nullptr)) << "a stop node holds nothing back";
    EXPECT_FALSE(reader->IsPurgeable({}, nullptr)) << "a top-level node is never purged";
}

TEST_F(States, ThePurgeTestEndsWhenTwoConstraintsWriteTheSameStates) {
    const YlmRef<TestState> first = State(), second = State();
    // Going from a state to its producer, to the other output and on to that one's producers leads
    // back to the start. The test has to notice nodes it has already met, or it would not end.
    Constraint({}, {first, second});
    Constraint({}, {first, second});
    EXPECT_TRUE(first->IsPurgeable({}, nullptr));
    // A reader of `second` also holds `first` back, because the same constraints write both.
    Constraint({second}, {});
    EXPECT_FALSE(first->IsPurgeable({}, nullptr));
}

TEST_F(States, TellTheFragmentOnlyOfARealChangeOfFixedness) {
    const YlmRef<TestState> state = State();
    // The order matters, as each step starts from the one before: unfixing an unfixed state is
    // silent, fixing it tells, fixing it again is silent, unfixing it tells.
    for (const auto& [fix, tells] : {std::pair{false, false}, {true, true}, {true, false}, {false, true}}) {
        // Wipes the mark of the previous step, which would otherwise pass for a new one.
        root->ClearFlags();
        fix ? state->SetFixed() : state->SetUnFixed();
        EXPECT_EQ(root->IsFlagOn(KZxFragment::kConstraintChanged), tells) << fix;
    }
}

TEST_F(States, MakeADefaultInAnotherDocumentEvenWithoutAFragment) {
    YlmSegment* other = database.CreateSegment(L"Other");
    const YlmRef<KZxFragment> target = Ylm::New<KZxFragment>(other);
    const YlmRef<TestState> loose = Make<TestState>(nullptr, 2.5), held = State(4.0);
    // Both copies must end up in the other document without leaving an object behind in this one.
    const std::size_t objectCount = segment->LiveObjectCount();
    EXPECT_EQ(Ylm::Cast<TestState>(loose->MakeDefault(target))->value, 2.5);
    EXPECT_EQ(Ylm::Cast<TestState>(held->MakeDefault(target))->value, 4.0);
    EXPECT_THAT(IdsOf(target->GetNodes()), ElementsAre(1, 2));
    EXPECT_TRUE(loose->GetFragment().IsNull());
    EXPECT_EQ(segment->LiveObjectCount(), objectCount);
}

TEST_F(States, AskTheExtractionsCallbacksExceptThatASetAlwaysContinues) {
    // The first context has no callbacks, and that counts as consent. The second refuses through
    // its first callback only, so the question about an extracted input node is still answered
    // with yes.
    KZxExtractionContext silent, refusing([](YlmRef<KZxNode>, KZxExtractionContext*) { return false; }, nullptr);
    EXPECT_TRUE(State()->ContinueExtraction(&silent) && State()->ExtractedInputNode(&refusing));
    EXPECT_FALSE(State()->ContinueExtraction(&refusing));
    EXPECT_TRUE(TestStateSet().ContinueExtraction(&refusing));
}

class Collectors : public Constraints {
protected:
    const YlmRef<TestStateSet> set = Make<TestStateSet>(root);
    const YlmRef<KZxStateCollector> collector = Make<KZxStateCollector>(set, root);
};

TEST_F(Collectors, AreComatoseOnlyWhenAWholeClassOfStatesIsLost) {
    // Health is judged per class of state. No states, or only missing ones, give 4. One missing
    // next to a healthy one gives 0, and {0, 4} gives 2 because one of the class is left. {6, 4}
    // gives 4 although the other class is healthy, and {0, 4} with the other class at 4 gives 4
    // because that whole class is lost.
    const struct {
        std::vector<std::uint32_t> states;
        std::uint32_t otherClass, health;
    } cases[] = {{{}, kMissing, 4},     {{kMissing}, kMissing, 4}, {{0, kMissing}, 0, 0},
                 {{0, 4}, kMissing, 2}, {{2, 2}, kMissing, 2},     {{6, 4}, 0, 4},
                 {{0, 4}, 4, 4}};
    for (const auto& [states, otherClass, health] : cases) {
        // All rows share one collector, so members and health are reset before each.
        collector->RemoveAll();
        collector->SetHealthy();
        for (const std::uint32_t flags : states)
            collector->Add(Flagged(flags));
        if (otherClass != kMissing) {
            // A plain `KZxState` forms a class of its own beside the `TestState` members.
            collector->Add(Make<KZxState>(root));
            collector->States().back()->SetFlag(otherClass);
        }
        EXPECT_TRUE(collector->Compute(nullptr).IsOk());
        EXPECT_EQ(collector->GetHealth(), health) << testing::PrintToString(states) << otherClass;
        collector->BodyCleanup();
        EXPECT_EQ(set->members, collector->States());
    }
}

TEST_F(Collectors, MayBeDeclaredComatoseByTheHost) {
    struct Host : YlmImplements<QixFeatExtLibUtil> {
        using YlmImplements::YlmImplements;
        bool GetCollectorInputHealth(const YlmRef<KZxStateCollector>&, std::uint32_t& health) override {
            health = verdict;
            return true;
        }
        // The host claims to know in both questions, but its verdict of sick leaves the collector
        // healthy; only comatose is taken over.
        std::uint32_t verdict = KZxObject::kSick;
    } host(Ylm::StaticInterfaceSet());
    collector->Add(State());
    EXPECT_EQ(collector->GetInputHealthStatus(), KZxObject::kHealthy);
    host.verdict = KZxObject::kComatose;
    EXPECT_EQ(collector->GetInputHealthStatus(), KZxObject::kComatose);
}

TEST_F(Collectors, ForgetEveryEntryOfADoomedState) {
    const YlmRef<TestState> doomed = State(), kept = State();
    for (const YlmRef<TestState>& state : {doomed, kept, doomed, kept})
        collector->Add(state);
    EXPECT_EQ(set->GetCollector(), collector);
    // The doomed state is not a member, so nothing happens and the set is not even filled.
    collector->PreDeleteNotify({State()});
    EXPECT_THAT(set->members, IsEmpty());

    // Both entries of the doomed state go and the order of the rest is kept. The set is filled and
    // the container is told once, yet the collector does not count as edited.
    collector->PreDeleteNotify({doomed});
    EXPECT_THAT(set->members, ElementsAre(kept, kept));
    EXPECT_THAT(container->changedNodes, ElementsAre(collector));
    EXPECT_FALSE(collector->IsEdited());

    // Removing an entry by hand does mark the collector edited, and `kept` is still among the
    // dependencies because it was added twice.
    collector->Remove(kept);
    EXPECT_THAT(KZxNodeUtil::DependenciesOf(*collector), UnorderedElementsAre(kept));
    EXPECT_TRUE(collector->IsEdited());
}

class Transforms : public GraphTest {
protected:
    const TolkMatrix3d shift = TolkMatrix3d::Translation(1, 0, 0);
    const TolkMatrix3d doubling = TolkMatrix3d::Scaling(2);
    const YlmRef<KZxTransform> transform = Make<KZxTransform>(root, shift);
};

TEST_F(Transforms, ApplyLaterAdjustorsLastUnlessTheHostHoldsThem) {
    struct Host : YlmImplements<QixFeatureUtils> {
        using YlmImplements::YlmImplements;
        bool IsNodeHeldFromAdjustment(const YlmRef<KZxNode>&) override { return true; }
    };
    EXPECT_EQ(transform->GetTransform(false), shift);
    // Adjustors apply in the order they are made, after the transform's own matrix: x becomes x +
    // 1, then 2x + 2, then 2x + 3, which is the first row expected below.
    Make<KZxTransformAdjustor>(transform, State()->GetNodeId(), doubling);
    Make<KZxTransformAdjustor>(transform, 99, shift);
    EXPECT_EQ(transform->GetTransform(false).ToString(), L"[2 0 0 3; 0 2 0 0; 0 0 2 0; 0 0 0 1]");
    // The host holds every node it is asked about, so the doubling is skipped. The adjustor for id
    // 99, which names no node here, still applies, leaving 1 + 1 = 2. Passing true leaves out the
    // adjustors altogether.
    const Host host(database.Interfaces());
    EXPECT_EQ(transform->GetTransform(false), TolkMatrix3d::Translation(2, 0, 0));
    EXPECT_EQ(transform->GetTransform(true), shift);

    // The order of multiplication shows in the translation: `TransformBy` puts the scaling on the
    // right and leaves it at 1, while `PreMultiplyBy` puts it on the left and doubles it to 2.
    transform->TransformBy(doubling);
    EXPECT_EQ(transform->GetTransform(true)(0, 3), 1.0);
    transform->PreMultiplyBy(doubling);
    EXPECT_EQ(transform->GetTransform(true)(0, 3), 2.0);
}

TEST_F(Transforms, PassTheirMatrixAndTheirOwnMirrorMark) {
    const YlmRef<KZxTransform> target = KZxTransform::GetNull(root);
    target->Clear();
    EXPECT_TRUE(target->IsNull() && target->IsPassable());
    // The matrix is the same in both turns, so the mark cannot be derived from it. The second turn
    // proves that an earlier mark is cleared as well.
    for (const bool isMirror : {true, false}) {
        transform->SetTransform(doubling, isMirror);
        transform->PassValue(target, KZxState::PassIn);
        EXPECT_EQ(target->IsMirror(), isMirror);
    }
    EXPECT_TRUE(target->GetTransform(true) == doubling && !target->IsNull() && !target->IsEdited());
}

TEST_F(Transforms, RestoreTheirMatrixAndHealthOnce) {
    transform->SetSick();
    transform->CacheValue();
    // Matrix and health are both changed after caching, and both must come back. The transform
    // still counts as edited afterwards.
    transform->EditTransform(doubling);
    transform->SetHealthy();
    transform->RestoreValue();
    EXPECT_TRUE(transform->GetTransform(true) == shift && transform->IsSick() && transform->IsEdited());
    // An empty chain shows that restoring leaves no cached copy behind on the node.
    EXPECT_TRUE(transform->GetAttributeChain().IsNull());
}

} // namespace
