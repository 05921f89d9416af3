/*
 * Runs a solver that counts its work, and the factory that makes it. The factory passes itself to
 * each solver and keeps a reference in its list; the solver takes one use for each constraint
 * added, and gives them back in Disband if the factory's flag allows it.
 */
#include <support/SolverHost.h>

REGISTER_TEST_CLASS(TestRelation);
REGISTER_TEST_CLASS(TestSolver);

void TestSolver::GetDependents(KZxDependencies* list) const {
    for (const YlmRef<KZxNode>& constraint : given)
        Ylm::Cast<KZxConstraint>(constraint)->GetDependents(list);
}

HqxResult TestSolver::Compute(KZxComputeContext*) {
    ++computeCount;
    return {};
}

bool TestSolver::AddConstraint(YlmRef<KZxUndirectedConstraint> constraint) {
    given.push_back(constraint);
    constraint->SetSolver(this);
    AddUse();
    return KZxSolver::AddConstraint(constraint);
}

void TestSolver::Disband() {
    ++factory->disbandCount;
    if (!factory->solversDieWhenDisbanded)
        return;
    // The exchange empties the member first, so the loop walks its own list while uses are
    // released. Three constraints added give three RemoveUse calls.
    for (const YlmRef<KZxNode>& constraint : std::exchange(given, {})) {
        Ylm::Cast<KZxUndirectedConstraint>(constraint)->SetSolver(nullptr);
        RemoveUse();
    }
}

KZxSolverFactory* TestSolver::GetFactory() {
    return factory;
}

YlmRef<KZxSolver> TestFactory::ProduceSolver(YlmRef<KZxFragment> fragment) {
    if (isBroken)
        return nullptr;
    return produced.emplace_back(Ylm::New<TestSolver>(Ylm::SegmentOf(fragment), fragment, this));
}
