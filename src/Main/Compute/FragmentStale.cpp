// The list of stale nodes, which spares the compute after a small edit a pass over the whole node table.

#include <Main/Compute/ComputeMemo.h>
#include <Main/Compute/Edges.h>

#include <Hqx/Util.h>

#include <algorithm>
#include <limits>

namespace {

constexpr std::uint32_t kLastOrdinal = std::numeric_limits<std::uint32_t>::max();
/// A list longer than a quarter of the table and this costs more to keep than the pass that it saves.
constexpr std::size_t kStaleListSlack = 64;

// The pass, the sorting and the check of the list all ask this one test, so a tracked list and a
// fresh pass agree on which nodes belong.
bool IsStale(const KZxNode& node) {
    return node.IsFlagOn(kStaleNodeFlags) || node.IsComputePending();
}

} // namespace

KZxFragment::ComputeMemo& KZxFragment::Memo() {
    if (!m_computeMemo)
        m_computeMemo = std::make_unique<ComputeMemo>();
    return *m_computeMemo;
}

// While tracking holds, the nodes noted so far only need sorting; otherwise a full pass fills the
// list and may turn tracking on for the next call. The caller gets a reference to the memo's own
// list, which a later NoteStaleNode can grow or empty.
const KZxNodes& KZxFragment::StaleNodes() {
    if (Memo().tracksStaleNodes) {
        SortStaleList();
        CheckStaleList();
    } else {
        ScanForStaleNodes();
    }
    return m_computeMemo->staleNodes;
}

void KZxFragment::NoteStaleNode(KZxNode& node) {
    if (!m_computeMemo || !m_computeMemo->tracksStaleNodes)
        return;
    KZxNodes& list = m_computeMemo->staleNodes;
    list.emplace_back(&node);
    // With 100 nodes the limit is 64 + 25 = 89 entries, so the 90th ends tracking. Repeats count
    // too, since they are dropped only by SortStaleList.
    if (list.size() > kStaleListSlack + m_nodes.size() / 4)
        StopTrackingStaleNodes();
}

void KZxFragment::StopTrackingStaleNodes() {
    if (!m_computeMemo)
        return;
    m_computeMemo->tracksStaleNodes = false;
    KZxNodes().swap(m_computeMemo->staleNodes);
}

void KZxFragment::ScanForStaleNodes() {
    ComputeMemo& memo = Memo();
    memo.staleNodes.clear();
    // Numbers that no node of the table has yet show a node that is listed twice.
    if (memo.nextOrdinal > kLastOrdinal - m_nodes.size())
        memo.nextOrdinal = 1;
    const std::uint32_t first = memo.nextOrdinal;
    bool isTrackable = true;
    for (std::size_t position = 0; position < m_nodes.size(); ++position) {
        const YlmRef<KZxNode>& entry = m_nodes[position];
        KZxNode* node = entry.GetTarget();
        if (!node) {
            isTrackable = false;
            continue;
        }
        if (IsStale(*node))
            memo.staleNodes.push_back(entry);
        // A node of another fragment is listed if stale but keeps its ordinal, which that fragment
        // may rely on. Its presence rules out tracking here.
        if (node->m_fragment.GetTarget() != this) {
            isTrackable = false;
            continue;
        }
        const std::uint32_t ordinal = node->m_tableOrdinal;
        // With first at 100, the node at position 2 gets 102; met again at position 5, its 102
        // leads back to position 2 and the same entry. Comparing the entries rules out a number
        // left from before a restart at 1.
        if (ordinal >= first && ordinal - first < position && m_nodes[ordinal - first] == entry)
            isTrackable = false;
        node->m_tableOrdinal = first + static_cast<std::uint32_t>(position);
    }
    memo.nextOrdinal = first + static_cast<std::uint32_t>(m_nodes.size());
    memo.tracksStaleNodes = isTrackable;
}

void KZxFragment::SortStaleList() {
    KZxNodes& list = m_computeMemo->staleNodes;
    // Null entries must go first, because the sort reads each node's ordinal. Ordinals ascend with
    // table position, so sorting restores table order and puts repeats side by side for unique.
    std::erase_if(list, [this](const YlmRef<KZxNode>& entry) {
        const KZxNode* node = entry.GetTarget();
        return !node || !IsTrackedHere(*node) || !IsStale(*node);
    });
    const auto ordinalOf = [](const YlmRef<KZxNode>& node) { return node->m_tableOrdinal; };
    std::ranges::sort(list, {}, ordinalOf);
    const auto isRepeat = [&](const YlmRef<KZxNode>& a, const YlmRef<KZxNode>& b) {
        return ordinalOf(a) == ordinalOf(b);
    };
    list.erase(std::unique(list.begin(), list.end(), isRepeat), list.end());
}

void KZxFragment::CheckStaleList() const {
#ifndef NDEBUG
    KZxNodes scanned;
    for (const YlmRef<KZxNode>& entry : m_nodes) {
        if (entry.HasTarget() && IsStale(*entry))
            scanned.push_back(entry);
    }
    if (!std::ranges::equal(scanned, m_computeMemo->staleNodes))
        Hqx::BugAlertBox(L"The fragment has lost track of its stale nodes.");
#endif
}

// Call this once the node has been appended: it takes the next higher number, which keeps the
// table ascending.
void KZxFragment::NumberLastNode() {
    if (!m_computeMemo)
        return;
    // When the numbers run out, the next pass over the table hands them out again from 1.
    if (m_computeMemo->nextOrdinal == kLastOrdinal)
        return StopTrackingStaleNodes();
    m_nodes.back()->m_tableOrdinal = m_computeMemo->nextOrdinal++;
}

bool KZxFragment::IsTrackedHere(const KZxNode& node) const {
    return node.m_fragment.GetTarget() == this && node.m_tableOrdinal != 0;
}

// A binary search that relies on ordinals ascending along the table. For ordinal 8 among 5, 8, 9
// it probes 8, then 5, and ends at position 1. The last comparison is by identity, so an equal
// ordinal alone is no match.
std::size_t KZxFragment::PositionOf(const KZxNode& node) const {
    std::size_t low = 0;
    std::size_t high = m_nodes.size();
    while (low < high) {
        const std::size_t middle = low + (high - low) / 2;
        const KZxNode* probe = m_nodes[middle].GetTarget();
        if (!probe)
            return kNotListed;
        if (probe->m_tableOrdinal < node.m_tableOrdinal)
            low = middle + 1;
        else
            high = middle;
    }
    return low < m_nodes.size() && m_nodes[low].GetTarget() == &node ? low : kNotListed;
}
