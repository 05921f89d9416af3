/*
 * Tests in what order a fragment computes its nodes, how it finds cycles, and which steps it drops
 * after a cut. The small tests extend one diamond, in which p feeds A and B, R reads a and b to
 * write r, and q feeds S on the side; they compare names in the order sorted, found or run. The
 * large ones build a chain, a ladder and random graphs, where depth, the number of paths or the
 * way of reading the maps matters, and check them against plain counts or a search written out in
 * the test.
 */
#include "EngineTest.h"

#include <vexadil/graph/IncrementalMapUpdate.h>
#include <vexadil/graph/StopNode.h>

#include <Ylm/Transaction.h>

#include <functional>
#include <optional>
#include <random>

namespace {

using Sorting = Diamond;
using LargeGraph = EngineTest;

const Origin kCycle(0xE01300C9, 3559);

TEST_F(Sorting, BreaksTiesFirstInFirstOutOrAsTheHostSays) {
    EXPECT_EQ(Order(), "p q B A S b a s R r");
    LastInFirstOut stack;
    EXPECT_EQ(root->SetTieBreakerFunctionObject(&stack), nullptr);
    // q came in last and is taken first; S and then s follow at once, before p gets its turn. R
    // still waits for both a and b.
    EXPECT_EQ(Order(), "q S s p A a B b R r");

    KZxNodeSet out{s};
    // Sorted nodes go behind what `out` already holds, so s stays in front. r and p change places,
    // and the sub-fragment's state is left out.
    root->SortNodesComputeOrder({r, p, Make<TestState>(Subfragment(root))}, &out);
    EXPECT_EQ(NamesOf(out), "s p r");
}

TEST_F(Sorting, ThrowsForACycleAndRecoversWhenItIsGone) {
    const auto Z = Step("Z", {r}, {p});
    EXPECT_EQ(OriginOf(ExceptionOf([&] { All(); })), kCycle);
    EXPECT_FALSE(YlmTxnMgr::IsTrusting());

    KZxNodes cycle;
    EXPECT_FALSE(root->FindNodeCycle(q, cycle));
    EXPECT_TRUE(root->FindNodeCycle(p, cycle));
    // The path begins with the start and ends at Z, which leads back to p; p is not repeated.
    EXPECT_EQ(NamesOf(cycle), "p B b R r Z");
    KZxNodes starts{s, a, p};
    // A search adds to the list it is given, so the last path has to go first. s leads into no
    // cycle, so the path is told from a, the next start.
    cycle.clear();
    EXPECT_TRUE(root->FindNodesCycles(starts, cycle));
    EXPECT_EQ(NamesOf(cycle), "a R r Z p A");

    Ylm::Delete(Z);
    EXPECT_EQ(All(), "B A S R");
}

TEST_F(Sorting, FindsACycleInASetThatTheRootsMapsDoNotShow) {
    const auto computeLoop = [&] { root->ComputeSetWithSort({q, S, s, Step("Z", {s}, {q})}, &context); };
    EXPECT_EQ(OriginOf(ExceptionOf(computeLoop)), kCycle);
}

TEST_F(Sorting, ReportsNoCycleFromAStopNode) {
    browser.Show(p);
    const auto stop = Named("stop", Make<KZxStopNode>(root));
    Step("Z", {stop}, {p});
    root->UpdateMapsAndSolvers();
    KZxNodes cycle;
    // stop lies on the cycle p stop Z, yet a search from it reports none and adds nothing; the
    // search of the whole fragment tells it.
    EXPECT_FALSE(root->FindNodeCycle(stop, cycle));
    EXPECT_TRUE(root->FindFragmentCycles(cycle));
    EXPECT_EQ(NamesOf(cycle), "p stop Z");
}

TEST_F(Sorting, FindsNoCycleFromANodeThatOnlyLeadsIntoOne) {
    Step("Z", {r, q}, {p});
    root->UpdateMapsAndSolvers();
    KZxNodes cycle{s};
    EXPECT_FALSE(root->FindNodeCycle(q, cycle));
    EXPECT_EQ(NamesOf(cycle), "s");
    EXPECT_TRUE(root->FindNodeCycle(r, cycle));
    EXPECT_EQ(NamesOf(cycle), "s r Z p B b R");
}

TEST_F(Sorting, SortsASubfragmentAgainAfterItsOwnChanges) {
    const auto sub = Subfragment(root);
    Step("I", {}, {}, {}, sub);
    EXPECT_EQ(LogOf(sub->Compute(&context)), "I");
    Step("J", {}, {}, {}, sub);
    EXPECT_EQ(LogOf(sub->ComputeMinimum(&context, nullptr)), "J");
}

TEST_F(Sorting, ComputesAWriterBeforeItsReaderThroughARealOfASubfragment) {
    const auto x = Real("x", 1), m = Real("m"), y = Real("y");
    // Reader is made before Writer, so it is the link through m that has to put Writer first. With
    // x = 1, m is 2 and y is 3; with x = 2, m is 4 and y is 5.
    const auto reader = Step("Reader", {m}, {y}, Sets(y, [&] { return m->GetValue() + 1; }));
    Step("Writer", {x}, {m}, Sets(m, [&] { return 2 * x->GetValue(); }));
    root->Remove(m);
    Subfragment(root)->Add(m);
    // Held back until its writer is placed, it then takes its turn after those already due.
    EXPECT_EQ(Order(), "p q x B A S Writer b a s Reader R y r");
    EXPECT_EQ(All(), "B A S Writer Reader R");
    EXPECT_EQ(y->GetValue(), 3);
    x->EditValue(2, true);
    All();
    EXPECT_EQ(y->GetValue(), 5);

    // On a loop that passes the sub-fragment the writer waits for its reader, which goes once nothing else is due.
    Step("Back", {y}, {x});
    EXPECT_EQ(All(), "B A S R Reader Back Writer");
}

TEST_F(Sorting, KeepsOnlyHiddenSinkersAndTheirHelpersAfterTheCut) {
    const auto fed = Real("fed"), shared = Real("shared"), below = Real("below");
    Step("Helper", {r}, {fed});
    // Sinker reads `shared` too, but so does a step that is shown, so this one is dropped, while
    // Helper, which feeds Sinker alone, is kept.
    Step("AlsoFeedsVisible", {r}, {shared});
    browser.Show(Step("Visible", {shared}, {}));
    Step("Sinker", {fed, shared}, {below})->SetSinkerFlag(false);
    Step("Below", {below}, {});
    Step("Unrelated", {r}, {});
    const auto visibleSinker = Step("VisibleSinker", {r}, {});
    visibleSinker->SetSinkerFlag(false);
    browser.Show(visibleSinker);
    // Below stays because it depends on Sinker. Unrelated feeds no sinker and VisibleSinker is
    // shown, so both go.
    EXPECT_EQ(All(r), "B A S R Helper Sinker Below");
}

TEST_F(LargeGraph, ComputesALongChainWithoutRecursing) {
    constexpr int kLength = 50000;
    int computed = 0;
    std::vector<YlmRef<KZxReal>> x{Make<KZxReal>(root, 0.0, false)};
    for (int i = 0; i < kLength; ++i) {
        x.push_back(Make<KZxReal>(root, 0.0, false));
        // Takes `x` by reference and `i` by value: the vector moves its elements as it grows, so a
        // reference to one element would not last.
        Constraint({x[i]}, {x[i + 1]})->onCompute = [&, i](KZxComputeContext*) {
            x[i + 1]->SetValue(x[i]->GetValue() + 1);
            ++computed;
            return HqxResult();
        };
    }
    All();
    x[0]->EditValue(7, true);
    Minimum();
    EXPECT_EQ(x[kLength]->GetValue(), 50007);

    computed = 0;
    // x[49990] has a writer, but that step's input is unchanged, so it does not run and the edited
    // 0 stands. Only the ten steps behind it run, giving 0 + 10 = 10.
    x[kLength - 10]->EditValue(0, true);
    Minimum();
    EXPECT_EQ(computed, 10);
    EXPECT_EQ(x[kLength]->GetValue(), 10);

    Constraint({x[kLength]}, {x[kLength / 2]});
    EXPECT_EQ(OriginOf(ExceptionOf([&] { All(); })), kCycle);
}

TEST_F(LargeGraph, TrimsALadderOfDiamondsInLinearTime) {
    const YlmRef<KZxNode> first = State();
    YlmRef<KZxNode> top = first;
    for (int i = 0; i < 10000; ++i) {
        const auto bottom = State();
        // Two constraints a rung double the paths from `first`, to 2 to the power of 10000 at the
        // bottom, so trimming must not follow each path by itself.
        Constraint({top}, {bottom});
        Constraint({top}, {bottom});
        top = bottom;
    }
    Step("Last", {top}, {});
    Step("Sinker", {first}, {})->SetSinkerFlag(false);
    EXPECT_EQ(All(first), "Sinker");
}

/// The sort and the cycle search read the maps through arrays. Asked here beside what hashing the maps gives.
TEST_F(LargeGraph, SortsAndFindsCyclesThroughItsArraysAsThroughTheMaps) {
    std::mt19937 random(17);
    KZxNodes states;
    const auto pick = [&](std::size_t first, std::size_t last) {
        return states[std::uniform_int_distribution<std::size_t>(first, last - 1)(random)];
    };
    const auto sorted = [&](const YlmRef<KZxFragment>& fragment) {
        std::vector<std::uint32_t> ids;
        const auto exception = ExceptionOf([&] {
            KZxNodeSet out;
            fragment->GetAllNodesSorted(&out);
            // Reached only if the sort does not throw, so after a cycle `ids` stays empty and the
            // origin is what gets compared.
            ids = IdsOf(out);
        });
        return std::pair(OriginOf(exception), ids);
    };
    // Depth first from each start in turn, over the dependents that the maps give.
    const auto firstCycle = [&](const KZxNodes& starts) {
        KZxNodes path;
        for (const YlmRef<KZxNode>& start : starts) {
            KZxNodeSet visited;
            const std::function<bool(const YlmRef<KZxNode>&)> step = [&](const YlmRef<KZxNode>& node) {
                if (!visited.insert(node).second)
                    return false;
                path.push_back(node);
                KZxNodeSet dependents;
                root->GetImmediateDependents(node, &dependents, nullptr, false);
                for (const YlmRef<KZxNode>& dependent : dependents) {
                    // `start` is compared before `visited` is asked, which holds it already; the
                    // other way round its own loop would be missed. A loop that leaves `start` out
                    // ends at `visited` and does not count.
                    if (dependent == start || step(dependent))
                        return true;
                }
                path.pop_back();
                return false;
            };
            if (step(start))
                return IdsOf(path);
        }
        return IdsOf(path);
    };

    // A sub-fragment's nodes stand outside the root's order, and the root's outside the sub-fragment's.
    const YlmRef<KZxFragment> sub = Subfragment(root);
    // Listed by the root but no longer its own, it waits for its predecessor forever.
    states.push_back(State());
    const auto stray = State();
    Constraint({states.front()}, {stray});
    stray->Reset();
    for (int round = 0; round < 12; ++round) {
        // Maps mended in place, rather than filled afresh, are put into arrays by reading them.
        std::optional<KZxFragmentIncrementalMapUpdate> mending;
        if (round % 2 == 1) {
            // Brings the maps up to date before the mending begins. `mending` lives until the
            // round ends, so it spans all nodes and constraints made below.
            root->UpdateMapsAndSolvers();
            mending.emplace(root);
        }
        for (int i = 0; i < 50; ++i)
            states.push_back(i % 5 == 4 ? Make<TestState>(sub) : State());
        for (int i = 0; i < 80; ++i) {
            // Inputs come from below the cut and the output from the cut or above, so these
            // constraints never close a cycle. With 51 states and a cut of 20, inputs are among 0
            // to 19 and the output among 20 to 50.
            const std::size_t cut = std::uniform_int_distribution<std::size_t>(1, states.size() - 1)(random);
            const KZxNodes inputs{pick(0, cut), pick(0, cut)};
            Make<TestConstraint>(i % 7 == 6 ? sub : root, round % 3 == 0 ? KZxNodes{inputs[0], inputs[0]} : inputs,
                                 KZxNodes{pick(cut, states.size())});
        }
        // Every third round closes cycles through the newest nodes.
        const YlmRef<KZxNode> back =
            round % 3 == 2 ? Constraint({states.back()}, {states.front(), pick(0, 50)}) : nullptr;

        for (const YlmRef<KZxFragment>& fragment : {root, sub}) {
            const auto dense = sorted(fragment);
            FirstInFirstOut queue;
            fragment->SetTieBreakerFunctionObject(&queue);
            // A queue set by hand has to order nodes just as none at all does, and to fail with
            // the same origin on a cycle.
            EXPECT_EQ(dense, sorted(fragment)) << round;
            // Taken off before `queue` goes out of scope.
            fragment->SetTieBreakerFunctionObject(nullptr);
        }

        KZxNodes starts;
        for (int i = 0; i < 6; ++i)
            starts.push_back(pick(0, states.size()));
        starts.push_back(back.IsNull() ? pick(0, states.size()) : back);
        for (const YlmRef<KZxNode>& start : starts) {
            // Made anew, the maps are hashed for the first search from one node, and put into arrays for the next.
            root->DependencyChange(nullptr, false);
            root->UpdateMapsAndSolvers();
            KZxNodes hashed;
            KZxNodes arrays;
            EXPECT_EQ(root->FindNodeCycle(start, hashed), root->FindNodeCycle(start, arrays));
            EXPECT_EQ(IdsOf(hashed), IdsOf(arrays));
            EXPECT_EQ(IdsOf(arrays), firstCycle({start}));
        }
        KZxNodes cycle;
        const bool isFound = root->FindNodesCycles(starts, cycle);
        EXPECT_EQ(isFound, !cycle.empty());
        // The first start that lies on a cycle decides the path, so both searches need `starts` in
        // the same order.
        EXPECT_EQ(IdsOf(cycle), firstCycle(starts)) << round;
        if (back.IsNotNull())
            Ylm::Delete(back);
    }
}

} // namespace
