/*
 * Deletes the queued simple units of a segment that have no holder. Objects being loaded report
 * what they hold through `Of` and `AddUnit`, and this has to be done before `Migrate` runs.
 */
#include <YlmMeta/LeakedUnits.h>

#include <Ylm/Owned.h>
#include <Ylm/Segment.h>

KZxDeleteLeakedUnitsContext* KZxDeleteLeakedUnitsContext::Of(const YlmVMeta* object) {
    YlmSegmentMigrator* migrator = YlmSegmentMigrator::Get(KZxDeleteLeakedUnitsMigrator::kKey);
    // The cast also gives null for a context of another type, so callers need one test only.
    return dynamic_cast<KZxDeleteLeakedUnitsContext*>(
        Ylm::SegmentMigrationContextYlmRef(Ylm::SegmentOf(object), migrator));
}

void KZxDeleteLeakedUnitsContext::AddUnit(const YlmRef<KZxUnitSimple>& unit) {
    if (unit.HasTarget())
        m_unitsToKeep.insert(unit);
}

std::unique_ptr<YlmSegmentMigrationContextYlmRef> KZxDeleteLeakedUnitsMigrator::AllocateContext(YlmSegment* segment) {
    return std::make_unique<KZxDeleteLeakedUnitsContext>(segment);
}

void KZxDeleteLeakedUnitsMigrator::Migrate(YlmSegmentMigrationContextYlmRef* context) {
    const auto* units = dynamic_cast<const KZxDeleteLeakedUnitsContext*>(context);
    // With, say, 5 units queued and 5 kept there is nothing to delete, and the walk is spared.
    if (!units || units->Objects() <= units->UnitsToKeep().size())
        return;
    for (const YlmRef<YlmIDed>& unit : units->Queue()) {
        // An owner of a newer revision does not report what it holds.
        if (!units->UnitsToKeep().contains(unit) && !Ylm::IsOwned(unit))
            Ylm::Delete(unit);
    }
}
