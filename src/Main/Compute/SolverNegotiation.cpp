/*
 * Finds one solver for all constraints that must be solved together. NegotiateSolverFor forms the
 * group, keeps its present solver if that suits the members without one, and otherwise disbands
 * the group's solvers and has the best ranked common factory produce a new one.
 * BlockRecursiveSolverNegotiation counts nested negotiations and gives access to their shared
 * notes, which are wiped when the outermost object ends.
 */
#include <Main/Compute/Edges.h>
#include <Main/Compute/EngineState.h>
#include <Main/Compute/SolverGroups.h>
#include <Main/Startup/ProcessWide.h>

#include <algorithm>
#include <map>

namespace {

KZxNegotiationNotes& Notes() {
    return KZxProcessWide<KZxNegotiationNotes>::Get();
}

KZxSolverFactories FactoriesOf(const YlmRef<KZxUndirectedConstraint>& constraint) {
    KZxSolverFactories factories;
    if (constraint.HasTarget())
        constraint->GetSolverFactories(&factories);
    return factories;
}

bool SuitsNewcomers(KZxSolver& solver, const KZxUndirectedConstraints& constraints) {
    KZxSolverFactory* const factory = solver.GetFactory();
    return std::ranges::all_of(constraints, [factory](const YlmRef<KZxUndirectedConstraint>& constraint) {
        // A member that already has a solver passes unasked, since the caller has found just one
        // solver in the group. The others must offer its factory.
        return constraint->GetSolver().IsNotNull() || std::ranges::count(FactoriesOf(constraint), factory) != 0;
    });
}

/// The group's one solver if it can go on serving. Otherwise null, with all its solvers disbanded.
YlmRef<KZxSolver> KeepOrDisband(const KZxUndirectedConstraints& constraints) {
    std::set<YlmRef<KZxSolver>> solvers;
    for (const YlmRef<KZxUndirectedConstraint>& constraint : constraints) {
        if (constraint->GetSolver().HasTarget())
            solvers.insert(constraint->GetSolver());
    }
    if (solvers.size() == 1 && SuitsNewcomers(**solvers.begin(), constraints))
        return *solvers.begin();
    // With several solvers none is kept, even if one would suit all members. The target is tested
    // again in case disbanding one solver has removed another.
    for (const YlmRef<KZxSolver>& solver : solvers) {
        if (solver.HasTarget())
            solver->Disband();
    }
    return nullptr;
}

/// Of the factories that every constraint offers, the one that they rank best; null when there is none.
KZxSolverFactory* ElectFactory(const KZxUndirectedConstraints& constraints) {
    struct Tally {
        std::size_t votes = 0;
        std::size_t rankSum = 0;
    };
    // The position in a constraint's list is the rank, with 0 the best. If one constraint offers
    // P, Q, R and another Q, R, then P has one vote, which is too few, Q sums to 1 + 0 = 1 and R
    // to 2 + 1 = 3, so Q wins.
    std::map<KZxSolverFactory*, Tally> tallies;
    for (const YlmRef<KZxUndirectedConstraint>& constraint : constraints) {
        const KZxSolverFactories factories = FactoriesOf(constraint);
        for (std::size_t rank = 0; rank < factories.size(); ++rank) {
            ++tallies[factories[rank]].votes;
            tallies[factories[rank]].rankSum += rank;
        }
    }
    KZxSolverFactory* winner = nullptr;
    for (const auto& [factory, tally] : tallies) {
        if (tally.votes == constraints.size() && (!winner || tally.rankSum < tallies.at(winner).rankSum))
            winner = factory;
    }
    return winner;
}

} // namespace

HqxResult KZxFragment::NegotiateSolverFor(const YlmRef<KZxUndirectedConstraint>& constraint,
                                          const KZxDependencyMap& predecessors, const KZxDependencyMap& successors,
                                          YlmRef<KZxSolver>& solver, KZxUndirectedConstraintSet& pending,
                                          bool& changed) {
    // Returning here counts as success and leaves `solver` and `changed` as the caller set them. A
    // constraint that was settled with an earlier group is no longer in `pending` and ends here
    // too.
    if (!constraint.HasTarget() || constraint->IsFlagOn(KZxNode::kDerived) || !pending.contains(constraint) ||
        BlockRecursiveSolverNegotiation::IsLinearDimension(constraint))
        return {};

    const YlmRef<KZxFragment> fragment = constraint->GetFragment();
    KZxUndirectedConstraints members;
    for (const YlmRef<KZxNode>& node : FormSolverGroup(constraint, predecessors, successors)) {
        if (KZxUndirectedConstraint* member = Ylm::Cast<KZxUndirectedConstraint>(node))
            members.emplace_back(member);
    }

    solver = KeepOrDisband(members);
    if (solver.IsNull()) {
        if (KZxSolverFactory* factory = ElectFactory(members))
            solver = factory->ProduceSolver(fragment);
        // By now any former solvers of the group have been disbanded, while `pending` has not been
        // touched.
        if (!solver.HasTarget())
            return HqxError(kKZxNoCommonSolver, kFragmentSource, 5705);
    }

    changed = false;
    for (const YlmRef<KZxUndirectedConstraint>& member : members) {
        // One call settles the whole group, so later calls for its other members return at once.
        // If two of three members already have the solver, only the third is added and `changed`
        // becomes true.
        pending.erase(member);
        if (member.HasTarget() && solver.HasTarget() && member->GetSolver() != solver) {
            changed = true;
            solver->AddConstraint(member);
        }
    }
    return {};
}

std::int32_t BlockRecursiveSolverNegotiation::m_iRecursionLevel = 0;
bool KZxSuppressSolverNegotiation::c_bSuppressSolverNegotiation = false;

BlockRecursiveSolverNegotiation::BlockRecursiveSolverNegotiation() {
    ++m_iRecursionLevel;
}

BlockRecursiveSolverNegotiation::BlockRecursiveSolverNegotiation(YlmRef<KZxUndirectedConstraint> linearDimension)
    : BlockRecursiveSolverNegotiation() {
    // The delegated constructor has finished by now, so the destructor runs and lowers the level
    // even if this line throws.
    Notes().m_rLinearDimension = std::move(linearDimension);
}

BlockRecursiveSolverNegotiation::~BlockRecursiveSolverNegotiation() {
    if (--m_iRecursionLevel == 0)
        Notes() = {};
}

void BlockRecursiveSolverNegotiation::AddConstraint(YlmRef<KZxUndirectedConstraint> constraint) {
    Notes().m_setConstraintsForSolverNegotiation.insert(std::move(constraint));
}

bool BlockRecursiveSolverNegotiation::HasConstraint(YlmRef<KZxUndirectedConstraint> constraint) {
    return Notes().m_setConstraintsForSolverNegotiation.contains(constraint);
}

bool BlockRecursiveSolverNegotiation::IsAddLinearDimension() {
    return Notes().m_rLinearDimension.IsNotNull();
}

bool BlockRecursiveSolverNegotiation::IsLinearDimension(YlmRef<KZxUndirectedConstraint> constraint) {
    // Without a noted dimension this compares with a null reference, which a null argument would
    // match; NegotiateSolverFor rules that out beforehand with HasTarget.
    return constraint == Notes().m_rLinearDimension;
}

bool BlockRecursiveSolverNegotiation::IsRecursing() {
    return m_iRecursionLevel > 0;
}
