/*
 * Checks the dependency queries of a graph fragment and the cache that spares repeated searches of
 * it. The Queries tests gather answers in one shared set and compare the names in order, so both
 * content and order are pinned. The QueryCache tests send a counting query through a two-slot
 * cache, where an answer without "miss" came from a stored entry.
 */
#include "EngineTest.h"

#include <vexadil/graph/DependencyUtil.h>
#include <vexadil/graph/FragmentCache.h>

namespace {

class Queries : public Diamond {
protected:
    // Empties the shared set after reading it, because the queries add to what is already there.
    std::string Take() {
        std::string names = NamesOf(out);
        out.clear();
        return names;
    }

    KZxNodeSet out;
    YlmMetaType* const realType = YlmMeta<KZxReal>::Get();
    YlmMetaType* const constraintType = YlmMeta<KZxConstraint>::Get();
};

/// Rejects the edge from a (node 2) to R (node 9).
bool AvoidsAToR(YlmRef<KZxNode> predecessor, YlmRef<KZxNode> successor) {
    return predecessor->GetNodeId() != 2 || successor->GetNodeId() != 9;
}

TEST_F(Queries, CollectBreadthFirstOrInComputeOrder) {
    // With false as the last argument the query makes do with the maps as they are. The next call
    // gets a full answer with no explicit update in between.
    root->GetImmediateDependencies(R, &out, nullptr, false);
    EXPECT_EQ(Take(), "") << "the maps have not been built";

    root->GetAllDependencies(r, &out, nullptr);
    EXPECT_EQ(Take(), "R b a B A p");
    root->GetAllDependencies(r, &out, AvoidsAToR);
    EXPECT_EQ(Take(), "R b B p");
    // A start node is listed when another start leads to it, as A does to a. R is absent because
    // the filter refuses the edge from a.
    root->GetAllDependents(KZxNodes{A, q, a}, &out, AvoidsAToR);
    EXPECT_EQ(Take(), "a S s");
    root->GetAllDependenciesSorted(r, &out, nullptr);
    EXPECT_EQ(Take(), "p B A b a R");
    out.insert(s);
    root->GetImmediateDependentsSorted(KZxNodes{a, p}, &out, nullptr);
    EXPECT_EQ(Take(), "s B A R");
}

TEST_F(Queries, SearchByNodeExactTypeAndKind) {
    Step("Z", {s}, {q});
    EXPECT_TRUE(root->IsNodePredecessor(r, A, nullptr) && root->IsNodeSuccessor(A, r, nullptr));
    EXPECT_FALSE(root->IsNodePredecessor(r, A, AvoidsAToR) || root->IsNodeSuccessor(q, q, nullptr));
    // The exact type counts here: p has the constraints A and B as successors, yet KZxConstraint
    // itself is not found. The kind query further down accepts derived types.
    EXPECT_FALSE(root->IsTypeSuccessor(p, constraintType, nullptr));
    EXPECT_TRUE(root->IsTypeSuccessor(p, realType, &out, nullptr));
    EXPECT_EQ(Take(), "b a r");

    YlmRef<KZxNode> found;
    EXPECT_TRUE(root->GetFirstTypePredecessor(r, realType, &found, nullptr, true));
    // A failed search must leave its output alone, since b is still expected from the search
    // before.
    EXPECT_FALSE(root->GetImmediateTypeSuccessor(p, constraintType, &found, nullptr, true));
    EXPECT_EQ(found, b);
    out.insert(A);
    // The result is 2 although A was in the set beforehand, so it is not the number of additions.
    EXPECT_EQ(KZxDependencyUtil::FindImmediateKindOfSuccessors(p, constraintType, out, nullptr), 2);
    EXPECT_EQ(Take(), "A B");

    const KZxEdgeFilter filter = AvoidsAToR;
    EXPECT_EQ(KZxDependencyUtil::FindImmediateKindOfSuccessor(a, constraintType, &filter), nullptr);
    EXPECT_EQ(KZxDependencyUtil::FindImmediateTypePredecessor(Make<TestState>(), realType, nullptr), nullptr);
    EXPECT_TRUE(KZxFragmentUtil::GetImmediateTypePredecessor(A, realType, &found, nullptr));
    EXPECT_EQ(found, p);
}

TEST_F(Queries, CrossFragmentsButSortOnlyTheirOwnNodes) {
    const auto sub = Subfragment(root);
    const auto inner = Named("i", Make<TestState>(sub));
    const auto I = Step("I", {R, inner}, {s}, {}, sub);

    sub->GetSubfragmentsExternalDependencies(out, nullptr);
    EXPECT_EQ(Take(), "R");
    EXPECT_TRUE(root->AreMapsNull());
    sub->GetAllDependents(a, &out, nullptr);
    EXPECT_EQ(Take(), "R I r s");
    // The unsorted walk above crosses into the root fragment, while the sorted one keeps just I,
    // which is sub's own.
    sub->GetAllDependentsSorted(a, &out, nullptr);
    EXPECT_EQ(Take(), "I");
    root->GetExternalDependencies(I, &out, nullptr);
    EXPECT_EQ(Take(), "R");
    root->GetExternalDependents(&out, nullptr);
    EXPECT_EQ(Take(), "I");
}

/// Counts the searches that no cache spared.
struct CountingQuery : KZxFragmentQueryByType {
    using KZxFragmentQueryByType::KZxFragmentQueryByType;
    bool SearchFragment(YlmRef<KZxFragment> fragment, KZxNodes& out) const override {
        ++searches;
        return KZxFragmentQueryByType::SearchFragment(fragment, out);
    }
    mutable int searches = 0;
};

class QueryCache : public EngineTest {
protected:
    // Twenty states make an answer too large for the cache to keep. They are made after the cache,
    // since member initialisers run before this body.
    QueryCache() {
        for (int i = 0; i < 20; ++i)
            State();
    }

    /// The answer, led by "miss" when the fragment had to be searched.
    template <class T>
    std::string Ask(KZxFragmentCache& asked, bool recursive = false, KZxNodes out = {}) {
        const CountingQuery query(YlmMeta<T>::Get(), recursive);
        EXPECT_TRUE(asked.SearchFragment(query, out));
        return (query.searches ? "miss " : "") + NamesOf(out);
    }

    YlmRef<KZxFragment> sub = Subfragment(root);
    YlmRef<TestConstraint> own = Step("own", {}, {}), inner = Step("inner", {}, {}, {}, sub);
    YlmRef<KZxReal> real = Real("real");
    KZxFragmentCache cache{root, 2};
};

TEST_F(QueryCache, AnswersEqualAndNarrowerQueriesUntilANodeComesOrGoes) {
    // A search appends to the caller's nodes, so real stays. The equal query then gets the stored
    // answer in place of what it passed in, and the narrower one appends its matches again.
    EXPECT_EQ(Ask<KZxConstraint>(cache, true, {real}), "miss real own inner");
    EXPECT_EQ(Ask<KZxConstraint>(cache, true, {real}), "own inner");
    EXPECT_EQ(Ask<TestConstraint>(cache, false, {real}), "real own");

    KZxFragmentCache copy = cache;
    EXPECT_EQ(Ask<KZxConstraint>(copy, true), "own inner");
    Ylm::Delete(own);
    EXPECT_EQ(Ask<KZxConstraint>(cache, false), "miss ");
    // The entry just stored is not recursive and cannot answer the recursive question, hence
    // another miss.
    EXPECT_EQ(Ask<KZxConstraint>(cache, true), "miss inner");
    EXPECT_EQ(Ask<KZxConstraint>(copy, true), "miss inner");
}

TEST_F(QueryCache, KeepsSmallAnswersRoundRobin) {
    Ask<TestState>(cache);
    EXPECT_THAT(Ask<TestState>(cache), testing::StartsWith("miss"));

    Ask<KZxReal>(cache);
    Ask<TestConstraint>(cache);
    // The reals and the constraints fill both slots, so this third answer displaces the reals, the
    // older entry.
    Ask<TestStateSet>(cache);
    EXPECT_EQ(Ask<TestConstraint>(cache), "own");
    cache.InvalidateCaches(own);
    EXPECT_EQ(Ask<KZxReal>(cache), "miss real");
    EXPECT_EQ(Ask<TestStateSet>(cache), "") << "the freed slot was used";
    EXPECT_EQ(Ask<TestConstraint>(cache), "miss own");
}

TEST_F(QueryCache, CopesWithoutSlotsAContainerOrAFragment) {
    KZxFragmentCache empty(root, 0), ofSub(sub, 1);
    Ask<KZxReal>(empty);
    EXPECT_EQ(Ask<KZxReal>(empty), "miss real");
    EXPECT_EQ(Ask<KZxConstraint>(ofSub, true), "miss inner");

    // Ask is no use after this, because it expects the search to succeed.
    Ylm::Delete(container);
    KZxNodes out;
    EXPECT_FALSE(cache.SearchFragment(KZxFragmentQueryByType(YlmMeta<KZxReal>::Get(), false), out));
}

} // namespace
