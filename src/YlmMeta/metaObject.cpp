#include <vexadil/object/Attribute.h>

#include <YlmMeta/Nesting.h>
#include <YlmMeta/OldRevisions.h>

#include <Ylm/Segment.h>

namespace {

constexpr const char* kSource = "YlmMeta\\metaObject";

/// The loaded objects whose attribute chains are not empty, in index order.
std::vector<const KZxObject*> AttributeHolders(const YlmMetaContext& context) {
    // The records lie in index order and are read at a steady pace, but the objects are read only where the class
    // test passes, which it does by turns that mispredict and discard the reads begun for later objects. So those
    // are asked for well ahead.
    constexpr std::size_t kFetchAhead = 16;
    const std::vector<YlmRef<YlmVMeta>>& loadedObjects = context.GetAddrVector();
    std::vector<const KZxObject*> holders;
    for (std::size_t index = 0; index < loadedObjects.size(); ++index) {
        if (index + kFetchAhead < loadedObjects.size())
            __builtin_prefetch(loadedObjects[index + kFetchAhead].GetTarget());
        const auto* object = LoadedAs<KZxObject>(loadedObjects[index]);
        if (object && object->GetAttributeChain().IsNotNull())
            holders.push_back(object);
    }
    return holders;
}

/// No attribute may be reached twice, whether from one head or from two.
void CheckChainsEnd(const YlmMetaContext& context, const std::vector<const KZxObject*>& holders,
                    const YlmSegment* segment) {
    std::unordered_set<const KZxAttribute*> met;
    for (const KZxObject* object : holders) {
        if (Ylm::SegmentOf(object) != segment)
            continue;
        // What lies in another segment was there before, so it cannot lead back into this one.
        for (auto each = object->GetAttributeChain(); Ylm::SegmentOf(each) == segment; each = each->next()) {
            if (!met.insert(each.GetTarget()).second)
                context.Fail("attribute chains loop or meet");
        }
    }
}

std::vector<YlmRef<KZxAttribute>> AttributesOf(const KZxObject& object) {
    std::vector<YlmRef<KZxAttribute>> attributes;
    for (auto each = object.GetAttributeChain(); each.HasTarget(); each = each->next())
        attributes.push_back(each);
    return attributes;
}

} // namespace

void KZxObject::Save(YlmStream& stream) const {
    SaveBaseOnly(this, stream);
    stream.Write(m_firstAttribute);
    stream.Write(m_flags);
}

void KZxObject::Load(YlmStream& stream) {
    LoadBaseOnly(this, stream);
    stream.Read(m_firstAttribute);
    stream.Read(m_flags);
}

void KZxObject::LoadMigrate(YlmStream& stream) {
    RefuseRevisionsBefore(1, stream, kSource, 83);
    Load(stream);
}

void KZxObject::FixPtrs(YlmMetaContext& context) {
    FixPtrsBaseOnly(this, context);
    YlmFixPtr(m_firstAttribute, context);
}

void KZxObject::FixPtrsMigrate(YlmMetaContext& context) {
    RefuseRevisionsBefore(1, context, kSource, 109);
    FixPtrs(context);
}

void KZxObject::CheckLoaded(YlmMetaContext& context) const {
    if (!context.IsFirstCheckOfLevel())
        return;
    const std::vector<const KZxObject*> holders = AttributeHolders(context);
    CheckChainsEnd(context, holders, Ylm::SegmentOf(this));
    CheckNesting(context, holders, "attributes", AttributesOf);
}

HqxResult KZxObject::PostRestoreMigrate(YlmMetaContext& context) {
    PostRestoreBaseOnly(this, context);
    RefuseRevisionsBefore(1, context, kSource, 134);
    // In revision 1 the two health bits together meant comatose.
    if (IsDead())
        UnsetFlag(kSick);
    return {};
}

HqxResult KZxObject::Clone(KZxObject* target, YlmCloneCommander* commander) const {
    CloneBaseOnly(this, target, commander);
    commander->CloneRef(m_firstAttribute, target->m_firstAttribute);
    target->m_flags = m_flags;
    return {};
}

void KZxAttribute::Save(YlmStream& stream) const {
    SaveBaseOnly(this, stream);
    stream.Write(m_owner);
    stream.Write(m_previous);
    stream.Write(m_next);
}

void KZxAttribute::Load(YlmStream& stream) {
    LoadBaseOnly(this, stream);
    stream.Read(m_owner);
    stream.Read(m_previous);
    stream.Read(m_next);
}

void KZxAttribute::LoadMigrate(YlmStream& stream) {
    LoadBaseOnly(this, stream);
    RefuseRevisionsBefore(1, stream, kSource, 251);
}

void KZxAttribute::FixPtrs(YlmMetaContext& context) {
    FixPtrsBaseOnly(this, context);
    YlmFixPtr(m_owner, context);
    YlmFixPtr(m_previous, context);
    YlmFixPtr(m_next, context);
}

void KZxAttribute::FixPtrsMigrate(YlmMetaContext& context) {
    FixPtrsBaseOnly(this, context);
    RefuseRevisionsBefore(1, context, kSource, 270);
}

HqxResult KZxAttribute::PostRestore(YlmMetaContext& context) {
    PostRestoreBaseOnly(this, context);
    if (!m_previous.HasTarget())
        m_previous = nullptr;
    if (!m_next.HasTarget())
        m_next = nullptr;
    return {};
}

HqxResult KZxAttribute::Clone(KZxAttribute* target, YlmCloneCommander* commander) const {
    CloneBaseOnly(this, target, commander);
    commander->CloneRef(m_owner, target->m_owner);
    commander->CloneRef(m_previous, target->m_previous);
    commander->CloneRef(m_next, target->m_next);
    return {};
}
