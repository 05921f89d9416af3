/*
 * Implements the graph node: its membership in a fragment, its state flags, and its links to the
 * browser, the container and the debug dump. Much of the work is passed on, with flag changes
 * going to the fragment and state changes to the container that owns the fragment. A node can be
 * without a fragment, and the methods here test for that before they use it. Questions about
 * neighbours go through KZxNodeUtil, which asks the fragment in turn.
 */
#include <vexadil/object/Node.h>

#include <vexadil/browser/BrowserInfo.h>
#include <vexadil/browser/BrowserUtil.h>
#include <vexadil/graph/Fragment.h>
#include <vexadil/graph/Solver.h>
#include <vexadil/object/Events.h>
#include <vexadil/object/Visitor.h>
#include <vexadil/templates/ComplexTemplate.h>

#include <Main/Startup/ClassDefinition.h>

#include <Hqx/Util.h>
#include <Qix/DesignUnit.h>
#include <Ylm/AuxData.h>
#include <Ylm/Segment.h>

KZX_DEFINE_CLASS(KZxNode, "90874D65-D1F8-11D0-BCCA-080009DC6306", 4, kYlmConcreteClass);

namespace {

/// The auxiliary-data entry that holds the newest release which must not compute the node.
constexpr const char* kComputeBlockingKey = "D8DFA845-CB0F-4C59-9D79-45A43B31AEE2";

// The fragment's own container wins. Without one, the design unit found through the node's
// interfaces stands in, and the result can still be null.
KZxComplexTemplate* OrDesignUnitOf(KZxComplexTemplate* container, const KZxNode* node) {
    if (container)
        return container;
    auto* host = Ylm::FindInterface<QixDesignUnit>(Ylm::InterfaceSet(node));
    return host ? Ylm::Cast<KZxComplexTemplate>(host->DesignUnit()) : nullptr;
}

// The cheap tests come first because the last step has the whole top-level list of the fragment
// gathered and searched by address.
bool IsAtBrowserTopLevel(const KZxNode& node) {
    if (!node.IsBrowserVisible() || !node.GetFragment().HasTarget())
        return false;
    KZxNodes topLevel;
    KZxBrowserUtil::GetTopLevelBrowserNodes(node.GetFragment(), topLevel);
    return std::ranges::find(topLevel, &node, &YlmRef<KZxNode>::GetTarget) != topLevel.end();
}

} // namespace

KZxNode::KZxNode() {
    SetFlag(kSceneVisible);
}

KZxNode::KZxNode(const YlmRef<KZxFragment>& fragment) : KZxNode() {
    if (fragment.HasTarget())
        fragment->Add(this);
}

// Nothing is removed if there is no fragment, if the fragment is itself being destroyed, or if its
// segment is closing. A fragment without a segment still has the node removed.
KZxNode::~KZxNode() {
    if (!m_fragment.HasTarget() || m_fragment->IsDestructing())
        return;
    // Leaving one by one would make closing a document quadratic.
    if (const YlmSegment* segment = Ylm::SegmentOf(m_fragment); !segment || !segment->IsClosing())
        m_fragment->Remove(this);
}

// Returns 0 for a node without browser information.
std::uint32_t KZxNode::GetChronoId() const {
    const auto* info = FirstAttribute<KZxBrowserInfoAttribute>();
    return info ? info->GetChronoId() : 0;
}

void KZxNode::Reset() {
    // The table still lists the node, but the fragment would no longer hear of its edits; and an `Add` lists it again.
    if (KZxFragment* fragment = m_fragment.GetTarget()) {
        fragment->StopTrackingStaleNodes();
        fragment->ForgetKeptOrder();
        fragment->m_listsANodeTwice = true;
    }
    m_fragment = nullptr;
    // With the fragment cleared as well, the destructor returns early and no longer asks for a
    // removal.
    m_nodeId = 0;
}

// Lets the fragment record the node as stale; a node outside a fragment has nowhere to record it.
void KZxNode::FlagsRaised(std::uint32_t /*raised*/) {
    if (KZxFragment* fragment = m_fragment.GetTarget())
        fragment->NoteStaleNode(*this);
}

KZxComplexTemplate* KZxNode::FragmentContainer() const {
    return m_fragment.HasTarget() ? m_fragment->m_container.GetTarget() : nullptr;
}

void KZxNode::ReportDependencyChange() {
    if (m_fragment.HasTarget())
        m_fragment->DependencyChange(this, false);
}

HqxGUID KZxNode::GetContainerGuid() const {
    const KZxComplexTemplate* container = OrDesignUnitOf(FragmentContainer(), this);
    return container ? container->GetGuid() : HqxGUID();
}

YlmRef<OjxNameTable> KZxNode::GetContainerNameTable() const {
    const KZxComplexTemplate* container = OrDesignUnitOf(FragmentContainer(), this);
    return container ? container->GetNameTable() : nullptr;
}

void KZxNode::SetContainerNameTable(const YlmRef<OjxNameTable>& table) {
    if (KZxComplexTemplate* container = OrDesignUnitOf(FragmentContainer(), this))
        container->SetNameTable(table);
}

YlmRef<KZxComplexTemplate> KZxNode::GetFaceMergeContainer() {
    return FragmentContainer();
}

bool KZxNode::HasNestedFragmentForNaming(YlmRef<KZxFragment>& /*fragment*/, bool& flag, bool /*option*/) {
    flag = false;
    return false;
}

// The flag is set in each case, but the container hears of it only if the caller asks and the
// fragment is not detached. A container implies a live fragment, so m_fragment can be used without
// a further test.
void KZxNode::MarkEdited(bool notify) {
    SetFlag(kEdited);
    if (KZxComplexTemplate* container = FragmentContainer(); notify && container && !m_fragment->IsDetached())
        container->OnNodeStateChange(this);
}

// Unlike MarkEdited, this tells the container even when the fragment is detached.
void KZxNode::MarkBehind() {
    SetFlag(kBehind);
    if (KZxComplexTemplate* container = FragmentContainer())
        container->OnNodeStateChange(this);
}

void KZxNode::SetBrowserLabel(const std::wstring& label) {
    KZxObject::SetBrowserLabel(label);
    if (!m_fragment.HasTarget())
        return;
    // The label is already changed at this point, so whoever is notified finds the new text.
    const KZxNodeEvent event(FragmentContainer(), this, GetMeta(), KZxNodeEvent::kChanged);
    const YlmNotifyOf bothPhases(event);
}

// A node can go when it is not at the browser's top level and each dependent is being deleted too
// or is a solver. Edges are filtered by AvoidsStopNodes. A node without dependents passes the
// second test, as all_of holds for an empty set.
bool KZxNode::IsPurgeable(const KZxNodeSet& deleted, KZxNodeSet* /*purged*/) const {
    const auto letsGo = [&deleted](const YlmRef<KZxNode>& dependent) {
        return deleted.contains(dependent) || Ylm::Cast<KZxSolver>(dependent);
    };
    return !IsAtBrowserTopLevel(*this) &&
           std::ranges::all_of(KZxNodeUtil::DependentsOf(*this, KZxNodeUtil::AvoidsStopNodes, true), letsGo);
}

// Keeps references whose node is gone, so callers have to test each entry.
KZxNodeSet KZxNode::GetDeleteNominees() const {
    return KZxNodeUtil::DependenciesOf(*this, nullptr, true);
}

// A node holds at most one cache here, so a second call overwrites the earlier flags instead of
// stacking them. The attribute is created in the transient segment.
void KZxNode::CacheValue() {
    if (auto* cache = FirstAttribute<KZxFlagsValueAttribute>())
        cache->SetFlags(GetFlags());
    else
        Ylm::New<KZxFlagsValueAttribute>(Ylm::TransientSegment(), this, GetFlags());
}

void KZxNode::RestoreValue() {
    auto* cache = FirstAttribute<KZxFlagsValueAttribute>();
    if (!cache)
        return;
    // The old health bits are cleared first, so that the cached ones replace them instead of
    // mixing with them. Other flags keep their present values even though the cache holds them
    // too.
    UnsetFlag(kHealthMask);
    SetFlag(cache->GetFlags() & kHealthMask);
    // The cache serves once: another RestoreValue does nothing until CacheValue has run again.
    DeleteAttribute(cache);
}

// The version is narrowed to 16 bits, so a value above 65535 would lose its upper part.
void KZxNode::SetAsComputeBlockingNode(std::uint32_t release, std::uint32_t auxDataVersion) {
    GetOrCreateAuxData().SetValue(kComputeBlockingKey, release, static_cast<std::uint16_t>(auxDataVersion));
}

bool KZxNode::HasUnsupportedAuxData() {
    std::uint32_t release = 0;
    if (HasAuxData())
        GetAuxData()->GetValue(kComputeBlockingKey, release);
    // The order matters: a nonzero release proves that auxiliary data exists, so GetAuxData is not
    // used without it. With 25 stored, major releases up to 25 pass the comparison and 26 does
    // not. Newer data and a non-default value are needed as well.
    return release != 0 && HqxVersionInfo::Software().MajorRelease() <= release && GetAuxData()->HasNewerData() &&
           !IsDefaultValue();
}

void KZxNode::Accept(KZxNodeVisitorVexadil* visitor) {
    KZxObject::Accept(visitor);
    visitor->Visit(this);
}

void KZxNode::Dump_Name(std::vector<std::wstring>& names) {
    KZxObject::Dump_Name(names);
    // The id is shown as signed, so one with all 32 bits set reads "[id=-1]".
    names.push_back(L"[id=" + std::to_wstring(static_cast<std::int32_t>(m_nodeId)) + L"]");
}

void KZxNode::Dump_Children(ChildrenType type, std::wstring& label, std::vector<IDumpObj*>& children) {
    KZxObject::Dump_Children(type, label, children);
    // For other kinds of children, the label and list stay as the base class left them.
    if (!m_fragment.HasTarget() || (type != kPredecessors && type != kSuccessors))
        return;
    const bool upwards = type == kPredecessors;
    label = upwards ? L"Predecessors" : L"Successors";
    for (const YlmRef<KZxNode>& node : upwards ? KZxNodeUtil::DependenciesOf(*this) : KZxNodeUtil::DependentsOf(*this))
        children.push_back(node.GetTarget());
}

void KZxNode::Dump_Attributes(YlmDumpAttrs& attributes) {
    KZxObject::Dump_Attributes(attributes);
    attributes.AddAttr(L"NodeId", m_nodeId);
    DumpFlags(attributes, {{kConsistent, L"Consistent"},
                           {kEdited, L"Edited"},
                           {kBehind, L"Behind"},
                           {kShared, L"Shared"},
                           {kModifiedScene, L"ModifiedScene"},
                           {kExcluded, L"Excluded"},
                           {kSceneVisible, L"SceneVisible"},
                           {kDirectlySuppressed, L"DirectlyOrPotentiallySuppressed"},
                           {kIndirectlySuppressed, L"IndirectlyOrPotentiallySuppressed"},
                           {kClonedDeselInterfaceSketchNode, L"ClonedDeselInterfaceSketchNode"},
                           {kComputeLast, L"ComputeLast"},
                           {kVisible, L"Visible"},
                           {kDerived, L"Derived"}});
}
