/*
 * Repairs parameter values and units in documents from before the exact inch. Each of the three
 * migrators claims one queue in its constructor, and its `Migrate` then walks the objects that the
 * context hands over. The first brings reals into line with their equations and disbands the
 * solvers beside them, the second registers exported parameters with the host, and the third
 * exchanges the units of numbers. The first and third also tell a listening host that values
 * changed.
 */
#include <YlmMeta/ValueMigrators.h>

#include <vexadil/expr/ExprLeaves.h>
#include <vexadil/graph/Solver.h>
#include <vexadil/units/UnitComplex.h>
#include <vexadil/units/UnitContext.h>
#include <vexadil/units/UnitManager.h>
#include <vexadil/values/Real.h>

#include <Qix/Export.h>
#include <Qix/Migration.h>

namespace {

/// False when the host does not listen.
bool ReportChangedValues(const YlmInterfaceSet* interfaces) {
    auto* host = Ylm::FindInterface<QixMigration>(interfaces);
    if (host)
        host->OnMigrated(QixMigration::kValuesChanged);
    return host != nullptr;
}

// A null real or one without an equation counts as false, so `Migrate` may pass on a failed
// downcast unchecked.
bool HasOldInches(const KZxReal* real) {
    return real && real->GetRoot() && real->GetRoot()->Migrate();
}

/// An equation that involves other parameters is left for the host to compute.
void TakeValueOfConstantEquation(KZxReal& real) {
    KZxCoreEvaluateCtx context;
    double value = 0.0;
    // `value` is compared only after `CoreEvaluate` has succeeded, and a real that already agrees
    // is neither set nor marked.
    if (real.GetRoot()->Linearity() == KZxExprTree::kConstant && real.GetRoot()->CoreEvaluate(value, &context) &&
        value != real.GetNominalValue()) {
        real.SetValue(value);
        real.MarkEdited(false);
    }
}

} // namespace

KZxRealValueMigrator::KZxRealValueMigrator() : YlmSegmentMigrator(L"KZxRealValueMigrator") {
    TakeQueue<KZxReal>(kOldInchRealQueue);
}

void KZxRealValueMigrator::Migrate(YlmSegmentMigrationContextYlmRef* context) {
    Clear();
    for (std::uint32_t i = 0; context && i < context->Objects(); ++i) {
        const auto real = YlmRef<KZxReal>::DownCastFrom(context->Object(i));
        if (!HasOldInches(real.GetTarget()))
            continue;
        AddMigratedReal(real);
        // Neighbours are gathered in both directions while no value has changed yet. A solver
        // beside two of the reals enters `m_solvers` twice, hence the target test before each
        // `Disband`.
        for (const KZxNodeSet& neighbours : {KZxNodeUtil::DependenciesOf(*real), KZxNodeUtil::DependentsOf(*real)}) {
            for (const YlmRef<KZxNode>& neighbour : neighbours)
                AddSolver(YlmRef<KZxSolver>::DownCastFrom(neighbour));
        }
    }
    for (const YlmRef<KZxReal>& real : m_reals) {
        if (HasOldInches(real.GetTarget()))
            TakeValueOfConstantEquation(*real);
    }
    for (const YlmRef<KZxSolver>& solver : m_solvers) {
        if (solver.HasTarget())
            solver->Disband();
    }
    Clear();
}

void KZxRealValueMigrator::AddMigratedReal(const YlmRef<KZxReal>& real) {
    m_reals.push_back(real);
    ReportOnce(real);
}

void KZxRealValueMigrator::AddSolver(const YlmRef<KZxSolver>& solver) {
    if (solver.IsNull())
        return;
    m_solvers.push_back(solver);
    ReportOnce(solver);
}

void KZxRealValueMigrator::ReportOnce(const YlmRefBase& object) {
    // Once one host has listened, no later object is reported. Until then every added object gets
    // a try, since the first may belong to a set without the interface.
    m_hasReported = m_hasReported || ReportChangedValues(Ylm::InterfaceSet(object));
}

void KZxRealValueMigrator::Clear() {
    m_reals.clear();
    m_solvers.clear();
    m_hasReported = false;
}

KZxExpParamJWMxStateMigrator::KZxExpParamJWMxStateMigrator() : YlmSegmentMigrator(L"KZxExpParamJWMxStateMigrator") {
    TakeQueue<KZxReal>(kExportedRealQueue);
}

void KZxExpParamJWMxStateMigrator::Migrate(YlmSegmentMigrationContextYlmRef* context) {
    auto* exporter = Ylm::FindInterface<QixExport>(Ylm::StaticInterfaceSet());
    // Without an exporter or a context the loop body never runs.
    for (std::uint32_t i = 0; exporter && context && i < context->Objects(); ++i) {
        const auto real = YlmRef<KZxReal>::DownCastFrom(context->Object(i));
        if (real.HasTarget() && real->IsExportedParameter() && !exporter->IsExported(real) &&
            !exporter->IsExportPending(real))
            exporter->SetExported(real, true);
    }
}

KZxExprNumericUnitMigrator::KZxExprNumericUnitMigrator() : YlmSegmentMigrator(L"KZxExprNumericUnitMigrator") {
    TakeQueue<KZxExprNumeric>(kOldInchNumberQueue);
}

void KZxExprNumericUnitMigrator::Migrate(YlmSegmentMigrationContextYlmRef* context) {
    // An empty queue returns before the report, so the host hears of no change.
    if (!context || context->IsEmpty())
        return;
    ReportChangedValues(Ylm::InterfaceSet(context->Segment()));
    for (std::uint32_t i = 0; i < context->Objects(); ++i) {
        auto* number = Ylm::Cast<KZxExprNumeric>(context->Object(i));
        const YlmRef<KZxUnitManager> manager = number ? KZxUnitManager::LookupUnitManager(number) : nullptr;
        if (!manager.HasTarget())
            continue;
        KZxUnitComplex* old = number->Unit();
        // The new unit is made from the old one, which therefore has to live until after this
        // call.
        number->SetUnit(old->InstanceAllDefaults(Ylm::SegmentOf(number), KZxUnitContext(manager)));
        delete old;
    }
}
