/*
 * Tests what a compute of a fragment runs, in which order, and what it leaves behind, on a graph
 * where R needs A and B, and S stands apart. Constraints log their names as they run, so an
 * expected string such as "B A S R" gives both selection and order. Tests replace a constraint's
 * action through Act, often to change the running compute from within by way of Recompute(). The
 * computes of one test mostly share the fixture's context, so attributes and settings given to it
 * also reach the later ones.
 */
#include "EngineTest.h"

#include <vexadil/compute/ComputeObserver.h>
#include <vexadil/compute/Interrupter.h>
#include <vexadil/object/Events.h>

#include <Hqx/Hospital.h>

namespace {

using Compute = Diamond;
using KZxFragmentUtil::KZxFragmentInterrupter;

// Logs each event's number, with an n after it when the event carries data. Nothing hands it to a
// compute: constructing it is enough for it to be told.
struct Observer : KZxComputeObserver {
    void OnComputeEvent(unsigned int event, void* data) override { heard += std::to_string(event) + (data ? "n" : ""); }
    std::string heard;
};

/// Notes the set hooks, and answers the node hooks with a code for one node.
struct Hooks : KZxComputeStateAttribute {
    Hooks(KZxComputeContext& context, bool once) : KZxComputeStateAttribute(once) { context.AddAttribute(this); }

    // The outer two hooks frame a whole compute and log their node counts, the parentheses frame
    // one pass. So [10()9] is a compute that began with ten nodes, took one pass and ended with
    // nine.
    void PreComputePreRollback(const KZxNodeSet& nodes) override { heard += "[" + std::to_string(nodes.size()); }
    void PostComputeAll(const KZxNodeSet& nodes) override { heard += std::to_string(nodes.size()) + "]"; }
    void PreCompute(const KZxNodeSet&) override { heard += "("; }
    void PostCompute(const KZxNodeSet&) override { heard += ")"; }
    HqxResult PreNodeCompute(YlmRef<KZxNode> node) override { return AnswerFor(node, before); }
    HqxResult PostNodeCompute(YlmRef<KZxNode> node) override { return AnswerFor(node, after); }
    // Any node that fails leaves a mark here, though only the subject is answered with a code
    // other than 0.
    HqxResult PostNodeComputeFailed(YlmRef<KZxNode> node, HqxResult) override {
        heard += "!";
        return AnswerFor(node, onFailure);
    }
    HqxResult AnswerFor(const YlmRef<KZxNode>& node, HqxResTypeBase code) const {
        return HqxResultCode(node == subject ? code : 0);
    }

    std::string heard;
    YlmRef<KZxNode> subject;
    HqxResTypeBase before = 0, after = 0, onFailure = 0;
};

TEST_F(Compute, RunsExactlyWhatAnEditMadeStale) {
    EXPECT_EQ(root->GetFragmentState(false), KZxFragment::kStateBehind);
    EXPECT_EQ(All(), "B A S R");
    EXPECT_EQ(r->GetValue(), 9);

    // The edit waits for the compute: until then p still answers 2. Afterwards a is 20, b is 13
    // and r is 33. S stays out, as p does not feed it.
    p->EditValue(10, true);
    EXPECT_EQ(p->GetValue(), 2);
    EXPECT_EQ(root->GetFragmentState(false), KZxFragment::kStateEdited);
    EXPECT_EQ(Minimum(), "B A R");
    EXPECT_EQ(r->GetValue(), 33);
    EXPECT_EQ(root->GetFragmentState(false), KZxFragment::kStateUpToDate);
    EXPECT_EQ(Minimum(), "");
}

TEST_F(Compute, KeepsWhatLiesBeyondTheCutForTheNextEdit) {
    All();
    const auto late = Real("late", 1);
    Step("L", {r}, {late});
    All();
    p->EditValue(10, true);
    late->EditValue(4, true);

    // The cut at A leaves R and L pending, but the edit of late is taken up although late lies
    // beyond the cut.
    EXPECT_EQ(Minimum(A), "B A");
    EXPECT_EQ(late->GetValue(), 4);
    EXPECT_FALSE(late->IsEdited());
    EXPECT_EQ(Minimum(), "") << "pending nodes alone start nothing";
    // This edit reaches only S; R and L are still owed from the edit of p.
    q->EditValue(6, true);
    EXPECT_EQ(Minimum(), "S R L");
}

TEST_F(Compute, TakesAGivenSetInOneOfThreeOrders) {
    // The value a logs nothing, as only constraints do. The unsorted run keeps the set's own
    // order; the two sorts both put R last but differ over A and B, neither of which needs the
    // other.
    const KZxNodeSet set{R, a, A, B};
    EXPECT_EQ(LogOf(root->ComputeSetNoSort(set, &context)), "R A B");
    EXPECT_EQ(LogOf(root->ComputeSetWithSort(set, &context)), "A B R");
    EXPECT_TRUE(root->AreMapsNull());
    EXPECT_EQ(LogOf(root->ComputeSetWithFragmentSort(set, &context)), "B A R");
}

TEST_F(Compute, SkipsANodeThatAnEarlierOneMadeConsistentOrDeleted) {
    // A mark set before the compute does not keep R from running, but the one that B sets on A
    // during it does.
    R->SetConsistent();
    Act(B, [&] {
        A->SetConsistent();
        Ylm::Delete(S);
        return HqxResult();
    });
    auto* hooks = new Hooks(context, false);
    EXPECT_EQ(All(), "B R");
    // Six values and four constraints make 10; deleting S leaves 9.
    EXPECT_EQ(hooks->heard, "[10()9]");
}

TEST_F(Compute, ShowsAFailureInHealthAndHealsWhenItIsRepaired) {
    HqxDiagnosis diagnosis;
    Act(A, [&] {
        A->SetSick();
        root->AddDiagnosis(A, &diagnosis);
        return Failure();
    });
    EventLog changes(container, YlmEventBit(KZxNodeEvent::kChanged));
    EXPECT_EQ(All(), "B A S R");
    EXPECT_TRUE(a->IsSick());
    EXPECT_EQ(HqxHospital::DiagnosisOf(A), &diagnosis);
    EXPECT_FALSE(root->HasDiagnosis(&diagnosis)) << "the map lasts only as long as the compute";
    EXPECT_EQ(changes.heard, Texts{"2>"});

    // With an empty action A succeeds. The preview context still leaves A sick, so the healing
    // below is the work of the fixture's own context.
    Act(A, {});
    KZxComputeContext preview(false);
    root->Compute(&preview);
    EXPECT_TRUE(A->IsSick());

    p->SetSick();
    All();
    EXPECT_TRUE(A->IsHealthy() && a->IsHealthy());
    EXPECT_FALSE(HqxHospital::IsPatient(A));
    EXPECT_TRUE(p->IsSick()) << "nothing computes it";
}

TEST_F(Compute, AdmitsNoPatientOfAnOccurrenceANestedComputeOrASubfragment) {
    Act(A, Failure);
    // Both settings are undone after use, because the last compute of this test has to be an
    // ordinary one that admits A.
    context.SetOccurrenceCompute(true);
    All();
    context.SetOccurrenceCompute(false);
    context.IncrementNestingLevel();
    All();
    context.DecrementNestingLevel();
    EXPECT_FALSE(HqxHospital::IsPatient(A));

    const auto sub = Subfragment(root);
    const auto inner = Step("I", {}, {}, Failure, sub);
    EXPECT_EQ(LogOf(sub->Compute(&context)), "I");
    EXPECT_FALSE(HqxHospital::IsPatient(inner));

    Act(A, [] { return HqxResultCode(0x20130001); });
    All();
    EXPECT_TRUE(HqxHospital::IsPatient(A)) << "even a warning admits";
}

TEST_F(Compute, CarriesSuppressionDownstreamAndLiftsItAgain) {
    // A is held back by its own suppression, R by what reaches it through a. B and S lie on other
    // paths and run. A comatose node is not a patient.
    A->SetDirectlySuppressed();
    EXPECT_EQ(All(), "B S");
    EXPECT_TRUE(A->IsComatose());
    for (const YlmRef<KZxNode>& node : KZxNodes{a, R, r})
        EXPECT_TRUE(node->IsComatose() && node->IsIndirectlySuppressed()) << NamesOf(KZxNodes{node});
    EXPECT_FALSE(HqxHospital::IsPatient(A));

    A->SetUnsuppressed();
    EXPECT_EQ(All(), "B A S R");
    EXPECT_TRUE(r->IsHealthy() && r->IsUnsuppressed());
}

TEST_F(Compute, ObeysOnlyEachHooksOwnMarker) {
    // Each row gives A one code per hook. Row one holds A back, yet R runs. In row two the codes
    // sit in hooks that do not heed them, or, for the last, in a hook that is not called, so A
    // runs as usual. Rows three and four turn A's success into a failure, heard as "!"; only row
    // four then ends the pass, before S and R. The closing hooks are heard even so.
    const struct {
        HqxResTypeBase before, after, onFailure;
        const char *computed, *heard;
    } cases[] = {
        {kKZxHoldNodeBack, 0, 0, "B S R", "[10()10]"},
        {0xE0130001, kKZxHoldNodeBack, kKZxEndPass, "B A S R", "[10()10]"},
        {0, kKZxTreatAsFailed, 0, "B A S R", "[10(!)10]"},
        {0, kKZxTreatAsFailed, kKZxEndPass, "B A", "[10(!)10]"},
    };
    for (const auto& each : cases) {
        // A new object for each row, so that heard starts out empty.
        Hooks hooks(context, false);
        hooks.subject = A;
        std::tie(hooks.before, hooks.after, hooks.onFailure) = std::tie(each.before, each.after, each.onFailure);
        EXPECT_EQ(All(), each.computed);
        EXPECT_EQ(hooks.heard, each.heard);
        EXPECT_FALSE(HqxHospital::IsPatient(A));
    }
}

TEST_F(Compute, RunsAnotherPassForNodesAddedOnTheWay) {
    auto* everyPass = new Hooks(context, false);
    auto* once = new Hooks(context, true);
    // The request ends the first pass after A. The second runs A again, then N and R, and also S,
    // because N writes the q that S reads. The check of the iteration keeps A from asking again.
    Act(A, [&] {
        if (context.GetComputeIteration() == 0)
            Recompute().AddToAddedNodes(Step("N", {a}, {q}));
        return HqxResult();
    });
    EXPECT_EQ(All(), "B A A N R S");
    EXPECT_EQ(everyPass->heard, "[10()()10]");
    // Hooks made with true hear the parentheses of one pass only.
    EXPECT_EQ(once->heard, "[10()10]");

    // Excluding R keeps it out of the second pass, whereas A above ran twice. The edit of q then
    // brings in S alone.
    Act(R, [&] {
        Recompute().ExcludeLastComputedNode();
        if (context.GetComputeIteration() == 0)
            Recompute().AddToEditedNodes(q);
        return HqxResult();
    });
    EXPECT_EQ(LogOf(root->ComputeSetNoSort({R}, &context)), "R S");
}

TEST_F(Compute, CutsOnlyTheLaterPassesOfASetAtTheContextsNode) {
    // The first compute has one pass and runs R after S in spite of the cut. In the next one, the
    // edit of a ends the first pass at A, and the second pass stops at S, short of R.
    context.AddAttribute(new KZxComputeContextComputeToAttrib(root, S));
    EXPECT_EQ(LogOf(root->ComputeSetWithFragmentSort({A, S, R}, &context)), "A S R");
    Act(A, [&] {
        if (context.GetComputeIteration() == 0)
            Recompute().AddToEditedNodes(a);
        return HqxResult();
    });
    EXPECT_EQ(LogOf(root->ComputeSetWithFragmentSort({A, S, R}, &context)), "A A S");
}

TEST_F(Compute, GivesUpOnANodeThatAlwaysAsksForAnotherPass) {
    // A asks again every time, so only the compute's own limit ends this, with an error after the
    // twelfth run of A. The closing hook is still heard.
    auto* once = new Hooks(context, true);
    Act(A, [&] {
        Recompute().AddToEditedNodes(A);
        return HqxResult();
    });
    EXPECT_EQ(OriginOf(root->Compute(&context)), Origin(0xE01300C9, 3894));
    EXPECT_EQ(A->computeCount, 12);
    EXPECT_FALSE(root->IsComputing());
    EXPECT_EQ(once->heard, "[10()10]");
}

TEST_F(Compute, StartsNoSecondPassForAnEmptySet) {
    // Edits its node at the start of a pass, once, as the exchange leaves null behind, and clears
    // the edits on even passes. With {A}, pass 1 edits q, and pass 2 runs S and clears, so no
    // third follows. With the empty set, pass 3 edits q as well, but no further pass comes to run
    // S.
    struct Meddler : KZxComputeStateAttribute {
        void PreCompute(const KZxNodeSet&) override {
            GetOwner()->GetAttribute<KZxComputeContextRecomputeAttrib>()->AddToEditedNodes(std::exchange(node, {}));
            if (++passes % 2 == 0)
                GetOwner()->GetAttribute<KZxComputeContextRecomputeAttrib>()->ClearEditedNodes();
        }
        YlmRef<KZxNode> node;
        int passes = 0;
    } meddler;
    context.AddAttribute(&meddler);
    meddler.node = q;
    EXPECT_EQ(LogOf(root->ComputeSetNoSort({A}, &context)), "A S");
    meddler.node = q;
    EXPECT_EQ(LogOf(root->ComputeSetNoSort({}, &context)), "");
    EXPECT_EQ(meddler.passes, 3);
}

TEST_F(Compute, StopsBeforeTheNextNodeWhenInterrupted) {
    Act(A, [] {
        wux::request_interrupt();
        return HqxResult();
    });
    // A finishes before the interrupt takes effect, and S, the next in line, is not begun. The
    // fragment counts as up to date all the same.
    const HqxResult result = root->Compute(&context);
    EXPECT_EQ(OriginOf(result), Origin(kHqxUserInterrupt, 4338));
    EXPECT_EQ(TakeLog(), "B A");
    EXPECT_FALSE(HqxHospital::IsPatient(S));
    EXPECT_EQ(root->GetFragmentState(false), KZxFragment::kStateUpToDate);

    const KZxFragmentInterrupter outer;
    {
        // While the disabler lives, A's request does not stop the compute, but outer still reports
        // it. Afterwards outer is current again and fails the next compute before its first node.
        const KZxFragmentUtil::KZxFragmentInterrupterDisabler disabler;
        EXPECT_EQ(All(), "B A S R");
        EXPECT_TRUE(outer.UserInterrupted());
    }
    EXPECT_EQ(KZxFragmentInterrupter::GetFragmentInterrupter(), &outer);
    EXPECT_EQ(All(), "failed");
}

TEST_F(Compute, LeavesNothingBehindWhenANodeThrows) {
    Observer observer;
    Act(A, []() -> HqxResult { throw std::runtime_error("host"); });
    EXPECT_THROW(root->Compute(&context), std::runtime_error);
    // B sends 2 and 3, A only 2 because it throws, and the closing 1 comes regardless.
    EXPECT_EQ(observer.heard, "02n3n2n1");
    EXPECT_FALSE(root->IsComputing());
    EXPECT_EQ(KZxFragmentInterrupter::GetFragmentInterrupter(), nullptr);
    context.SetComputeIteration(5);
    EXPECT_EQ(context.GetComputeIteration(), 0u) << "the record is gone";

    // Drops the names logged before the throw, which would otherwise precede those of the next
    // compute.
    TakeLog();
    Act(A, {});
    EXPECT_EQ(All(), "B A S R");
}

TEST_F(Compute, CatchesUpAfterAnExceptionInALaterPass) {
    // The first pass ends at A, which edits a or adds a node that closes a cycle.
    const struct {
        bool addsCycle;
        const char* beforeThrow;
        const char* catchUp;
    } cases[] = {{false, "B A A R", "A R"}, {true, "B A", "B A R"}};
    for (const auto& [addsCycle, beforeThrow, catchUp] : cases) {
        SCOPED_TRACE(beforeThrow);
        All();
        YlmRef<TestConstraint> loop;
        // Editing a leads to a second pass in which A runs and R throws. With Z, the path from p
        // through A and R leads back to p, and the second pass throws before it runs a node.
        Act(A, [&, addsCycle = addsCycle] {
            if (context.GetComputeIteration() == 0 && addsCycle)
                Recompute().AddToAddedNodes(loop = Step("Z", {r}, {p}));
            else if (context.GetComputeIteration() == 0)
                Recompute().AddToEditedNodes(a);
            return HqxResult();
        });
        Act(R, [&]() -> HqxResult {
            return context.GetComputeIteration() > 0 ? throw std::runtime_error("host") : HqxResult();
        });
        p->EditValue(p->GetValue() + 1, true);
        EXPECT_ANY_THROW(Minimum());
        EXPECT_EQ(TakeLog(), beforeThrow);

        // Opens the cycle, if there is one, and gives A and R their formulas back. The actions
        // above set no value, so r comes out right only if both run again: with p at 3, a and b
        // are 6 and r is 12.
        Ylm::Delete(loop);
        Act(A, Sets(a, [this] { return 2 * p->GetValue(); }));
        Act(R, Sets(r, [this] { return a->GetValue() + b->GetValue(); }));
        EXPECT_EQ(Minimum(), catchUp);
        EXPECT_EQ(r->GetValue(), 3 * p->GetValue() + 3);
    }
}

TEST_F(Compute, RecoversFromAnExceptionInAnyHookOrObserver) {
    struct Saboteur : KZxComputeStateAttribute, KZxComputeObserver {
        void PreComputePreRollback(const KZxNodeSet&) override { Tick(); }
        void PostComputeAll(const KZxNodeSet&) override { Tick(); }
        void PreCompute(const KZxNodeSet&) override { Tick(); }
        void PostCompute(const KZxNodeSet&) override { Tick(); }
        HqxResult PreNodeCompute(YlmRef<KZxNode>) override { return Tick(); }
        HqxResult PostNodeCompute(YlmRef<KZxNode>) override { return Tick(); }
        void OnComputeEvent(unsigned int event, void*) override {
            // Counted before Tick, so that an event whose handler throws is counted too.
            openComputes += (event == kComputeStarted) - (event == kComputeEnded);
            Tick();
        }
        // Throws only on the call that brings the countdown to 0. From 0 or below it just counts
        // on, which leaves the first All() and the recovering computes undisturbed.
        HqxResult Tick() { return --callsLeft == 0 ? throw std::runtime_error("host") : HqxResult(); }
        int callsLeft = 0, openComputes = 0;
    } saboteur;
    context.AddAttribute(&saboteur);
    All();

    // Each round throws one callback later. The loop ends once a compute makes fewer calls than
    // the countdown allows, leaving callsLeft above 0. In round 1, p is 11 and r is 22 + 14 = 36.
    for (int call = 1; saboteur.callsLeft <= 0; ++call) {
        SCOPED_TRACE(call);
        p->EditValue(10 + call, true);
        saboteur.callsLeft = call;
        try {
            Minimum();
        } catch (const std::runtime_error&) {
            EXPECT_FALSE(root->IsComputing() || KZxFragmentInterrupter::GetFragmentInterrupter());
            EXPECT_TRUE(root->ComputeMinimum(&context, nullptr).IsOk());
        }
        EXPECT_EQ(saboteur.openComputes, 0);
        EXPECT_EQ(r->GetValue(), 3 * (10 + call) + 3);
    }
}

TEST_F(Compute, RefusesANodeOfANewerRelease) {
    // One build beyond the current one is enough. The refusal is an exception, not a failed
    // result, and it comes before B runs, although R is last in order.
    R->SetAsComputeBlockingNode(HqxVersionInfo::Software().MajorRelease(), YlmAuxData::c_CurrentBuildVer + 1);
    EXPECT_EQ(OriginOf(ExceptionOf([&] { All(); })), Origin(0xE01300E0, 4090));
    EXPECT_EQ(TakeLog(), "");
}

TEST_F(Compute, StaysComputingUntilTheOutermostComputeEnds) {
    // S runs twice, in the nested compute and in its own turn in the outer one.
    Act(A, [&] {
        root->ComputeSetNoSort({S}, &context);
        EXPECT_TRUE(root->IsComputing());
        return HqxResult();
    });
    EXPECT_EQ(All(), "B A S S R");
    EXPECT_FALSE(root->IsComputing());
}

TEST_F(Compute, KeepsDiagnosesInAMapThatTheHostMade) {
    HqxDiagnosis first, second;
    // There is no map yet, so this diagnosis is not kept.
    root->AddDiagnosis(A, &first);
    EXPECT_EQ(root->FindDiagnosis(A), nullptr);
    root->CreateDiagnosisMap();
    root->AddDiagnosis(A, &first);
    // This replaces A's first diagnosis, and the entry for a null node is not kept, so nothing
    // holds first any longer. All() leaves the map in place, as the lookups after it show.
    root->AddDiagnosis(A, &second);
    root->AddDiagnosis(B, &second);
    root->AddDiagnosis(nullptr, &first);
    All();
    EXPECT_FALSE(root->HasDiagnosis(&first));
    // Takes out A's entry only; B keeps the same diagnosis.
    root->RemoveDiagnosis(&second);
    EXPECT_EQ(root->FindDiagnosis(A), nullptr);
    EXPECT_EQ(root->FindDiagnosis(B), &second);
    EXPECT_EQ(root->GetSubfragmentDiagnosisMap(), nullptr);
    root->DestroySubfragmentDiagnosisMap();
}

} // namespace
