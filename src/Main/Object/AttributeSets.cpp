// Copying the host's attribute sets along with a node.

#include <vexadil/browser/MvxObject.h>
#include <vexadil/object/AttributeCollector.h>
#include <vexadil/object/Node.h>

#include <Main/Startup/ClassDefinition.h>

#include <Ylm/Segment.h>

KZX_DEFINE_CLASS(KZxBvxAttributeCollector, "F8543AD4-389F-47D0-AB90-925D97C8A002", 0, kYlmConcreteClass);

namespace {

// One switch for the whole process; it gates both cloning and updating.
bool isCloningEnabled = true;

QixAttribHost* HostOf(const KZxNode* node) {
    return Ylm::FindInterface<QixAttribHost>(Ylm::InterfaceSet(node));
}

/// The manager that serves the node, unless the host forbids copying.
QixAttribManager* CopyingManagerOf(const KZxNode* node) {
    QixAttribHost* host = HostOf(node);
    return host && host->IsCopyingEnabled() ? host->GetManager() : nullptr;
}

// Addresses one node but under the object type of another, so that sets of the source are looked
// up for the type its clone has.
MvxPathedObject PathedWithTypeOf(const KZxNode* node, const KZxNode* typed) {
    return KZxMvxObject(node, Mvx::ObjectTypeEnum{typed->GetObjectType()}).Pathed();
}

// The clone must already carry a collector, which marks it as having sets to attach; the records
// themselves are read from the source's collector.
void CopyOutOfTemplate(const KZxNode* source, const KZxNode* clone) {
    if (!clone->FirstAttribute<KZxBvxAttributeCollector>())
        return;
    QixAttribHost* host = HostOf(clone);
    QixAttribManager* manager = host ? host->GetManager() : nullptr;
    const auto* collector = source->FirstAttribute<KZxBvxAttributeCollector>();
    if (!manager || !collector)
        return;
    QixAttribSetRecords copies;
    manager->AttachAttribSets(PathedWithTypeOf(clone, clone), collector->Records(), copies);
}

// Sets are extracted into the clone's own segment and parked in a collector, from which
// CopyOutOfTemplate can later attach them. A negative result or an empty list leaves the clone
// untouched.
void CopyIntoTemplate(const KZxNode* source, KZxNode* clone) {
    QixAttribManager* manager = CopyingManagerOf(source);
    if (!manager)
        return;
    const MvxPathedObject from = PathedWithTypeOf(source, clone);
    QixAttribSetRecords copies;
    if (!manager->HasAttribSets(from) || manager->ExtractAttribSets(from, Ylm::SegmentOf(clone), copies, true) < 0 ||
        copies.empty())
        return;
    // A clone with a collector gets the new sets added to it. Otherwise the new collector
    // registers itself with the clone through the KZxAttribute constructor, which is why the
    // result is not kept.
    if (auto* collector = clone->FirstAttribute<KZxBvxAttributeCollector>())
        collector->Append(copies);
    else
        Ylm::New<KZxBvxAttributeCollector>(Ylm::SegmentOf(clone), clone, copies);
}

} // namespace

KZxBvxAttributeCollector::KZxBvxAttributeCollector(const YlmRef<KZxObject>& owner, const QixAttribSetRecords& sets)
    : KZxAttribute(owner) {
    Append(sets);
}

// Just the set of each record is retained; its other fields are dropped, and Records leaves them
// at their defaults.
void KZxBvxAttributeCollector::Append(const QixAttribSetRecords& sets) {
    for (const QixAttribSetRecord& record : sets)
        m_sets.emplace_back(record.set);
}

QixAttribSetRecords KZxBvxAttributeCollector::Records() const {
    QixAttribSetRecords records;
    for (const YlmRef<YlmVMeta>& set : m_sets) {
        // Sets that no longer exist are skipped, so the result can be shorter than m_sets.
        if (set.HasTarget())
            records.push_back({.set = set.GetTarget()});
    }
    return records;
}

void KZxNode::EnableBvxAttributesCloning(bool enable) {
    isCloningEnabled = enable;
}

bool KZxNode::IsBvxAttributesCloningEnabled() {
    return isCloningEnabled;
}

// The route depends on which side lies in the template segment. With neither there, the host
// copies directly; with one there, the collector carries the sets. When both are there, nothing is
// done here.
void KZxNode::CloneBvxAttributes(KZxNode* source, KZxNode* clone, YlmCloneCommander* /*commander*/) {
    const YlmSegment* segment = Ylm::SegmentOf(clone);
    if (!isCloningEnabled || (segment && segment->IsEventMuted()))
        return;
    const bool fromTemplate = Ylm::SegmentOf(source) == Ylm::TemplateSegment();
    const bool toTemplate = segment == Ylm::TemplateSegment();
    if (!fromTemplate && !toTemplate)
        UpdateBvxAttributes(source, clone);
    else if (!toTemplate)
        CopyOutOfTemplate(source, clone);
    else if (!fromTemplate)
        CopyIntoTemplate(source, clone);
}

// A null destination ends the call early, just like a disabled switch or a host that forbids
// copying.
void KZxNode::UpdateBvxAttributes(KZxNode* source, KZxNode* destination) {
    QixAttribManager* manager = isCloningEnabled && destination ? CopyingManagerOf(source) : nullptr;
    if (!manager)
        return;
    const MvxPathedObject from = PathedWithTypeOf(source, destination);
    if (!manager->HasAttribSets(from))
        return;
    std::wstring message;
    QixAttribCopyInfo info;
    QixAttribSetRecords copies;
    manager->CopyAttribSets(from, PathedWithTypeOf(destination, destination), message, info, copies, true);
}
