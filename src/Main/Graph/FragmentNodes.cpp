// A fragment's node table and node ids.

#include <vexadil/graph/Fragment.h>
#include <vexadil/graph/IncrementalMapUpdate.h>
#include <vexadil/graph/NodeIdInterceptor.h>
#include <vexadil/object/Events.h>
#include <vexadil/templates/ComplexTemplate.h>

#include <Hqx/Util.h>
#include <Qix/DesignUnit.h>
#include <Ylm/Segment.h>

#include <algorithm>
#include <bit>
#include <limits>
#include <new>
#include <unordered_set>

namespace {

/// The fragment of the primary design unit, if `fragment` is that of its database's other design unit.
KZxFragment* PrimaryFragmentFor(const KZxFragment* fragment) {
    auto* host = Ylm::FindInterface<QixDesignUnit>(Ylm::InterfaceSet(fragment));
    if (!host)
        return nullptr;
    const auto* primary = Ylm::Cast<KZxComplexTemplate>(host->PrimaryDesignUnit());
    const auto* unit = Ylm::Cast<KZxComplexTemplate>(host->DesignUnit());
    if (!primary || !unit || primary == unit || unit->GetFragment().GetTarget() != fragment)
        return nullptr;
    return primary->GetFragment().GetTarget();
}

} // namespace

void KZxFragment::Add(YlmRef<KZxNode> node) {
    Admit(node, false, false);
}

void KZxFragment::AddNodeWithoutChangingID(YlmRef<KZxNode> node) {
    Admit(node, true, false);
}

void KZxFragment::Admit(const YlmRef<KZxNode>& node, bool keepsId, bool isListed) {
    if (!node.HasTarget() || node->m_fragment.HasTarget() || Ylm::SegmentOf(node) != Ylm::SegmentOf(this) ||
        Ylm::CanPersist(node.GetTarget()) != Ylm::CanPersist(this)) {
        Hqx::BugAlertBox(L"Attempting to add bad node to fragment.");
        return;
    }
    PostNodeEvent(node.GetTarget(), KZxNodeEvent::kAdded, kYlmBefore);
    // Either may run out of memory, and must do so before the node has an id or a fragment here. The room grows as a
    // push would grow it.
    if (!isListed) {
        NodeTableChanging();
        if (m_nodes.size() == m_nodes.capacity())
            m_nodes.reserve(m_nodes.size() + std::max<std::size_t>(m_nodes.size(), 1));
    }
    if (keepsId) {
        AssignNodeId(*node, node->m_nodeId);
        MoveNodeIdCounterPast(node->m_nodeId);
    } else {
        AssignNodeId(*node, GetNextNodeId());
    }
    node->m_fragment = this;
    if (isListed) {
        // A cloned table gave the node its place, but no number.
        StopTrackingStaleNodes();
        ForgetKeptOrder();
    } else {
        m_nodes.push_back(node);
        NumberLastNode();
    }
    // A clone may be Behind already, and a flag that is on already raises nothing.
    if (node->IsBehind())
        NoteStaleNode(*node);
    node->SetFlag(KZxNode::kBehind);
    PostNodeEvent(node.GetTarget(), KZxNodeEvent::kAdded, kYlmAfter);

    FlagChange(kNodeAdded);
    if (KZxFragmentIncrementalMapUpdate::IsActive(this))
        KZxFragmentIncrementalMapUpdate::AddedNode(this, node);
}

void KZxFragment::Remove(YlmRef<KZxNode> node) {
    if (!node.HasTarget())
        return;
    PostNodeEvent(node.GetTarget(), KZxNodeEvent::kRemoved, kYlmBefore);
    const auto entry = FirstEntryOf(node);
    // It may run out of memory, and must do so while the node still has its id here.
    if (entry != m_nodes.end())
        NodeTableChanging();
    ForgetNodeId(*node);
    if (entry != m_nodes.end()) {
        // A damaged table may list another fragment's node, which that fragment would then lose track of.
        if (KZxFragment* home = node->m_fragment.GetTarget(); home && home != this)
            home->StopTrackingStaleNodes();
        ForgetKeptOrder();
        m_nodes.erase(entry);
        node->m_fragment = nullptr;
        node->m_tableOrdinal = 0;
    }
    PostNodeEvent(node.GetTarget(), KZxNodeEvent::kRemoved, kYlmAfter);
    FlagChange(kNodeDeleted);
}

KZxNodes::iterator KZxFragment::FirstEntryOf(const YlmRef<KZxNode>& node) {
    if (m_listsANodeTwice)
        return std::ranges::find(m_nodes, node);
    // Listed once, so the search may start at the back, where undo and temporary nodes find their entry at once.
    const auto entry = std::find(m_nodes.rbegin(), m_nodes.rend(), node);
    return entry == m_nodes.rend() ? m_nodes.end() : std::prev(entry.base());
}

void KZxFragment::PostNodeEvent(KZxNode* node, std::uint32_t code, std::uint64_t phase) const {
    if (m_container.HasTarget() && YlmNotifier::IsObserved(m_container))
        YlmNotifier::NotifyOf(KZxNodeEvent(m_container, node, Ylm::MetaTypeOf(node), code), phase);
}

bool KZxFragment::Lists(const KZxNode& node) const {
    const YlmRef<KZxNode> reference = &node;
    return GetNode(node.m_nodeId, false) == reference || std::ranges::find(m_nodes, reference) != m_nodes.end();
}

std::uint32_t KZxFragment::RemoveNullNodes() {
    const auto isNull = [](const YlmRef<KZxNode>& node) { return !node.HasTarget(); };
    if (std::ranges::none_of(m_nodes, isNull))
        return 0;
    NodeTableChanging();
    ForgetKeptOrder();
    return static_cast<std::uint32_t>(std::erase_if(m_nodes, isNull));
}

void KZxFragment::RemoveDeadWeight(const KZxNodes& dead) {
    // By identity: another node may bear a dead one's id, and a node of another fragment stays there.
    std::unordered_set<YlmRef<KZxNode>> leaving;
    for (const YlmRef<KZxNode>& node : dead) {
        if (node.HasTarget())
            leaving.insert(node);
    }
    // What may run out of memory comes before any node leaves.
    NodeTableChanging();
    for (const YlmRef<KZxNode>& node : dead) {
        if (node.HasTarget() && node->m_fragment.GetTarget() == this) {
            node->m_fragment = nullptr;
            node->m_tableOrdinal = 0;
        }
    }
    ForgetKeptOrder();
    std::erase_if(m_nodes, [&](const YlmRef<KZxNode>& node) { return !node.HasTarget() || leaving.contains(node); });
    IndexNodesById();
    FlagChange(kNodeDeleted);
}

void KZxFragment::PostRestoreNodeIdMap() {
    NodeTableChanging();
    StopTrackingStaleNodes();
    ForgetKeptOrder();
    std::erase_if(m_nodes, [this](const YlmRef<KZxNode>& node) {
        return node.HasTarget() ? Ylm::SegmentOf(node) != Ylm::SegmentOf(this) : !node.IsTargetDeleted();
    });
    IndexNodesById();
}

void KZxFragment::IndexNodesById() {
    m_nodesById.Clear();
    m_listsANodeTwice = false;
    m_nodesById.Reserve(m_nodes.size());
    // Each probe may mispredict and discard the reads begun for later nodes, so those are asked for well ahead.
    constexpr std::size_t kFetchAhead = 8;
    for (std::size_t index = 0; index < m_nodes.size(); ++index) {
        if (index + kFetchAhead < m_nodes.size())
            __builtin_prefetch(m_nodes[index + kFetchAhead].GetTarget());
        const YlmRef<KZxNode>& node = m_nodes[index];
        if (!node.HasTarget())
            continue;
        // The id map cannot tell whether a node without an id is listed twice, so removal must assume it may be.
        if (node->m_nodeId == 0)
            m_listsANodeTwice = true;
        AssignNodeId(*node, node->m_nodeId);
    }
}

void KZxFragment::AssignNodeId(KZxNode& node, std::uint32_t id) {
    node.m_nodeId = id;
    if (id == 0)
        return;
    // The same node listed twice, or two nodes that share an id: either way the id map no longer tells, so removal
    // looks for the first entry from the front.
    if (YlmRef<KZxNode>& holder = m_nodesById[id]; !holder.HasTarget())
        holder = &node;
    else
        m_listsANodeTwice = true;
}

bool KZxFragment::ForgetNodeId(const KZxNode& node) {
    const YlmRef<KZxNode>* entry = m_nodesById.Find(node.m_nodeId);
    if (!entry || entry->GetTarget() != &node)
        return false;
    m_nodesById.Erase(node.m_nodeId);
    return true;
}

YlmRef<KZxNode> KZxFragment::GetNode(std::uint32_t id, bool searchSubfragments) const {
    if (const YlmRef<KZxNode>* entry = m_nodesById.Find(id); entry && entry->HasTarget())
        return *entry;
    if (!searchSubfragments)
        return {};
    for (const YlmRef<KZxFragment>& subfragment : m_subfragments) {
        if (!subfragment.HasTarget())
            continue;
        if (YlmRef<KZxNode> node = subfragment->GetNode(id, false); node.IsNotNull())
            return node;
    }
    return {};
}

std::uint32_t KZxFragment::MarkLastNode() {
    return m_lastNodeMark = static_cast<std::uint32_t>(m_nodes.size());
}

void KZxFragment::GetNodesAddedAfterLastMark(KZxNodeSet* nodes) const {
    GetNodesAddedAfterThisMark(m_lastNodeMark, nodes);
}

void KZxFragment::GetNodesAddedAfterThisMark(std::uint32_t mark, KZxNodeSet* nodes) const {
    if (mark == 0)
        return;
    for (std::size_t position = mark; position < m_nodes.size(); ++position)
        nodes->insert(m_nodes[position]);
}

KZxFragment& KZxFragment::NodeIdSource() const {
    // The primary design unit may lead back here, so no fragment hands the question on twice.
    std::vector<const KZxFragment*> handedOn;
    for (auto* fragment = const_cast<KZxFragment*>(this);;) {
        KZxFragment* primary = PrimaryFragmentFor(fragment);
        if (primary && std::ranges::count(handedOn, fragment) == 0)
            handedOn.push_back(std::exchange(fragment, primary));
        else if (fragment->IsRoot())
            return *fragment;
        else
            fragment = fragment->m_parent.GetTarget();
    }
}

std::uint32_t KZxFragment::GetNextNodeId() {
    KZxFragment& source = NodeIdSource();
    KZxFragmentNextNodeIdInterceptor::GetFragmentsNextNodeId(&source, source.m_nextNodeId);
    return source.m_nextNodeId++;
}

std::uint32_t KZxFragment::QueryNextNodeId() const {
    return NodeIdSource().m_nextNodeId;
}

void KZxFragment::MoveNodeIdCounterPast(std::uint32_t id) {
    // Past the largest id the counter would wrap round to 0 and hand out every id again; below it, it is billions of
    // nodes away from the node that holds it.
    constexpr std::uint32_t kLargestId = std::numeric_limits<std::uint32_t>::max();
    if (KZxFragment& source = NodeIdSource(); id >= source.m_nextNodeId && id != kLargestId)
        source.m_nextNodeId = id + 1;
}

void KZxFragment::ChangeNodeId(YlmRef<KZxNode> node, std::uint32_t id) {
    if (!node.HasTarget() || node->m_nodeId == id || id == 0 || node->m_fragment.GetTarget() != this)
        return;
    KZxNode* holder = GetNode(id, false).GetTarget();
    // A node without an id has none to swap: the holder would lose its own and drop out of the id map.
    if (holder && node->m_nodeId == 0)
        return;
    ForgetNodeId(*node);
    if (holder) {
        m_nodesById.Erase(id);
        AssignNodeId(*holder, node->m_nodeId);
    } else {
        MoveNodeIdCounterPast(id);
    }
    AssignNodeId(*node, id);
}

bool KZxFragment::ResetNodeId(YlmRef<KZxNode> node, std::uint32_t id) {
    // Id 0 is no id: the node could not be found under it.
    if (id == 0 || !node.HasTarget() || node->m_fragment.GetTarget() != this || GetNode(id, false).IsNotNull())
        return false;
    // Id 0 is never in the map.
    if (node->m_nodeId == 0 ? !Lists(*node) : !ForgetNodeId(*node))
        return false;
    AssignNodeId(*node, id);
    MoveNodeIdCounterPast(id);
    return true;
}

// The id map

namespace {

/// At most this share of the slots is taken: 4 in 5.
constexpr std::size_t kLoadNumerator = 4;
constexpr std::size_t kLoadDenominator = 5;
constexpr std::size_t kMinSlots = 16;
/// An id goes to the array when it lies below twice the array's length, or twice the entries, and this many more; the
/// array grows to reach it. Ids handed out in turn all do, and the array holds them in less room than the hashed slots
/// would; after a jump of the counter, the array catches up once the entries have.
constexpr std::size_t kArrayReach = 64;

} // namespace

std::size_t KZxFragment::NodeIdMap::Home(std::uint32_t id) const {
    // Fibonacci hashing spreads runs of consecutive ids, and ids with a common stride, over the whole table.
    return static_cast<std::uint32_t>(id * 0x9E3779B9u) >> m_shift;
}

std::size_t KZxFragment::NodeIdMap::SlotOf(std::uint32_t id) const {
    const std::size_t mask = m_ids.size() - 1;
    std::size_t slot = Home(id);
    while (m_ids[slot] != 0 && m_ids[slot] != id)
        slot = (slot + 1) & mask;
    return slot;
}

const YlmRef<KZxNode>* KZxFragment::NodeIdMap::Find(std::uint32_t id) const {
    if (id < m_byId.size())
        return m_byId[id].IsNotNull() ? &m_byId[id] : nullptr;
    if (m_count == 0 || id == 0)
        return nullptr;
    const std::size_t slot = SlotOf(id);
    return m_ids[slot] == id ? &m_nodes[slot] : nullptr;
}

YlmRef<KZxNode>& KZxFragment::NodeIdMap::operator[](std::uint32_t id) {
    if (id >= m_byId.size() && id < 2 * std::max(m_byId.size(), m_inArray + m_count + 1) + kArrayReach)
        Cover(id);
    if (id < m_byId.size()) {
        if (m_byId[id].IsNull())
            ++m_inArray;
        return m_byId[id];
    }
    if (m_count + 1 > m_ids.size() * kLoadNumerator / kLoadDenominator)
        ReserveHashed(m_count + 1);
    const std::size_t slot = SlotOf(id);
    if (m_ids[slot] == 0) {
        m_ids[slot] = id;
        ++m_count;
    }
    return m_nodes[slot];
}

void KZxFragment::NodeIdMap::Erase(std::uint32_t id) {
    if (id < m_byId.size()) {
        if (m_byId[id].IsNotNull())
            --m_inArray;
        m_byId[id] = nullptr;
        return;
    }
    if (m_count == 0 || id == 0)
        return;
    const std::size_t mask = m_ids.size() - 1;
    std::size_t hole = SlotOf(id);
    if (m_ids[hole] == 0)
        return;
    // Moves back every later entry of the cluster whose search would otherwise stop at the hole.
    for (std::size_t slot = (hole + 1) & mask; m_ids[slot] != 0; slot = (slot + 1) & mask) {
        if (((slot - Home(m_ids[slot])) & mask) >= ((slot - hole) & mask)) {
            m_ids[hole] = m_ids[slot];
            m_nodes[hole] = std::move(m_nodes[slot]);
            hole = slot;
        }
    }
    m_ids[hole] = 0;
    m_nodes[hole] = nullptr;
    --m_count;
}

void KZxFragment::NodeIdMap::Clear() {
    std::ranges::fill(m_byId, nullptr);
    std::ranges::fill(m_ids, 0u);
    std::ranges::fill(m_nodes, nullptr);
    m_inArray = 0;
    m_count = 0;
}

void KZxFragment::NodeIdMap::Reserve(std::size_t count) {
    if (count >= m_byId.size())
        Cover(count);
}

void KZxFragment::NodeIdMap::Cover(std::size_t id) {
    const std::size_t before = m_byId.size();
    m_byId.resize(std::max(std::bit_ceil(id + 1), 2 * before));
    if (m_count == 0)
        return;
    // No hashed id may lie below the array's end, where nobody would look for it.
    try {
        Resize(m_ids.size());
    } catch (const std::bad_alloc&) {
        m_byId.resize(before);
        throw;
    }
}

void KZxFragment::NodeIdMap::ReserveHashed(std::size_t count) {
    std::size_t slots = std::max(m_ids.size(), kMinSlots);
    while (count > slots * kLoadNumerator / kLoadDenominator)
        slots *= 2;
    if (slots != m_ids.size())
        Resize(slots);
}

void KZxFragment::NodeIdMap::Resize(std::size_t slots) {
    std::vector<std::uint32_t> ids(slots, 0);
    std::vector<YlmRef<KZxNode>> nodes(slots);
    std::swap(ids, m_ids);
    std::swap(nodes, m_nodes);
    m_shift = 32 - std::countr_zero(slots);
    for (std::size_t old = 0; old < ids.size(); ++old) {
        if (ids[old] == 0)
            continue;
        if (ids[old] < m_byId.size()) {
            m_byId[ids[old]] = std::move(nodes[old]);
            ++m_inArray;
            --m_count;
            continue;
        }
        const std::size_t slot = SlotOf(ids[old]);
        m_ids[slot] = ids[old];
        m_nodes[slot] = std::move(nodes[old]);
    }
}
