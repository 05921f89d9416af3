/*
 * Stores, reloads and clones a node's link to its fragment and its id within it, and handles three
 * smaller attribute classes' data. Restoring an older node converts its health flags and may queue
 * it for later migration, depending on the kind of document. Cloning takes two steps: Clone leaves
 * the id at 0 unless the context keeps ids, and PostClone then has the fragment admit such a node.
 * Events are sent before and after, except where clones are not announced.
 */
#include <vexadil/graph/Fragment.h>
#include <vexadil/object/AttributeCollector.h>
#include <vexadil/object/Events.h>

#include <YlmMeta/OldRevisions.h>

#include <Hqx/Util.h>
#include <Ojx/CloneContext.h>
#include <Qix/Document.h>
#include <Ylm/Migration.h>
#include <Ylm/Segment.h>

namespace {

constexpr const char* kSource = "YlmMeta\\metaNode";
constexpr const wchar_t* kCachedValueAlert = L"Part has been saved with pattern cache attributes";

/// Where revision 1 kept a node's health.
constexpr std::uint32_t kOldSick = 0x80;
constexpr std::uint32_t kOldComatose = 0x100;

bool IsInDocumentOfKind(const KZxNode* node, std::initializer_list<QixDocument::Kind> kinds) {
    const auto* document = Ylm::FindInterface<QixDocument>(Ylm::InterfaceSet(node));
    // A node without a document interface counts as being in none of the kinds.
    return document && std::ranges::count(kinds, document->GetKind()) != 0;
}

/// Whether the node's fragment is lost or lies in another database.
bool IsStray(const KZxNode* node) {
    const YlmRef<KZxFragment> fragment = node->GetFragment();
    const YlmDatabase* own = Ylm::DatabaseOf(node);
    const YlmDatabase* fragments = Ylm::DatabaseOf(fragment);
    // Two databases are compared only when both are known, so a node or fragment outside any
    // database is not stray for that reason alone.
    return fragment.IsTargetBogus() || (own && fragments && own != fragments);
}

template <class Context>
bool KeepsIds(const YlmCloneCommander& commander) {
    // The pointer form of dynamic_cast gives null for a missing context as well as for one of
    // another class, and both mean that ids are not kept.
    const auto* context = dynamic_cast<const Context*>(commander.Context());
    return context && context->KeepsIds();
}

bool AnnouncesClones(const YlmSegment* segment, std::uint32_t objectType) {
    // A null segment cannot be muted, so it does not by itself silence the events.
    return segment != Ylm::TemplateSegment() && !(segment && segment->IsEventMuted()) &&
           objectType != KZxObject::kPlainObjectType;
}

} // namespace

void KZxNode::Save(YlmStream& stream) {
    // Cleared before the base part is written, because the flags go out with it. This is why Save
    // is not const here. Load clears the flag again, so one stored in a file has no effect.
    UnsetFlag(kBehind);
    SaveBaseOnly(this, stream);
    stream.Write(m_fragment);
    stream.Write(m_nodeId);
}

void KZxNode::Load(YlmStream& stream) {
    LoadBaseOnly(this, stream);
    stream.Read(m_fragment);
    stream.Read(m_nodeId);
    UnsetFlag(kBehind);
}

void KZxNode::LoadMigrate(YlmStream& stream) {
    Load(stream);
    RefuseRevisionsBefore(1, stream, kSource, 183);
    if (stream.StoredRevision() != 1)
        return;
    // Both old bits are read before they are cleared along with the current health bits. With
    // 0x180 set, both tests are true and the node becomes comatose, the graver state winning. The
    // calls below are qualified, so no override in a derived class runs during the load.
    const bool wasSick = IsFlagOn(kOldSick);
    const bool wasComatose = IsFlagOn(kOldComatose);
    UnsetFlag(kOldSick | kOldComatose | kHealthMask);
    if (wasComatose)
        KZxObject::SetComatose();
    else if (wasSick)
        KZxObject::SetSick();
}

void KZxNode::FixPtrs(YlmMetaContext& context) {
    FixPtrsBaseOnly(this, context);
    YlmFixPtr(m_fragment, context);
}

void KZxNode::FixPtrsMigrate(YlmMetaContext& context) {
    FixPtrs(context);
    RefuseRevisionsBefore(1, context, kSource, 242);
}

HqxResult KZxNode::PostRestoreMigrate(YlmMetaContext& context) {
    PostRestoreBaseOnly(this, context);
    // The revisions split the work: up to 2, stray nodes in presentations are queued; from 3 on,
    // exportable nodes in parts and assemblies are.
    if (context.StoredRevision() <= 2) {
        if (IsInDocumentOfKind(this, {QixDocument::kPresentation}) && IsStray(this))
            Ylm::QueueForMigration(this, context.GetMT(), kStrayNodeQueue);
    } else if (IsInDocumentOfKind(this, {QixDocument::kPart, QixDocument::kAssembly}) && IsExportable()) {
        Ylm::QueueForMigration(this, context.GetMT(), kExportStatusQueue);
    }
    return {};
}

HqxResult KZxNode::Clone(KZxNode* target, YlmCloneCommander* commander) const {
    CloneBaseOnly(this, target, commander);
    commander->CloneRef(m_fragment, target->m_fragment);
    if (YlmSegment* segment = Ylm::SegmentOf(target); AnnouncesClones(segment, GetObjectType()))
        YlmNotifier::NotifyOf(KZxEntityEvent(segment, KZxEntityEvent::kCloned, GetObjectType()), kYlmBefore);
    // An id of 0 marks the clone as not yet numbered, and PostClone looks for exactly that before
    // it joins the fragment.
    target->m_nodeId = KeepsIds<OjxCloneContext>(*commander) ? m_nodeId : 0;
    return {};
}

HqxResult KZxNode::PostClone(KZxNode* source, YlmCloneCommander* commander) {
    PostCloneBaseOnly(this, source, commander);
    if (!KeepsIds<OjxCloneContext>(*commander) && m_nodeId == 0)
        JoinFragmentAsCloneOf(*source, *commander);
    if (AnnouncesClones(Ylm::SegmentOf(this), GetObjectType()))
        YlmNotifier::NotifyOf(KZxEntityEvent(this, KZxEntityEvent::kCloned), kYlmAfter);
    CloneBvxAttributes(source, this, commander);
    return {};
}

void KZxNode::JoinFragmentAsCloneOf(const KZxNode& source, const YlmCloneCommander& commander) {
    // The link is taken out first, so the node belongs to no fragment while it is being admitted.
    // If the link had no target, the node stays without a fragment and its id stays 0.
    const YlmRef<KZxFragment> fragment = std::exchange(m_fragment, nullptr);
    if (!fragment.HasTarget())
        return;
    const bool keepsId = KeepsIds<KZxSheetMetalParameterCloneContext>(commander);
    if (keepsId)
        m_nodeId = source.m_nodeId;
    // A fragment that was cloned along with the node has a copy of its source's table.
    const auto* original = Ylm::Cast<KZxFragment>(commander.SourceOfClone(fragment));
    // The last argument tells the fragment whether its copied table already stems from one that
    // lists the source node. If the fragment was not cloned along, there is no original and the
    // answer is false.
    fragment->Admit(this, keepsId, original && original->Lists(source));
}

void KZxFlagsValueAttribute::Save(YlmStream& stream) const {
    // The alert only reports that such an attribute reached a file; the value is still written, so
    // the record stays readable by Load.
    Hqx::BugAlertBox(kCachedValueAlert);
    SaveBaseOnly(this, stream);
    stream.Write(m_cachedFlags);
}

void KZxFlagsValueAttribute::Load(YlmStream& stream) {
    Hqx::BugAlertBox(kCachedValueAlert);
    LoadBaseOnly(this, stream);
    stream.Read(m_cachedFlags);
}

HqxResult KZxFlagsValueAttribute::Clone(KZxFlagsValueAttribute* target, YlmCloneCommander* commander) const {
    CloneBaseOnly(this, target, commander);
    target->m_cachedFlags = m_cachedFlags;
    return {};
}

// Does nothing, and in contrast to the node's PostClone it does not pass the call on to the base
// class.
HqxResult KZxFlagsValueAttribute::PostClone(KZxFlagsValueAttribute* /*source*/, YlmCloneCommander* /*commander*/) {
    return {};
}

void KZxBvxAttributeCollector::Save(YlmStream& stream) const {
    SaveBaseOnly(this, stream);
    YlmStreamOut(stream, m_sets);
}

void KZxBvxAttributeCollector::Load(YlmStream& stream) {
    LoadBaseOnly(this, stream);
    YlmStreamIn(stream, m_sets);
}

void KZxBvxAttributeCollector::FixPtrs(YlmMetaContext& context) {
    FixPtrsBaseOnly(this, context);
    // Completes the references in the collected sets, which Load has only read in.
    YlmFixPtrs(m_sets, context);
}
