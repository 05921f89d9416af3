// The numerics are written as owned objects but read as references, since several holders may share one.

#include <vexadil/expr/ExprLeaves.h>
#include <vexadil/tolerance/ToleranceManager.h>

#include <Ylm/Meta.h>
#include <Ylm/Migration.h>

namespace {

/// The revisions of the manager that added fields.
constexpr std::uint16_t kWithPrecisions = 1;
// Revision 1 thus has the precisions and the tolerance switch but not yet this flag.
constexpr std::uint16_t kWithExportFlag = 2;

/// Another component of the host provides it.
constexpr const wchar_t* kOldFitsMigrator = L"GpxToleranceOverrideAttrMigrator";

} // namespace

// Load reads in this same order. A new field belongs at the end, behind a revision constant of its
// own, as the older streams simply stop earlier.
void KZxToleranceMgr::Save(YlmStream& stream) const {
    SaveBaseOnly(this, stream);
    YlmStreamOut(stream, m_settings);
    stream.Write(m_linearPrecision);
    stream.Write(m_angularPrecision);
    stream.Write(m_useTolerance);
    stream.Write(m_exportParams);
}

void KZxToleranceMgr::Load(YlmStream& stream) {
    LoadBaseOnly(this, stream);
    YlmStreamIn(stream, m_settings);
    // A stream of revision 0 ends after the settings, one of revision 1 after the tolerance
    // switch. Fields that are not read keep the values they had before the load.
    if (stream.StoredRevision() >= kWithPrecisions) {
        stream.Read(m_linearPrecision);
        stream.Read(m_angularPrecision);
        stream.Read(m_useTolerance);
    }
    if (stream.StoredRevision() >= kWithExportFlag)
        stream.Read(m_exportParams);
}

void KZxToleranceMgr::FixPtrs(YlmMetaContext& context) {
    FixPtrsBaseOnly(this, context);
    // The settings are the only references the manager holds here; its other fields are plain
    // values.
    YlmFixPtrs(m_settings, context);
}

HqxResult KZxToleranceMgr::Clone(KZxToleranceMgr* target, YlmCloneCommander* commander) const {
    CloneBaseOnly(this, target, commander);
    // The settings are cloned through the commander, while the precisions and switches below are
    // copied as they are.
    YlmCloneElements(m_settings, target->m_settings, commander);
    target->m_linearPrecision = m_linearPrecision;
    target->m_angularPrecision = m_angularPrecision;
    target->m_useTolerance = m_useTolerance;
    target->m_exportParams = m_exportParams;
    return {};
}

void KZxToleranceSetting::Save(YlmStream& stream) const {
    SaveBaseOnly(this, stream);
    // Both enumerations travel as 16-bit integers whatever their size in memory, so Load has to
    // read the same width before it casts back.
    stream.Write(static_cast<std::int16_t>(m_valueType));
    stream.Write(static_cast<std::int16_t>(m_toleranceType));
    stream.Write(m_precision);
    stream._WriteHelper(m_numeric.GetTarget());
}

void KZxToleranceSetting::Load(YlmStream& stream) {
    LoadBaseOnly(this, stream);
    m_valueType = static_cast<eValueType>(stream.Read<std::int16_t>());
    m_toleranceType = static_cast<eToleranceType>(stream.Read<std::int16_t>());
    stream.Read(m_precision);
    // Only a reference is read here; it can be used once FixPtrs has resolved it.
    stream.Read(m_numeric);
}

void KZxToleranceSetting::FixPtrs(YlmMetaContext& context) {
    FixPtrsBaseOnly(this, context);
    YlmFixPtr(m_numeric, context);
}

HqxResult KZxToleranceSetting::Clone(KZxToleranceSetting* target, YlmCloneCommander* commander) const {
    CloneBaseOnly(this, target, commander);
    target->m_valueType = m_valueType;
    target->m_toleranceType = m_toleranceType;
    target->m_precision = m_precision;
    // The commander supplies the numeric, so the clone does not simply take over the source's
    // pointer.
    target->m_numeric = commander->ClonePtr(m_numeric.GetTarget());
    return {};
}

void KZxToleranceOverrideAttr::Save(YlmStream& stream) const {
    SaveBaseOnly(this, stream);
    // The display type takes 16 bits, followed by the hole class before the shaft class and the
    // lower limit before the upper. Load depends on that order, since nothing in the stream names
    // the fields.
    stream.Write(static_cast<std::int16_t>(m_displayType));
    stream.Write(m_holeClass);
    stream.Write(m_shaftClass);
    stream._WriteHelper(m_lower.GetTarget());
    stream._WriteHelper(m_upper.GetTarget());
}

void KZxToleranceOverrideAttr::Load(YlmStream& stream) {
    LoadBaseOnly(this, stream);
    m_displayType = static_cast<KZxReal::EToleranceDisplayType>(stream.Read<std::int16_t>());
    stream.Read(m_holeClass);
    stream.Read(m_shaftClass);
    stream.Read(m_lower);
    stream.Read(m_upper);
}

void KZxToleranceOverrideAttr::FixPtrs(YlmMetaContext& context) {
    FixPtrsBaseOnly(this, context);
    // Either limit is resolved by itself, lower and upper being separate references.
    YlmFixPtr(m_lower, context);
    YlmFixPtr(m_upper, context);
}

HqxResult KZxToleranceOverrideAttr::PostRestoreMigrate(YlmMetaContext& context) {
    PostRestoreBaseOnly(this, context);
    // Only overrides of revision 0 that show limits and fits are handed on. The question is asked
    // after the restore, when the display type and both classes have been loaded. Queuing changes
    // nothing in the override yet; the named migrator does the work later.
    if (context.StoredRevision() == 0 && IsLimitsAndFits())
        Ylm::QueueForMigration(this, kOldFitsMigrator);
    return {};
}

HqxResult KZxToleranceOverrideAttr::Clone(KZxToleranceOverrideAttr* target, YlmCloneCommander* commander) const {
    CloneBaseOnly(this, target, commander);
    target->m_displayType = m_displayType;
    target->m_holeClass = m_holeClass;
    target->m_shaftClass = m_shaftClass;
    // Each limit is cloned by a call of its own, so whether two limits that share a numeric still
    // share one in the clone is up to the commander.
    target->m_lower = commander->ClonePtr(m_lower.GetTarget());
    target->m_upper = commander->ClonePtr(m_upper.GetTarget());
    return {};
}
