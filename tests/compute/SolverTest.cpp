/*
 * Checks how a fragment groups constraints that share states, picks one solver factory for each
 * group and computes through the solver it makes. Tests build relations over the states x, y and
 * z, update the maps, and then read the factories' records of solvers produced, given constraints
 * and disbandings. Later tests cover equations, which join a group when their outputs lead back
 * into it.
 */
#include "EngineTest.h"

#include <support/SolverHost.h>

#include <vexadil/graph/IncrementalMapUpdate.h>

namespace {

const Origin kNoSolver(0xE01300CA, 5705);

class Solvers : public EngineTest {
protected:
    YlmRef<TestRelation> Relation(const std::string& name, KZxNodes states, KZxSolverFactories offered) {
        return Named(name, Make<TestRelation>(root, std::move(states), std::move(offered)));
    }
    YlmRef<TestRelation> Equation(const std::string& name, KZxNodes inputs, KZxNodes outputs) {
        const auto equation = Relation(name, std::move(outputs), {&F});
        equation->inputs = std::move(inputs);
        equation->isEquation = true;
        return equation;
    }
    /// The names of the equations that lead into `group`.
    std::string Connected(KZxNodeSet equations, KZxNodeSet group) {
        KZxNodeSet connected;
        // The result can be compared with the set's content only because the set starts out empty;
        // the last test passes one that does not.
        const bool isAnyConnected = root->CollectConnectedEquations(equations, group, connected);
        EXPECT_EQ(isAnyConnected, !connected.empty());
        return NamesOf(connected);
    }

    // An array fixes the order of the addresses, F before G, which the tie-break between factories
    // depends on.
    TestFactory factories[2];
    TestFactory &F = factories[0], &G = factories[1];
    YlmRef<TestState> x = State(), y = State(), z = State();
};

TEST_F(Solvers, ServeAGroupThroughTheFactoryThatAllOffer) {
    // Keeps the solver alive after its group is disbanded, so that produced[0] can still be read
    // below.
    G.solversDieWhenDisbanded = false;
    Relation("u1", {x, y}, {&F, &G});
    Relation("u2", {y, z}, {&G});
    EXPECT_TRUE(root->UpdateMapsAndSolvers().IsOk());
    ASSERT_EQ(G.produced.size(), 1u);
    EXPECT_EQ(NamesOf(G.produced[0]->given), "u1 u2");

    // Through z this joins the group of u1 and u2. Now u2 offers just G and u3 just F, so no
    // factory is common to the three.
    Relation("u3", {z}, {&F});
    EXPECT_EQ(OriginOf(root->Compute(&context)), kNoSolver);
    EXPECT_EQ(G.disbandCount, 1);
    EXPECT_EQ(All(), "");
    EXPECT_EQ(G.produced[0]->computeCount, 1);
    EXPECT_TRUE(F.produced.empty());
}

TEST_F(Solvers, AreElectedByRankAndThenByAddress) {
    // Over x the ranks tie: G is first and second, F second and first, and the lower address
    // decides for F. Alone over y, u3 gets its first choice, G.
    Relation("u1", {x}, {&G, &F});
    Relation("u2", {x}, {&F, &G});
    Relation("u3", {y}, {&G, &F});
    root->UpdateMapsAndSolvers();
    EXPECT_EQ(NamesOf(F.produced.at(0)->given), "u1 u2");
    EXPECT_EQ(NamesOf(G.produced.at(0)->given), "u3");
}

TEST_F(Solvers, AreKeptForNewcomersAndReplacedWhenGroupsMerge) {
    Relation("u1", {x}, {&F});
    Relation("u2", {y}, {&F});
    root->UpdateMapsAndSolvers();
    const KZxFragmentIncrementalMapUpdate scope(root);
    Relation("u3", {x}, {&G, &F});
    root->UpdateMapsAndSolvers();
    EXPECT_EQ(NamesOf(F.produced.at(0)->given), "u1 u3");

    // Sharing x and y, the bridge merges two groups that have a solver each. Both solvers go, and
    // the third serves u1, u2, u3 and the bridge, hence four uses.
    Relation("bridge", {x, y}, {&F});
    root->UpdateMapsAndSolvers();
    EXPECT_TRUE(F.produced[0].IsTargetDeleted() && F.produced[1].IsTargetDeleted());
    EXPECT_EQ(F.produced.at(2)->NumberOfUses(), 4);

    const auto u = YlmRef<TestRelation>::DownCastFrom(F.produced[2]->given[0]);
    F.solversDieWhenDisbanded = false;
    u->SetSolver(nullptr);
    root->ForceUpdateMapsAndSolvers();
    EXPECT_EQ(F.disbandCount, 3);
    EXPECT_EQ(u->GetSolver(), F.produced[2]) << "negotiated although nothing was queued";
}

TEST_F(Solvers, AreNotNegotiatedFromDerivedOrExemptConstraints) {
    Relation("derived", {x}, {&F})->SetFlag(KZxNode::kDerived);
    {
        // While this scope lives, its constraint starts no negotiation, and the derived one does
        // not start any either. Afterwards the exempt one does, and the derived one is taken in
        // through x.
        const BlockRecursiveSolverNegotiation scope(Relation("exempt", {x}, {&F}));
        root->UpdateMapsAndSolvers();
        EXPECT_TRUE(F.produced.empty());
        EXPECT_TRUE(BlockRecursiveSolverNegotiation::IsAddLinearDimension());
    }
    EXPECT_FALSE(BlockRecursiveSolverNegotiation::IsAddLinearDimension() ||
                 BlockRecursiveSolverNegotiation::IsRecursing());
    root->DependencyChange(nullptr, false);
    root->UpdateMapsAndSolvers();
    EXPECT_EQ(NamesOf(F.produced.at(0)->given), "exempt derived");
}

TEST_F(Solvers, ThatCannotBeMadeFailEvenARecompute) {
    F.isBroken = true;
    // The relation is added while the graph is computing, so the missing solver is met in
    // mid-recompute. The error must still come out, with no recompute node left set.
    Step("A", {}, {y}, [&] {
        Recompute().AddToAddedNodes(Relation("u", {x}, {&F}));
        return HqxResult();
    });
    EXPECT_EQ(OriginOf(root->Compute(&context)), kNoSolver);
    EXPECT_EQ(TakeLog(), "A");
    EXPECT_EQ(Recompute().GetRecomputeNode(), nullptr);
}

TEST_F(Solvers, ComputeForTheirConstraintsAndStates) {
    const auto u = Relation("u", {x, y}, {&F});
    Step("Reader", {y}, {});
    // Both u and x lead to the same solver, which computes once for the two. Reader is not in the
    // set and stays out of the log.
    EXPECT_EQ(LogOf(root->ComputeSetWithSort({u, x}, &context)), "");
    const auto solver = F.produced.at(0);
    EXPECT_EQ(solver->computeCount, 1);
    root->ComputeSetWithFragmentSort({u}, &context);
    EXPECT_EQ(solver->computeCount, 2);

    All();
    x->MarkEdited(false);
    EXPECT_EQ(Minimum(), "Reader");
    EXPECT_EQ(solver->computeCount, 4);

    solver->SetDirectlySuppressed();
    All();
    EXPECT_TRUE(y->IsSick() && y->IsUnsuppressed());
}

TEST_F(Solvers, TakeInTheEquationsThatLeadBackIntoTheGroup) {
    const auto w = State();
    const auto u = Relation("u", {x}, {&F});
    // This closes a loop: u solves x, first turns x into y, second turns y into z, and u reads z.
    // The equations are given in the order met going back from u.
    u->inputs = {z};
    Equation("first", {x}, {y});
    Equation("second", {y}, {z});
    // It reads x as well, but nothing in the group reads w, so it is left out.
    Equation("astray", {x}, {w});
    // Lies in another fragment and must not join through x: it offers just G, which would leave
    // the group without a common factory.
    Named("elsewhere", Make<TestRelation>(Subfragment(root), KZxNodes{x}, KZxSolverFactories{&G}));
    root->UpdateMapsAndSolvers();
    EXPECT_EQ(NamesOf(F.produced.at(0)->given), "u second first");
}

TEST_F(Solvers, ConnectEquationsThatReadEachOther) {
    const auto A = Equation("A", {y}, {x});
    const auto B = Equation("B", {x}, {y});
    const auto u = Relation("u", {z}, {&F});
    u->inputs = {x};
    EXPECT_EQ(Connected({A}, {u}), "") << "there are no maps yet";
    root->UpdateMaps();
    // A is found because u reads x, and B because A reads y, although B was not passed in. The
    // state z is no equation and is passed over.
    EXPECT_EQ(Connected({z, A}, {u}), "A B");
    EXPECT_EQ(Connected({A, B}, {}), "");

    KZxNodeSet equations{A}, group, connected{B};
    EXPECT_FALSE(root->CollectConnectedEquations(equations, group, connected)) << "B was connected by the caller";
    EXPECT_EQ(NamesOf(connected), "B");
}

} // namespace
