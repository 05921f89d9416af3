// Browser information and a child's parent collector have no `Clone`: a clone has no place in the browser yet.

#include <vexadil/browser/BrowserInfo.h>
#include <vexadil/browser/CollectorChild.h>
#include <vexadil/graph/Constraint.h>
#include <vexadil/values/Real.h>

#include <Ylm/Meta.h>
#include <Ylm/Migration.h>

// The order of the writes is the stored layout: `Load` has to read the same fields in the same
// order, and a change to one needs the same change to the other.
void KZxBrowserInfoAttribute::Save(YlmStream& stream) const {
    SaveBaseOnly(this, stream);
    stream.Write(m_chronoId);
    YlmStreamOut(stream, m_children);
    stream.Write(m_label);
    stream.Write(m_representationGuid);
}

void KZxBrowserInfoAttribute::Load(YlmStream& stream) {
    LoadBaseOnly(this, stream);
    stream.Read(m_chronoId);
    // The children read here still have to pass through `FixPtrs` before they can be followed.
    YlmStreamIn(stream, m_children);
    stream.Read(m_label);
    stream.Read(m_representationGuid);
}

// The older layout ends with the label, so `m_representationGuid` keeps the value it had before
// the load. Reading it here would consume data that belongs to whatever follows.
void KZxBrowserInfoAttribute::LoadMigrate(YlmStream& stream) {
    LoadBaseOnly(this, stream);
    stream.Read(m_chronoId);
    YlmStreamIn(stream, m_children);
    stream.Read(m_label);
}

void KZxBrowserInfoAttribute::FixPtrs(YlmMetaContext& context) {
    FixPtrsBaseOnly(this, context);
    YlmFixPtrs(m_children, context);
}

// Both layouts hold the same references, and the identifier that the older one lacks needs no
// fixing.
void KZxBrowserInfoAttribute::FixPtrsMigrate(YlmMetaContext& context) {
    FixPtrs(context);
}

void KZxBrowserConsumerAttribute::Save(YlmStream& stream) const {
    SaveBaseOnly(this, stream);
    YlmStreamOut(stream, m_consumers);
}

void KZxBrowserConsumerAttribute::Load(YlmStream& stream) {
    LoadBaseOnly(this, stream);
    YlmStreamIn(stream, m_consumers);
}

void KZxBrowserConsumerAttribute::FixPtrs(YlmMetaContext& context) {
    FixPtrsBaseOnly(this, context);
    YlmFixPtrs(m_consumers, context);
    // Fixing changes the stored pointers in place, so the hash positions from the load no longer
    // fit them. Without this step lookups could miss consumers that are present.
    m_consumers.rehash();
}

HqxResult KZxBrowserConsumerAttribute::PostRestore(YlmMetaContext& context) {
    PostRestoreBaseOnly(this, context);
    // Null entries can be judged only now, after `FixPtrs` has settled the pointers. Removing them
    // spares users of the set a null test.
    m_consumers.remove(nullptr);
    return {};
}

HqxResult KZxBrowserConsumerAttribute::Clone(KZxBrowserConsumerAttribute* target, YlmCloneCommander* commander) const {
    CloneBaseOnly(this, target, commander);
    YlmCloneElements(m_consumers, target->m_consumers, commander);
    // The cloned elements need their hash positions worked out anew, as after `FixPtrs`.
    target->m_consumers.rehash();
    return {};
}

void KZxBrowserCollectorChildAttribute::Save(YlmStream& stream) const {
    SaveBaseOnly(this, stream);
    stream.Write(m_parent);
}

void KZxBrowserCollectorChildAttribute::Load(YlmStream& stream) {
    LoadBaseOnly(this, stream);
    stream.Read(m_parent);
}

// The parent is the one reference at this level, and `Load` alone does not make it usable.
void KZxBrowserCollectorChildAttribute::FixPtrs(YlmMetaContext& context) {
    FixPtrsBaseOnly(this, context);
    YlmFixPtr(m_parent, context);
}

void KZxDirectFeatureChildAttr::Save(YlmStream& stream) const {
    SaveBaseOnly(this, stream);
    stream.Write(m_directType);
}

void KZxDirectFeatureChildAttr::Load(YlmStream& stream) {
    LoadBaseOnly(this, stream);
    stream.Read(m_directType);
}

// The type is a plain value, so assignment is enough and no pointer fixing is needed at this
// level.
HqxResult KZxDirectFeatureChildAttr::Clone(KZxDirectFeatureChildAttr* target, YlmCloneCommander* commander) const {
    CloneBaseOnly(this, target, commander);
    target->m_directType = m_directType;
    return {};
}

void KZxPartitionFeatureChildAttr::Save(YlmStream& stream) const {
    SaveBaseOnly(this, stream);
    stream.Write(m_partitionType);
}

void KZxPartitionFeatureChildAttr::Load(YlmStream& stream) {
    LoadBaseOnly(this, stream);
    stream.Read(m_partitionType);
}

// Works like the direct feature child: one plain value, copied after the base part.
HqxResult KZxPartitionFeatureChildAttr::Clone(KZxPartitionFeatureChildAttr* target,
                                              YlmCloneCommander* commander) const {
    CloneBaseOnly(this, target, commander);
    target->m_partitionType = m_partitionType;
    return {};
}

void KZxBrowserFlangeChildAttribute::Save(YlmStream& stream) const {
    SaveBaseOnly(this, stream);
    stream.Write(m_distance);
    stream.Write(m_angle);
}

// Distance comes before angle, as in `Save`. Both are references of the same nature, so a swap
// would go unnoticed by the reader and exchange the two parameters.
void KZxBrowserFlangeChildAttribute::Load(YlmStream& stream) {
    LoadBaseOnly(this, stream);
    stream.Read(m_distance);
    stream.Read(m_angle);
}

void KZxBrowserFlangeChildAttribute::FixPtrs(YlmMetaContext& context) {
    FixPtrsBaseOnly(this, context);
    YlmFixPtr(m_distance, context);
    YlmFixPtr(m_angle, context);
}

HqxResult KZxBrowserFlangeChildAttribute::Clone(KZxBrowserFlangeChildAttribute* target,
                                                YlmCloneCommander* commander) const {
    CloneBaseOnly(this, target, commander);
    // References go through the commander instead of being assigned, which leaves it to the
    // commander what the target refers to.
    commander->CloneRef(m_distance, target->m_distance);
    commander->CloneRef(m_angle, target->m_angle);
    return {};
}

void KZxBrowserCFlangeChildAttribute::Save(YlmStream& stream) const {
    SaveBaseOnly(this, stream);
    stream.Write(m_offsetDistance);
}

void KZxBrowserCFlangeChildAttribute::Load(YlmStream& stream) {
    LoadBaseOnly(this, stream);
    stream.Read(m_offsetDistance);
}

// The older layout is the same as the present one. Migration differs only afterwards, in
// `PostRestoreMigrate`, where an absent offset is dealt with.
void KZxBrowserCFlangeChildAttribute::LoadMigrate(YlmStream& stream) {
    Load(stream);
}

void KZxBrowserCFlangeChildAttribute::FixPtrs(YlmMetaContext& context) {
    FixPtrsBaseOnly(this, context);
    YlmFixPtr(m_offsetDistance, context);
}

void KZxBrowserCFlangeChildAttribute::FixPtrsMigrate(YlmMetaContext& context) {
    FixPtrs(context);
}

HqxResult KZxBrowserCFlangeChildAttribute::PostRestoreMigrate(YlmMetaContext& context) {
    PostRestoreBaseOnly(this, context);
    // The test waits until pointers have been fixed. An attribute without an offset is only queued
    // here and the restore still succeeds, so the offset stays null until that queue is worked
    // off.
    if (m_offsetDistance.IsNull())
        Ylm::QueueForMigration(this, context.GetMT(), kMissingOffsetQueue);
    return {};
}

HqxResult KZxBrowserCFlangeChildAttribute::Clone(KZxBrowserCFlangeChildAttribute* target,
                                                 YlmCloneCommander* commander) const {
    CloneBaseOnly(this, target, commander);
    commander->CloneRef(m_offsetDistance, target->m_offsetDistance);
    return {};
}

// Three flags follow the base part in a fixed order: visible, editable, highlight. Each is read in
// its own statement, which keeps the reads in that order.
void KZxBrowserClientFeatureChildAttribute::LoadMigrate(YlmStream& stream) {
    LoadBaseOnly(this, stream);
    SetVisible(stream.Read<bool>());
    SetEditable(stream.Read<bool>());
    SetHighlightWithFeature(stream.Read<bool>());
}

HqxResult KZxBrowserClientFeatureChildAttribute::PostRestore(YlmMetaContext& context) {
    const HqxResult result = context.GetBaseMT()->_vPostRestore(this, context);
    // An error from the base is passed on, while every other result is reduced to plain success.
    return result.IsError() ? result : HqxResult();
}

// The base step is reached through the commander's meta context, and its result is treated as in
// `PostRestore`.
HqxResult KZxBrowserClientFeatureChildAttribute::PostClone(KZxBrowserClientFeatureChildAttribute* source,
                                                           YlmCloneCommander* commander) {
    const HqxResult result = commander->GetMetaContext().GetBaseMT()->_PostClone(this, source, commander);
    return result.IsError() ? result : HqxResult();
}
