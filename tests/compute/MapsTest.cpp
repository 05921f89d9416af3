/*
 * Checks the dependency maps that a root fragment keeps: when they are rebuilt or left alone, when
 * a scope lets an update mend them, and whether the result matches what the constraints declare.
 * The fixed cases run on a small named graph, where a probe that counts its calls and the order of
 * the listed dependents tell a full pass from a mend. Two seeded suites then apply random edits.
 * One compares the maps, the sort and the computed values with the declared edges and a full
 * compute, the other compares the maps with a refill from empty. A changed edge normally has to be
 * reported with DependencyChange before an update takes it in.
 */
#include "EngineTest.h"

#include <support/SolverHost.h>

#include <vexadil/graph/IncrementalMapUpdate.h>

#include <Hqx/Preferences.h>
#include <Qix/PresentationComputeUtil.h>
#include <Ylm/Transaction.h>

#include <random>
#include <set>

// The root's maps are the library's own. An explicit instantiation may name a private member, and so lets the test
// compare them whole.
using MapMember = std::unique_ptr<KZxDependencyMap> KZxFragment::*;
// MemberOf is declared only as a friend, so a call finds it through the type of its argument. Each
// tag type thus selects its own overload, and with it one of the two maps.
struct SuccessorsTag {
    friend MapMember MemberOf(SuccessorsTag);
};
struct PredecessorsTag {
    friend MapMember MemberOf(PredecessorsTag);
};
template <class Tag, MapMember member>
struct Expose {
    // Defined in the class body, so that instantiating Expose also defines the MemberOf that the
    // tag declares. Instantiating it twice for one tag would define the same function twice.
    friend MapMember MemberOf(Tag) { return member; }
};
template struct Expose<SuccessorsTag, &KZxFragment::m_successorMap>;
template struct Expose<PredecessorsTag, &KZxFragment::m_predecessorMap>;

namespace {

using Incremental = KZxFragmentIncrementalMapUpdate;

/// Counts how often it is asked for its edges, and throws when told to.
struct Probe : TestConstraint {
    using TestConstraint::TestConstraint;
    void GetDependents(KZxDependencies* dependents) const override {
        // The count rises before the comparison, so the default failsAt of 0 never matches, and a
        // call that throws is counted too. Later calls are past failsAt and succeed again.
        if (++askCount == failsAt)
            throw std::runtime_error("host");
        TestConstraint::GetDependents(dependents);
    }
    mutable int askCount = 0;
    int failsAt = 0;
};

class Maps : public Diamond {
protected:
    // Asking brings the maps up to date first if a change was reported. After a full pass the
    // dependents come with the last in the table first, so "B A" means that B stands after A.
    // Several tests rely on that order to recognise a full pass.
    std::string DependentsOf(const YlmRef<KZxNode>& node) { return NamesOf(KZxNodeUtil::DependentsOf(*node)); }
    /// Whether the update that follows a change asks the unchanged constraints too.
    bool IsNextUpdateFull() {
        // S is the only constraint reported, so a mend has no reason to ask the probe, and a
        // higher count means a full pass. The call also runs the update, so the maps are up to
        // date when it returns.
        const int before = probe->askCount;
        root->DependencyChange(S, false);
        root->UpdateMapsAndSolvers();
        return probe->askCount > before;
    }

    YlmRef<Probe> probe = Make<Probe>(root);
};

TEST_F(Maps, AreRebuiltOnlyAfterAReportedChange) {
    struct Host : YlmImplements<QixPresentationComputeUtil> {
        using YlmImplements::YlmImplements;
        // The hook runs at the start of an update and asks for another one. Were the nested call
        // not turned away, it would run the hook again, and the count below would not come to 2.
        void OnBeforeMapUpdate(const YlmRef<KZxFragment>& root) override {
            ++updates;
            EXPECT_TRUE(root->UpdateMapsAndSolvers().IsOk()) << "a nested update does nothing";
        }
        int updates = 0;
    } host(Ylm::StaticInterfaceSet());

    EXPECT_EQ(DependentsOf(p), "B A");
    // Nobody is told of this edit, so the next query still gives the old answer.
    S->inputs = {p};
    EXPECT_EQ(DependentsOf(p), "B A");
    // The report names no node and goes to a sub-fragment, though S belongs to the root: a report
    // anywhere in the tree makes the root's maps due.
    Subfragment(root)->DependencyChange(nullptr, false);
    EXPECT_EQ(DependentsOf(p), "S B A");
    // One update for the first query and one for the query after the report. The query in between
    // ran none.
    EXPECT_EQ(host.updates, 2);
    // Compares the whole flag word: the update leaves the sort to be done and clears its own
    // flags.
    EXPECT_EQ(root->GetFlags(), KZxFragment::kSortNeeded);
}

TEST_F(Maps, AreRebuiltInFullAfterAnException) {
    root->UpdateMaps();
    const Incremental scope(root);
    // Makes the very next question to the probe throw, however often it was asked before.
    probe->failsAt = probe->askCount + 1;
    root->DependencyChange(probe, false);
    root->DependencyChange(A, false);
    EXPECT_THROW(root->UpdateMapsAndSolvers(), std::runtime_error);
    EXPECT_FALSE(YlmTxnMgr::IsTrusting() || root->IsFlagOn(KZxFragment::kUpdateMapsInProgress));
    // The query runs the update that the exception cut short. "B A" is the order of a full pass,
    // where a mend could have left the pair reversed.
    EXPECT_EQ(DependentsOf(p), "B A");
}

TEST_F(Maps, AreMendedOnlyInsideAScopeOnACleanRoot) {
    {
        // Opened while the maps are still due, this scope has no effect, even once they are
        // brought up to date inside it.
        const Incremental tooEarly(root);
        root->UpdateMaps();
        EXPECT_TRUE(IsNextUpdateFull());
    }
    // The maps are clean here, because IsNextUpdateFull has just updated them. The inner scope
    // that follows must not end this one when it closes.
    const Incremental outer(root);
    { const Incremental inner(root); }
    EXPECT_EQ(DependentsOf(p), "B A");
    EXPECT_FALSE(IsNextUpdateFull());
    EXPECT_EQ(DependentsOf(p), "A B") << "removing pairs reverses the others";

    // Deleting a node and filling a sub-fragment each cost one full pass, even inside the scope.
    // The update after that is a mend again, as the last check before the scope is disabled shows.
    Ylm::Delete(r);
    EXPECT_TRUE(IsNextUpdateFull());
    Step("I", {q}, {}, {}, Subfragment(root));
    EXPECT_TRUE(IsNextUpdateFull());
    EXPECT_EQ(DependentsOf(q), "I S");
    EXPECT_FALSE(IsNextUpdateFull());

    Incremental::DisableIncrementalUpdate(root);
    EXPECT_TRUE(IsNextUpdateFull());
}

TEST_F(Maps, GoOnOverTheTableAsItBeganWhenTheHostChangesItMidPass) {
    /// Changes the table the first time that it is asked what it is, or for its edges.
    struct Changer : TestConstraint {
        using TestConstraint::TestConstraint;
        bool IsConstraint() const override {
            if (isAskedWhatItIs)
                Change();
            return TestConstraint::IsConstraint();
        }
        void GetDependencies(KZxDependencies* dependencies) const override {
            if (!isAskedWhatItIs)
                Change();
            TestConstraint::GetDependencies(dependencies);
        }
        void Change() const {
            // Emptying the member before the call makes the change happen once, also when the
            // edits inside it lead back to Change.
            if (const auto now = std::exchange(change, {}))
                now();
        }
        bool isAskedWhatItIs = false;
        mutable std::function<void()> change;
    };
    for (const bool isAskedWhatItIs : {false, true}) {
        SCOPED_TRACE(isAskedWhatItIs ? "what it is" : "its edges");
        KZxNodes made{Named("C", Make<Changer>(root, KZxNodes{q}, KZxNodes{}))};
        const auto changer = Ylm::Cast<Changer>(made.front());
        changer->isAskedWhatItIs = isAskedWhatItIs;
        // B comes before the changer and A after it: the changer takes both out of the table, and adds more readers.
        root->Remove(A);
        root->Add(A);
        changer->change = [&] {
            root->Remove(B);
            root->Remove(A);
            for (int more = 0; more < 100; ++more)
                made.push_back(Step("N", {q}, {}));
        };
        // A and B are still mapped although both left the table during the pass, and A stands
        // first because it was moved behind the changer. None of the hundred new readers of q
        // shows up below.
        EXPECT_EQ(DependentsOf(p), "A B");
        EXPECT_EQ(DependentsOf(q), "C S");
        EXPECT_EQ(DependentsOf(a), "R");

        for (const YlmRef<KZxNode>& node : made)
            Ylm::Delete(node);
        root->Add(B);
        root->Add(A);
    }
}

TEST_F(Maps, TakeInASubfragmentThatWasFilledBeforeItJoined) {
    root->UpdateMaps();
    const Incremental scope(root);
    const auto joining = Make<KZxFragment>();
    // The step joins its fragment while that is no part of the root, so only AddSubfragment can
    // tell the root that there are new edges.
    Step("I", {q}, {}, {}, joining);
    root->AddSubfragment(joining);
    EXPECT_TRUE(IsNextUpdateFull());
    EXPECT_EQ(DependentsOf(q), "I S");
}

TEST(IncrementalPreference, OverridesTheScopes) {
    // A stored 1 turns incremental updates on everywhere, 2 turns them off even inside a scope,
    // and 3 leaves the choice to the scope.
    const struct {
        std::uint8_t stored;
        bool outside, inside;
    } cases[] = {{1, true, true}, {2, false, false}, {3, false, true}};
    for (const auto& each : cases) {
        InFreshProcess([&] {
            const HqxPrefKey key =
                HqxPref_Reg::OpenKey(HqxUtil::GetSystemKey(), HqxUtil::GetSystemPreferencesKeyString());
            HqxPref_Reg::Write(key, L"IncrementalMapUpdate", each.stored);
            KZxFragment fragment;
            EXPECT_EQ(Incremental::IsActive(&fragment), each.outside);
            const Incremental scope(&fragment);
            EXPECT_EQ(Incremental::IsActive(&fragment), each.inside);
        });
    }
}

/// Each constraint sums earlier states into one of its own, and may also wait for an earlier constraint.
class RandomGraph : public EngineTest, public testing::WithParamInterface<unsigned> {
protected:
    using Edges = std::set<std::pair<YlmRefBase, YlmRefBase>>;

    std::size_t Below(std::size_t bound) { return random() % bound; }

    void Rewire(std::size_t i) {
        // Only steps with a lower index are read, so no cycle can arise: step 2 reads a source and
        // up to three picks from steps 0 and 1. One pick in three is the constraint itself, which
        // orders the two without passing on a value. The caller reports the change.
        KZxNodes& inputs = steps[i]->inputs;
        inputs = {sources[Below(sources.size())]};
        for (std::size_t count = i == 0 ? 0 : Below(4); count > 0; --count) {
            const YlmRef<TestConstraint>& earlier = steps[Below(i)];
            inputs.push_back(Below(3) == 0 ? YlmRef<KZxNode>(earlier) : earlier->outputs[0]);
        }
    }

    void AddStep() {
        const auto output = State();
        const auto step = steps.emplace_back(Constraint({}, {output}));
        Rewire(steps.size() - 1);
        // The function is a member of the step that it points to, so a plain pointer will do. An
        // input that is a constraint adds 0: a step that reads a state of 2 and a constraint
        // yields 1 + 2 = 3.
        step->onCompute = [step = step.GetTarget(), output](KZxComputeContext*) {
            output->value = 1;
            for (const YlmRef<KZxNode>& input : step->inputs)
                output->value += Ylm::Cast<TestState>(input) ? Ylm::Cast<TestState>(input)->value : 0;
            return HqxResult();
        };
    }

    void ChangeSomething() {
        const std::size_t i = Below(steps.size());
        const std::size_t kind = Below(10);
        if (kind < 4) {
            AddStep();
        } else if (kind < 7) {
            Rewire(i);
            root->DependencyChange(steps[i], false);
            steps[i]->MarkEdited(false);
        } else if (kind < 9) {
            const auto& source = sources[Below(sources.size())];
            source->value = static_cast<double>(Below(100));
            // A new value leaves the edges alone, so the source is marked edited for the minimum
            // compute and no dependency change is reported.
            source->MarkEdited(false);
        } else if (steps.size() > 1) {
            // The other steps drop the doomed one without a report of their own, so the deletion
            // itself must take those pairs out of the maps. Its output state stays, and may still
            // be read with the value it last had.
            for (const auto& step : steps)
                std::erase(step->inputs, YlmRef<KZxNode>(steps[i]));
            Ylm::Delete(steps[i]);
            steps.erase(steps.begin() + i);
        }
    }

    Edges MappedEdges() {
        // Sets leave out repeated inputs and the order of dependents, which a mend may change.
        // Both maps must hold the same pairs, one read from each end.
        Edges forward, backward;
        for (const YlmRef<KZxNode>& node : root->GetNodes()) {
            for (const YlmRef<KZxNode>& dependent : KZxNodeUtil::DependentsOf(*node))
                forward.emplace(node, dependent);
            for (const YlmRef<KZxNode>& dependency : KZxNodeUtil::DependenciesOf(*node))
                backward.emplace(dependency, node);
        }
        EXPECT_EQ(forward, backward);
        return forward;
    }

    Edges DeclaredEdges() const {
        Edges edges;
        for (const auto& step : steps) {
            edges.emplace(step, step->outputs[0]);
            for (const YlmRef<KZxNode>& input : step->inputs)
                edges.emplace(input, step);
        }
        return edges;
    }

    std::vector<double> Values() const {
        std::vector<double> values;
        for (const auto& step : steps)
            values.push_back(Ylm::Cast<TestState>(step->outputs[0])->value);
        return values;
    }

    std::mt19937 random{GetParam()};
    std::vector<YlmRef<TestState>> sources{State(1), State(2), State(3)};
    std::vector<YlmRef<TestConstraint>> steps;
};

TEST_P(RandomGraph, StaysRightThroughIncrementalUpdatesAndMinimumComputes) {
    AddStep();
    All();
    // Opened after a full compute, since a scope that begins while the maps are due would leave
    // every update a full one.
    const Incremental scope(root);
    for (int round = 0; round < 60; ++round) {
        for (std::size_t changes = 1 + Below(3); changes > 0; --changes)
            ChangeSomething();
        ASSERT_EQ(MappedEdges(), DeclaredEdges()) << round;

        KZxNodeSet order;
        root->GetAllNodesSorted(&order);
        ASSERT_EQ(order.size(), root->GetNodes().size());
        for (const auto& [from, to] : DeclaredEdges())
            ASSERT_LT(order.lookup(Ylm::Cast<KZxNode>(from)), order.lookup(Ylm::Cast<KZxNode>(to)));

        Minimum();
        const std::vector<double> afterMinimum = Values();
        All();
        // Exact equality of doubles is fair here: a step that computes again adds the same numbers
        // in the same order. A difference means that the minimum compute passed over a step that
        // was due.
        ASSERT_EQ(Values(), afterMinimum) << round;
    }
}

INSTANTIATE_TEST_SUITE_P(Seeded, RandomGraph, testing::Range(1u, 6u));

/// Defers its own edges as the marker does, but declares what it is given.
struct Marker : TestConstraint {
    using TestConstraint::TestConstraint;
    bool IsStopNode() const override { return true; }
};

/// Random edits outside any scope, each followed by a full pass, whose maps must be those that a pass over emptied
/// maps gives: a full pass keeps what the maps hold when they begin with what it enters.
class FullPasses : public EngineTest, public testing::WithParamInterface<unsigned> {
protected:
    using Pairs = std::vector<std::pair<YlmRefBase, YlmRefBase>>;

    std::size_t Below(std::size_t bound) { return random() % bound; }
    YlmRef<KZxNode> AnyState() { return states[Below(states.size())]; }

    /// Inputs may repeat, and may be constraints, but all come before the step's output.
    void Rewire(std::size_t i) {
        // States are never taken out of the list, and three exist before the first step, so own is
        // at least 3 and Below never gets 0. The first step writes states[3] and reads among
        // states[0] to states[2].
        const auto own = std::find(states.begin(), states.end(), steps[i]->outputs[0]) - states.begin();
        KZxNodes& inputs = steps[i]->inputs;
        inputs.clear();
        for (std::size_t count = Below(4); count > 0; --count)
            inputs.push_back(Below(5) == 0 && i > 0 ? YlmRef<KZxNode>(steps[Below(i)])
                                                    : states[Below(static_cast<std::size_t>(own))]);
    }
    void AddStep(bool isMarker) {
        const auto step = isMarker ? YlmRef<TestConstraint>(Make<Marker>(root)) : Constraint({}, {});
        states.push_back(State());
        // The output must be set and listed before Rewire, which looks it up to find the states
        // that may be read.
        step->outputs = {states.back()};
        steps.push_back(step);
        Rewire(steps.size() - 1);
    }

    void Edit() {
        switch (Below(20)) {
        case 0:
            // Both draws may give the same state. The relation is not kept in steps, so no later
            // edit rewires or deletes it.
            Make<TestRelation>(root, KZxNodes{AnyState(), AnyState()}, KZxSolverFactories{&factory});
            break;
        case 1: // A marker's pairs come last, so that what is added after it changes what the maps end with.
            return AddStep(GetParam() % 4 == 0);
        case 2: // The host answers anew without saying so; a later pass must still see it.
        case 3:
            return Rewire(Below(steps.size()));
        case 4:
        case 5: {
            const std::size_t i = Below(steps.size());
            Rewire(i);
            root->DependencyChange(steps[i], false);
            break;
        }
        case 6:
            // One step always remains, because Below(steps.size()) would otherwise divide by zero.
            if (steps.size() > 1) {
                const std::size_t doomed = Below(steps.size());
                for (const auto& step : steps)
                    std::erase(step->inputs, YlmRef<KZxNode>(steps[doomed]));
                Ylm::Delete(steps[doomed]);
                steps.erase(steps.begin() + static_cast<std::ptrdiff_t>(doomed));
            }
            break;
        default:
            return AddStep(false);
        }
    }

    KZxDependencyMap& Map(MapMember member) { return *(root.GetTarget()->*member); }
    static Pairs Sequence(const KZxDependencyMap& map) {
        Pairs pairs;
        for (const auto& [key, value] : map)
            pairs.emplace_back(key, value);
        return pairs;
    }

    std::mt19937 random{GetParam()};
    TestFactory factory;
    std::vector<YlmRef<KZxNode>> states{State(), State(), State()};
    std::vector<YlmRef<TestConstraint>> steps;
};

TEST_P(FullPasses, LeaveTheMapsAsAFillOfEmptiedMapsWould) {
    // Edit draws from steps, so there must be one before the first round.
    AddStep(false);
    for (int round = 0; round < 40; ++round) {
        for (std::size_t edits = 1 + Below(3); edits > 0; --edits)
            Edit();
        root->DependencyChange(nullptr, false); // Else an edit that the host kept to itself would not be seen yet.
        ASSERT_TRUE(root->UpdateMapsAndSolvers().IsOk());
        // Copies, because Map returns the live maps, which are emptied below. The order is taken
        // here for the same reason.
        const KZxDependencyMap kept[] = {Map(MemberOf(SuccessorsTag())), Map(MemberOf(PredecessorsTag()))};
        const std::string order = Order();

        for (MapMember member : {MemberOf(SuccessorsTag()), MemberOf(PredecessorsTag())})
            Map(member).clear();
        // Clearing the maps directly tells the fragment nothing. Without this report the update
        // would have no cause to run, and the maps would stay empty.
        root->DependencyChange(nullptr, false);
        ASSERT_TRUE(root->UpdateMapsAndSolvers().IsOk());
        const KZxDependencyMap& successors = Map(MemberOf(SuccessorsTag()));
        const KZxDependencyMap& predecessors = Map(MemberOf(PredecessorsTag()));
        ASSERT_TRUE(kept[0] == successors && kept[1] == predecessors) << round;
        // Walking both maps pair by pair catches a chain that holds the right dependents in
        // another order.
        ASSERT_EQ(Sequence(kept[0]), Sequence(successors)) << round << ": keys or chains differ";
        ASSERT_EQ(Sequence(kept[1]), Sequence(predecessors)) << round << ": keys or chains differ";
        ASSERT_EQ(order, Order()) << round;
    }
}

// The end is exclusive, so the seeds are 1 to 300. The 75 that divide by four can draw markers.
INSTANTIATE_TEST_SUITE_P(Seeded, FullPasses, testing::Range(1u, 301u));

} // namespace
