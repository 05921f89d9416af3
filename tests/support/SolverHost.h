#pragma once

// A host's side of solver negotiation, at its simplest.

#include <support/GraphHost.h>

#include <vexadil/graph/Solver.h>

struct TestFactory;

/// An undirected constraint with the edges and the factories that it is given. None of them is stored or cloned.
struct TestRelation : KZxUndirectedConstraint {
    YLM_DECLARE_CLASS(TestRelation, KZxUndirectedConstraint)

    explicit TestRelation(const YlmRef<KZxFragment>& fragment = {}, KZxNodes outputs = {},
                          KZxSolverFactories factories = {})
        : KZxUndirectedConstraint(fragment), outputs(std::move(outputs)), factories(std::move(factories)) {}

    void GetDependencies(KZxDependencies* list) const override {
        list->insert(list->end(), inputs.begin(), inputs.end());
    }
    void GetDependents(KZxDependencies* list) const override {
        list->insert(list->end(), outputs.begin(), outputs.end());
    }
    void GetSolverFactories(KZxSolverFactories* list) override { *list = factories; }
    bool IsAnEquation() const override { return isEquation; }

    KZxNodes inputs;
    KZxNodes outputs;
    KZxSolverFactories factories;
    bool isEquation = false;
};

/// Depends on its constraints and writes their states.
struct TestSolver : KZxSolver {
    YLM_DECLARE_CLASS(TestSolver, KZxSolver)

    explicit TestSolver(const YlmRef<KZxFragment>& fragment = {}, TestFactory* factory = nullptr)
        : KZxSolver(fragment), factory(factory) {}

    void GetDependencies(KZxDependencies* list) const override {
        list->insert(list->end(), given.begin(), given.end());
    }
    void GetDependents(KZxDependencies* list) const override;
    HqxResult Compute(KZxComputeContext*) override;
    bool AddConstraint(YlmRef<KZxUndirectedConstraint> constraint) override;
    void Disband() override;
    KZxSolverFactory* GetFactory() override;

    TestFactory* factory = nullptr;
    KZxNodes given;
    int computeCount = 0;
};

struct TestFactory final : KZxSolverFactory {
    YlmRef<KZxSolver> ProduceSolver(YlmRef<KZxFragment> fragment) override;

    bool isBroken = false;
    /// Otherwise disbanding only counts.
    bool solversDieWhenDisbanded = true;
    std::vector<YlmRef<TestSolver>> produced;
    int disbandCount = 0;
};
