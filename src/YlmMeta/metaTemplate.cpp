/*
 * Saves, loads and clones templates, complex templates and the attribute that associates a
 * template with another object. Present revisions go through Load and FixPtrs, while older ones go
 * through the migrating variants, which refuse what is too old and read a different layout. What
 * an older complex template lacks, its name table, is looked up after the restore. Both loading
 * paths of a template share ReadFields, so a change there affects old and new streams alike.
 */
#include <vexadil/graph/Fragment.h>
#include <vexadil/templates/ComplexTemplate.h>

#include <Main/Templates/AssociationAttribute.h>
#include <YlmMeta/OldRevisions.h>

#include <Ojx/GuidHolder.h>
#include <Ylm/Segment.h>
#include <Ylm/Template.h>

namespace {

constexpr const char* kSource = "YlmMeta\\metaTemplate";
// Holds a place between the arguments and the icon. ReadFields reads four bytes there and drops
// them, so the width and position must stay as they are.
constexpr std::uint32_t kReservedField = 0;

} // namespace

void KZxTemplate::Save(YlmStream& stream) const {
    SaveBaseOnly(this, stream);
    stream.Write(m_guid);
    stream.Write(m_name);
    YlmStreamOut(stream, m_args);
    stream.Write(kReservedField);
    stream.Write(m_icon);
    stream.Write(m_category);
}

void KZxTemplate::ReadFields(YlmStream& stream) {
    stream.Read(m_guid);
    stream.Read(m_name);
    YlmStreamIn(stream, m_args);
    stream.Read<std::uint32_t>();
    stream.Read(m_icon);
    stream.Read(m_category);

    // That is how the instances being loaded find it.
    if (YlmTemplateMgr* manager = IsEmbedded() ? YlmTemplateMgr::Get() : nullptr)
        manager->Register(this);
    // The info is not part of the stream, so none is kept across a load.
    m_info = nullptr;
}

void KZxTemplate::Load(YlmStream& stream) {
    LoadBaseOnly(this, stream);
    ReadFields(stream);
}

void KZxTemplate::LoadMigrate(YlmStream& stream) {
    LoadBaseOnly(this, stream);
    RefuseRevisionsBefore(1, stream, kSource, 156);
    ReadFields(stream);
    // The older layout ends with one more reference. It is read and dropped so that the stream
    // stands behind this object's data.
    stream.Read<YlmRefBase>();
}

void KZxTemplate::FixPtrs(YlmMetaContext& context) {
    FixPtrsBaseOnly(this, context);
    YlmFixPtrs(m_args, context);
}

void KZxTemplate::FixPtrsMigrate(YlmMetaContext& context) {
    FixPtrsBaseOnly(this, context);
    RefuseRevisionsBefore(1, context, kSource, 202);
    YlmFixPtrs(m_args, context);
}

HqxResult KZxTemplate::Clone(KZxTemplate* target, YlmCloneCommander* commander) const {
    CloneBaseOnly(this, target, commander);
    // The clone is a template of its own and gets a new GUID, though it keeps the name.
    target->m_guid = HqxGUID(HqxGUID::kUnique);
    target->m_name = m_name;
    YlmCloneElements(m_args, target->m_args, commander);
    target->m_icon = m_icon;
    target->m_category = m_category;
    return {};
}

void KZxComplexTemplate::Save(YlmStream& stream) const {
    SaveBaseOnly(this, stream);
    stream.Write(m_fragment);
    stream.Write(m_nameTable);
}

void KZxComplexTemplate::Load(YlmStream& stream) {
    LoadBaseOnly(this, stream);
    stream.Read(m_fragment);
    stream.Read(m_nameTable);
}

void KZxComplexTemplate::LoadMigrate(YlmStream& stream) {
    LoadBaseOnly(this, stream);
    RefuseRevisionsBefore(1, stream, kSource, 396);
    // The older layout has no name table; PostRestoreMigrate fills it in. FixPtrsMigrate therefore
    // resolves the fragment alone.
    stream.Read(m_fragment);
}

void KZxComplexTemplate::FixPtrs(YlmMetaContext& context) {
    FixPtrsBaseOnly(this, context);
    YlmFixPtr(m_fragment, context);
    YlmFixPtr(m_nameTable, context);
}

void KZxComplexTemplate::FixPtrsMigrate(YlmMetaContext& context) {
    FixPtrsBaseOnly(this, context);
    RefuseRevisionsBefore(1, context, kSource, 420);
    YlmFixPtr(m_fragment, context);
}

HqxResult KZxComplexTemplate::PostRestoreMigrate(YlmMetaContext& context) {
    PostRestoreBaseOnly(this, context);
    RefuseRevisionsBefore(1, context, kSource, 443);
    const YlmSegment* segment = Ylm::SegmentOf(this);
    const OjxGuidHolder& holder =
        segment->IsTransacting() ? OjxGuidHolderForTransactingSeg() : OjxGuidHolderForNonTransactingSeg();
    // The table is found by segment and GUID together, so the GUID must have been loaded before.
    // The segment also decides which of the two holders is asked.
    m_nameTable = holder.GetNameTable(OjxMakeExtendedGUID(segment, GetGuid()));
    return {};
}

HqxResult KZxComplexTemplate::Clone(KZxComplexTemplate* target, YlmCloneCommander* commander) const {
    CloneBaseOnly(this, target, commander);
    commander->CloneRef(m_fragment, target->m_fragment);
    // The caller may have mapped the fragment or an argument to itself, and deleting the clone must not cost the
    // source its parts.
    const auto isShared = [](const YlmRefBase& ours, const YlmRefBase& clones) {
        // Two null references are equal but share nothing, so they do not count.
        return ours.IsNotNull() && clones == ours;
    };
    bool sharesAPart = isShared(m_fragment, target->m_fragment);
    // Stops at the shorter of the two argument lists, so a clone that took fewer arguments is
    // compared only as far as it goes.
    for (std::size_t i = 0; i < m_args.size() && i < target->m_args.size(); ++i)
        sharesAPart = sharesAPart || isShared(m_args[i], target->m_args[i]);
    // Ownership is given up as a whole: one shared argument out of three is enough, even if the
    // fragment and the other two were cloned.
    if (sharesAPart)
        target->m_ownership.Disown();
    return {};
}

void KZxTemplateAssociationAttribute::Save(YlmStream& stream) const {
    SaveBaseOnly(this, stream);
    stream.Write(m_other);
}

void KZxTemplateAssociationAttribute::Load(YlmStream& stream) {
    LoadBaseOnly(this, stream);
    stream.Read(m_other);
}

HqxResult KZxTemplateAssociationAttribute::Clone(KZxTemplateAssociationAttribute* target,
                                                 YlmCloneCommander* commander) const {
    CloneBaseOnly(this, target, commander);
    // Copied directly and not led through the commander, so the clone refers to the same object as
    // the source.
    target->m_other = m_other;
    target->m_type = m_type;
    return {};
}
