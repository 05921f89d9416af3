#include <vexadil/graph/Solver.h>

#include <Main/Startup/ClassDefinition.h>
#include <vexadil/graph/State.h>

KZX_DEFINE_CLASS(KZxUndirectedConstraint, "90874D71-D1F8-11D0-BCCA-080009DC6306", 1, kYlmAbstractClass);
KZX_DEFINE_CLASS(KZxSolver, "90874D83-D1F8-11D0-BCCA-080009DC6306", 0, kYlmAbstractClass);

void KZxSolver::PropagateHealthAndSuppressionToDependents() {
    if (!IsSick() && !IsComatose())
        return;
    KZxDependencies dependents;
    GetDependents(&dependents);
    for (const KZxDependency& dependent : dependents) {
        if (KZxState* state = Ylm::Cast<KZxState>(dependent.GetNode()))
            state->SetSick();
    }
}

bool KZxSolver::AddConstraint(YlmRef<KZxUndirectedConstraint>) {
    if (!IsBehind())
        SetFlag(kEdited);
    return true;
}

bool KZxSolver::RemoveConstraint(YlmRef<KZxUndirectedConstraint>) {
    if (!IsBehind())
        SetFlag(kEdited);
    return true;
}

void KZxSolver::AddUse() {
    ++m_useCount;
}

void KZxSolver::RemoveUse() {
    if (--m_useCount == 0)
        Ylm::Delete(this);
}
