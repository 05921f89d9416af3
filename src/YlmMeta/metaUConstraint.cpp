/*
 * Saves, loads and clones undirected constraints and the solver they refer to. A constraint holds
 * its solver by reference, resolved after a load and led through the commander in a clone. The
 * solver carries a use count as plain data. Older constraints come back without reading a solver.
 */
#include <vexadil/graph/Solver.h>

#include <YlmMeta/OldRevisions.h>

namespace {

constexpr const char* kSource = "YlmMeta\\metaUConstraint";

} // namespace

void KZxUndirectedConstraint::Save(YlmStream& stream) const {
    SaveBaseOnly(this, stream);
    stream.Write(m_solver);
}

void KZxUndirectedConstraint::Load(YlmStream& stream) {
    LoadBaseOnly(this, stream);
    stream.Read(m_solver);
}

void KZxUndirectedConstraint::LoadMigrate(YlmStream& stream) {
    LoadBaseOnly(this, stream);
    // Nothing is read for the solver after this check, which is why FixPtrsMigrate has no
    // reference to resolve either.
    RefuseRevisionsBefore(1, stream, kSource, 82);
}

void KZxUndirectedConstraint::FixPtrs(YlmMetaContext& context) {
    FixPtrsBaseOnly(this, context);
    YlmFixPtr(m_solver, context);
}

void KZxUndirectedConstraint::FixPtrsMigrate(YlmMetaContext& context) {
    FixPtrsBaseOnly(this, context);
    RefuseRevisionsBefore(1, context, kSource, 109);
}

HqxResult KZxUndirectedConstraint::Clone(KZxUndirectedConstraint* target, YlmCloneCommander* commander) const {
    CloneBaseOnly(this, target, commander);
    commander->CloneRef(m_solver, target->m_solver);
    return {};
}

void KZxSolver::Save(YlmStream& stream) const {
    SaveBaseOnly(this, stream);
    stream.Write(m_useCount);
}

void KZxSolver::Load(YlmStream& stream) {
    LoadBaseOnly(this, stream);
    stream.Read(m_useCount);
}

HqxResult KZxSolver::Clone(KZxSolver* target, YlmCloneCommander* commander) const {
    CloneBaseOnly(this, target, commander);
    // Copied, not counted anew: a solver used three times gives a clone that also says three,
    // however many constraints were cloned with it.
    target->m_useCount = m_useCount;
    return {};
}
