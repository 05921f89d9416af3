/*
 * Stores, restores and clones the birthday of constraints and the references held by chronological
 * constraints and cache updaters. `Load` reads what `Save` wrote, then `FixPtrs` makes the
 * references usable. The migrating variants refuse revision 0 and settle where an older birthday
 * comes from.
 */
#include <vexadil/graph/Constraint.h>
#include <vexadil/graph/ParamCacheUpdater.h>
#include <vexadil/values/Scalar.h>

#include <YlmMeta/OldRevisions.h>

namespace {

constexpr const char* kSource = "YlmMeta\\metaConstraint";

} // namespace

void KZxConstraint::Save(YlmStream& stream) const {
    SaveBaseOnly(this, stream);
    stream.Write(m_birthday);
}

void KZxConstraint::Load(YlmStream& stream) {
    LoadBaseOnly(this, stream);
    stream.Read(m_birthday);
}

void KZxConstraint::LoadMigrate(YlmStream& stream) {
    LoadBaseOnly(this, stream);
    RefuseRevisionsBefore(1, stream, kSource, 82);
    // This older layout has no birthday at this level, so the marker stands in until a derived
    // class supplies one.
    m_birthday = kNoBirthday;
}

HqxResult KZxConstraint::Clone(KZxConstraint* target, YlmCloneCommander* commander) const {
    CloneBaseOnly(this, target, commander);
    target->m_birthday = m_birthday;
    return {};
}

// Revision 0 ends the load, 1 reads nothing more, 2 reads a 32-bit birthday and 3 again reads
// nothing. The base part goes first, so that its own setting of the birthday cannot replace the
// one read here.
void KZxDirectedConstraint::LoadMigrate(YlmStream& stream) {
    LoadBaseOnly(this, stream);
    RefuseRevisionsBefore(1, stream, kSource, 179);
    // The birthday started out in this class.
    if (stream.StoredRevision() == 2)
        SetBirthday(stream.Read<std::int32_t>());
}

HqxResult KZxDirectedConstraint::PostRestoreMigrate(YlmMetaContext& context) {
    PostRestoreBaseOnly(this, context);
    RefuseRevisionsBefore(1, context, kSource, 216);
    return {};
}

void KZxChronoConstraint::Save(YlmStream& stream) const {
    SaveBaseOnly(this, stream);
    stream.Write(m_dependency);
    stream.Write(m_dependent);
}

void KZxChronoConstraint::Load(YlmStream& stream) {
    LoadBaseOnly(this, stream);
    stream.Read(m_dependency);
    stream.Read(m_dependent);
}

void KZxChronoConstraint::FixPtrs(YlmMetaContext& context) {
    FixPtrsBaseOnly(this, context);
    YlmFixPtr(m_dependency, context);
    YlmFixPtr(m_dependent, context);
}

// Both ends go through the commander, so each end of the clone is settled separately.
HqxResult KZxChronoConstraint::Clone(KZxChronoConstraint* target, YlmCloneCommander* commander) const {
    CloneBaseOnly(this, target, commander);
    commander->CloneRef(m_dependency, target->m_dependency);
    commander->CloneRef(m_dependent, target->m_dependent);
    return {};
}

void KZxParamCacheUpdater::Save(YlmStream& stream) const {
    SaveBaseOnly(this, stream);
    stream.Write(m_parameter);
}

void KZxParamCacheUpdater::Load(YlmStream& stream) {
    LoadBaseOnly(this, stream);
    stream.Read(m_parameter);
}

// The parameter is a reference and has to be fixed before the updater can use it.
void KZxParamCacheUpdater::FixPtrs(YlmMetaContext& context) {
    FixPtrsBaseOnly(this, context);
    YlmFixPtr(m_parameter, context);
}

HqxResult KZxParamCacheUpdater::Clone(KZxParamCacheUpdater* target, YlmCloneCommander* commander) const {
    CloneBaseOnly(this, target, commander);
    commander->CloneRef(m_parameter, target->m_parameter);
    return {};
}
