/*
 * Answers node queries on one fragment and keeps small results in slots for later queries. A
 * search tries the slots first, then runs the query itself and may store what it found. Added and
 * removed events from the fragment's container empty the slots, since either can make a stored
 * result stale.
 */
#include <vexadil/graph/FragmentCache.h>

#include <Main/Compute/Edges.h>
#include <vexadil/object/Events.h>

#include <Ylm/Segment.h>

#include <algorithm>

// False means that there was no fragment to search; a search without matches still returns true.
bool KZxFragmentQuery::SearchFragment(YlmRef<KZxFragment> fragment, KZxNodes& out) const {
    if (!fragment.HasTarget())
        return false;
    // For a root this replaces the list; for a sub-fragment it appends the nodes of the descendants.
    KZxNodes candidates = fragment->GetNodes();
    if (m_isRecursive)
        fragment->GetNodesRecursive(candidates);
    std::ranges::copy_if(candidates, std::back_inserter(out), [this](const auto& node) { return Matches(node); });
    return true;
}

KZxFragmentQuery* KZxFragmentQueryByType::CloneInSegment(YlmSegment*) const {
    return new KZxFragmentQueryByType(*this);
}

bool KZxFragmentQueryByType::IsVoid() const {
    return m_type == Ylm::MetaVoid();
}

void KZxFragmentQueryByType::MakeVoid() {
    m_type = Ylm::MetaVoid();
}

bool KZxFragmentQueryByType::Matches(YlmRef<KZxNode> node) const {
    return node.HasTarget() && m_type->IsMetaBaseOf(node->GetMeta());
}

bool KZxFragmentQueryByType::IsEqual(const KZxFragmentQuery& other) const {
    const auto* byType = dynamic_cast<const KZxFragmentQueryByType*>(&other);
    return byType && byType->m_type == m_type && KZxFragmentQuery::IsEqual(other);
}

// A strict subset, so equal queries are excluded. A non-recursive query can be a subset of a
// recursive one but not the reverse, as the narrower result would lack the descendants' nodes. The
// other type must be a base of this one.
bool KZxFragmentQueryByType::IsSubsetOf(const KZxFragmentQuery& other) const {
    const auto* byType = dynamic_cast<const KZxFragmentQueryByType*>(&other);
    return byType && !IsEqual(other) && (!IsRecursive() || other.IsRecursive()) && byType->m_type->IsMetaBaseOf(m_type);
}

KZxFragmentCache::Slot& KZxFragmentCache::Slot::operator=(const Slot& other) {
    result = other.result;
    // Each slot owns its query, so a copy needs its own clone. The clone is made before reset
    // drops the old query, which keeps self-assignment working.
    query.reset(other.query ? other.query->CloneInSegment(Ylm::TransientSegment()) : nullptr);
    return *this;
}

KZxFragmentCache::KZxFragmentCache(YlmRef<KZxFragment> fragment, int slots) : m_fragment(std::move(fragment)) {
    ExpandTo(slots);
    DeclareInterests();
}

void KZxFragmentCache::DeclareInterests() {
    constexpr std::uint64_t kEvents = YlmEventBit(KZxNodeEvent::kAdded) | YlmEventBit(KZxNodeEvent::kRemoved);
    // Without a container at this point, nothing is registered.
    if (m_fragment.HasTarget() && m_fragment->GetContainer().HasTarget())
        YlmNotifier::NotifyOnEventTo(m_fragment->GetContainer(), kEvents, this, YlmTiming::kBoth);
}

void KZxFragmentCache::OnEvent(const YlmEvent* event) {
    if (event->Event() == KZxNodeEvent::kAdded || event->Event() == KZxNodeEvent::kRemoved)
        InvalidateCaches();
}

bool KZxFragmentCache::SearchFragment(const KZxFragmentQuery& query, KZxNodes& out) {
    if (AnswerFromSlots(query, out))
        return true;
    // Collected apart from `out`, which may already hold nodes, so that only this query's matches
    // are measured and stored.
    KZxNodes found;
    const bool isValid = query.SearchFragment(m_fragment, found);
    out.insert(out.end(), found.begin(), found.end());
    if (isValid && WorthyResult(found))
        OverwriteCache(CacheReplacementPolicy(query), query, found);
    return isValid;
}

bool KZxFragmentCache::AnswerFromSlots(const KZxFragmentQuery& query, KZxNodes& out) const {
    for (const Slot& slot : m_slots) {
        if (slot.IsFree())
            continue;
        if (slot.query->IsEqual(query)) {
            out = slot.result;
            return true;
        }
        if (query.IsSubsetOf(*slot.query)) {
            std::ranges::copy_if(slot.result, std::back_inserter(out), [&](const YlmRef<KZxNode>& node) {
                // A slot filled by a recursive query also holds nodes of descendants, which a
                // non-recursive query must leave out.
                return (query.IsRecursive() || LiesIn(node, m_fragment)) && query.Matches(node);
            });
            return true;
        }
    }
    return false;
}

bool KZxFragmentCache::WorthyResult(const KZxNodes& result) {
    constexpr std::size_t kWorthyFraction = 5;
    // Integer division sets the limit: with 12 nodes it is 2, so results of 0 or 1 nodes are kept.
    // Below 5 nodes it is 0 and nothing is cached.
    return m_fragment.HasTarget() && result.size() < m_fragment->GetNodes().size() / kWorthyFraction;
}

int KZxFragmentCache::CacheReplacementPolicy(const KZxFragmentQuery&) const {
    if (m_slots.empty())
        return -1;
    const auto free = std::ranges::find_if(m_slots, &Slot::IsFree);
    // Free slots go first, then the one after the last written, wrapping round: with 3 slots and 2
    // last written, slot 0 is next. The -1 for no slots is refused by OverwriteCache.
    return free != m_slots.end() ? static_cast<int>(free - m_slots.begin()) : (m_lastWritten + 1) % SlotCount();
}

bool KZxFragmentCache::OverwriteCache(int index, const KZxFragmentQuery& query, KZxNodes& result) {
    if (index < 0 || index >= SlotCount())
        return false;
    m_slots[index].query.reset(query.CloneInSegment(Ylm::TransientSegment()));
    m_slots[index].result = result;
    m_lastWritten = index;
    return true;
}

bool KZxFragmentCache::InvalidateCache(int index) {
    if (index < 0 || index >= SlotCount())
        return false;
    m_slots[index].query.reset();
    if (index == m_lastWritten)
        m_lastWritten = (SlotCount() + index - 1) % SlotCount();
    return true;
}

bool KZxFragmentCache::InvalidateCaches() {
    for (Slot& slot : m_slots)
        slot.query.reset();
    m_lastWritten = -1;
    return true;
}

// Frees only the slots whose query matches the node, since the node could not appear in the other
// results.
bool KZxFragmentCache::InvalidateCaches(YlmRef<KZxNode> node) {
    for (int index = 0; index < SlotCount(); ++index) {
        if (!m_slots[index].IsFree() && m_slots[index].query->Matches(node))
            InvalidateCache(index);
    }
    return true;
}

// Only grows; a smaller or equal count changes nothing and returns false.
bool KZxFragmentCache::ExpandTo(int slots) {
    if (slots <= SlotCount())
        return false;
    m_slots.resize(slots);
    return true;
}
