#include <vexadil/browser/BrowserInfo.h>

#include <vexadil/graph/Fragment.h>

#include <Main/Startup/ClassDefinition.h>

#include <Qix/BrowserCache.h>
#include <Ylm/Segment.h>

KZX_DEFINE_CLASS(KZxBrowserInfoAttribute, "2B48A42B-6458-11D2-B774-0060B0EB499B", 1, kYlmConcreteClass);
KZX_DEFINE_CLASS(KZxBrowserConsumerAttribute, "52D04C41-C9E1-42AC-AC3D-ECCCA268CA24", 0, kYlmConcreteClass);

namespace {

/// Null unless the host has an enabled cache for the fragment's container.
QixBrowserCache* GetBrowserCache(const YlmRef<KZxFragment>& fragment) {
    if (!fragment.HasTarget())
        return nullptr;
    auto* cache = Ylm::FindInterface<QixBrowserCache>(Ylm::InterfaceSet(fragment->GetContainer()));
    if (!cache || !cache->IsEnabled())
        return nullptr;
    if (!cache->IsInitialized())
        cache->Initialize(fragment);
    return cache;
}

/// An owner that is deleting its attributes is no node any more.
QixBrowserCache* CacheOfOwner(const KZxAttribute& attribute) {
    const auto* node = Ylm::Cast<KZxNode>(attribute.OwnerNode());
    return node ? GetBrowserCache(node->GetFragment()) : nullptr;
}

KZxBrowserInfoAttribute* InfoOf(const KZxNode* node) {
    return node ? node->FirstAttribute<KZxBrowserInfoAttribute>() : nullptr;
}

} // namespace

KZxBrowserInfoAttribute::~KZxBrowserInfoAttribute() {
    // The cache would be initialised from a document that is half gone.
    if (const YlmSegment* segment = Ylm::SegmentOf(this); segment && segment->IsClosing())
        return;
    if (QixBrowserCache* cache = m_label.empty() ? nullptr : CacheOfOwner(*this))
        cache->RemoveLabel(m_label);
}

void KZxBrowserInfoAttribute::SetLabel(const std::wstring& label) {
    if (QixBrowserCache* cache = label.empty() ? nullptr : CacheOfOwner(*this)) {
        if (!m_label.empty())
            cache->RemoveLabel(m_label);
        cache->AddLabel(label);
    }
    m_label = label;
}

std::uint32_t KZxBrowserInfoAttribute::GetNextChronoId(const YlmRefConst<KZxNode>& node) {
    KZxFragment* fragment = node.HasTarget() ? node->GetFragment().GetTarget() : nullptr;
    return fragment ? fragment->GetNextChronoId() : 0;
}

bool KZxBrowserInfoAttribute::BrowserNodeCompare_Node1LessThanNode2(const YlmRefConst<KZxNode>& node1,
                                                                    const YlmRefConst<KZxNode>& node2) {
    const KZxBrowserInfoAttribute* info1 = InfoOf(node1.GetTarget());
    const KZxBrowserInfoAttribute* info2 = InfoOf(node2.GetTarget());
    return info1 && info2 && info1->m_chronoId < info2->m_chronoId;
}

bool KZxBrowserInfoAttribute::AddChild(YlmRef<KZxNode> child, bool requireOlderChild) {
    const std::uint32_t parentId = m_chronoId;
    KZxBrowserInfoAttribute* childInfo = InfoOf(child.GetTarget());
    if (!childInfo)
        return false;
    if (childInfo->m_chronoId == 0)
        childInfo->m_chronoId = GetNextChronoId(child);
    const std::uint32_t childId = childInfo->m_chronoId;
    if (requireOlderChild && childId >= parentId)
        return false;

    // Not a binary search: `SetChronoId` may have left the list unsorted.
    const auto firstYounger = std::ranges::find_if(m_children, [childId](const YlmRef<KZxNode>& sibling) {
        const KZxBrowserInfoAttribute* info = InfoOf(sibling.GetTarget());
        return info && childId < info->m_chronoId;
    });
    m_children.insert(firstYounger, std::move(child));
    return true;
}

bool KZxBrowserInfoAttribute::RemoveChild(const YlmRef<KZxNode>& child) {
    const auto entry = std::ranges::find(m_children, child);
    if (entry == m_children.end())
        return false;
    m_children.erase(entry);
    return true;
}

void KZxBrowserInfoAttribute::SortNodes() {
    std::ranges::stable_sort(m_children, {}, [](const YlmRef<KZxNode>& child) {
        const KZxBrowserInfoAttribute* info = InfoOf(child.GetTarget());
        return info ? std::uint64_t{info->m_chronoId} : ~std::uint64_t{0};
    });
    m_children.erase(std::unique(m_children.begin(), m_children.end()), m_children.end());
}

void KZxBrowserInfoAttribute::Dump_Name(std::vector<std::wstring>& names) {
    KZxAttribute::Dump_Name(names);
    names.push_back(m_label);
    names.push_back(L"ChronoId=" + std::to_wstring(static_cast<std::int32_t>(m_chronoId)));
}

void KZxBrowserInfoAttribute::Dump_Children(ChildrenType type, std::wstring& label, std::vector<IDumpObj*>& children) {
    KZxAttribute::Dump_Children(type, label, children);
    if (type != kDefaultChildren)
        return;
    for (const YlmRef<KZxNode>& child : m_children) {
        if (child.HasTarget())
            children.push_back(child.GetTarget());
    }
}

void KZxBrowserInfoAttribute::Dump_Attributes(YlmDumpAttrs& attributes) {
    KZxAttribute::Dump_Attributes(attributes);
    attributes.AddAttr(L"Name", m_label);
    attributes.AddAttr(L"ChronoId", m_chronoId);
    attributes.AddAttr(L"RepGUID", m_representationGuid);
}

KZxBrowserConsumerAttribute::KZxBrowserConsumerAttribute(const YlmRef<KZxNode>& node, const YlmRef<KZxNode>& consumer)
    : KZxAttribute(node), m_consumers{consumer} {}

bool KZxBrowserConsumerAttribute::RemoveConsumer(const YlmRef<KZxNode>& consumer) {
    m_consumers.erase(consumer);
    return m_consumers.empty();
}
