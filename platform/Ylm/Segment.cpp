/*
 * Keeps the segments and the objects that live in them. A segment takes a numbered slot when it is
 * made, and each object's record carries that number and sits in the segment's doubly linked list,
 * in order of id. Closing a segment deletes its objects, unlinks the records that remain and only
 * then frees the slot for another segment. A database owns the segments it creates, while lookup
 * by GUID goes through one list of all open segments.
 */
#include <Ylm/Segment.h>

#include <Hqx/ScopedValue.h>
#include <Os/Immortal.h>
#include <Ylm/Arena.h>

#include <algorithm>
#include <new>
#include <utility>

namespace {

struct OpenSegments {
    std::vector<YlmSegment*> oldestFirst;
};

// Entry 0 stays null, so a record whose slot is 0 belongs to no segment.
struct SegmentSlots {
    std::vector<YlmSegment*> table{nullptr};
    std::vector<std::uint32_t> free; ///< Has room for every slot, so that giving one back never allocates.
};

std::uint32_t TakeSegmentSlot(YlmSegment* segment) {
    SegmentSlots& slots = Os::Immortal<SegmentSlots>();
    if (slots.free.empty()) {
        slots.free.reserve(slots.table.size());
        slots.table.push_back(segment);
        // Growing the table may move it, so the shared pointer to it is set anew.
        YlmRecordSlots::segments = slots.table.data();
        return static_cast<std::uint32_t>(slots.table.size() - 1);
    }
    const std::uint32_t slot = slots.free.back();
    slots.free.pop_back();
    slots.table[slot] = segment;
    return slot;
}

void GiveBackSegmentSlot(std::uint32_t slot) {
    SegmentSlots& slots = Os::Immortal<SegmentSlots>();
    slots.table[slot] = nullptr;
    slots.free.push_back(slot);
}

struct SharedSegments {
    YlmSegment transient[2] = {YlmSegment(L"Transient0", YlmSegment::Kind::kTransient),
                               YlmSegment(L"Transient1", YlmSegment::Kind::kTransient)};
    YlmSegment templates{L"Templates", YlmSegment::Kind::kTemplates};
};

} // namespace

YlmSegment::YlmSegment(std::wstring name, Kind kind)
    : m_name(std::move(name)), m_kind(kind), m_isEventSource(kind == Kind::kDocument),
      m_isTransacting(kind == Kind::kDocument), m_slot(TakeSegmentSlot(this)) {
    try {
        Os::Immortal<OpenSegments>().oldestFirst.push_back(this);
    } catch (const std::bad_alloc&) {
        // The destructor does not run when a constructor throws, so the slot is returned by hand.
        GiveBackSegmentSlot(m_slot);
        throw;
    }
}

YlmSegment::~YlmSegment() {
    Clear();
    std::erase(Os::Immortal<OpenSegments>().oldestFirst, this);
    // What is left is in the middle of its own destruction.
    while (m_first)
        Leave(*YlmIRef::At(m_first));
    Ylm::Arena::Forget(*this);
    GiveBackSegmentSlot(m_slot);
}

void YlmSegment::Clear() {
    Ylm::Arena::StartClosing(*this);
    // Taken before the deletions, since `Leave` lowers the count.
    const std::size_t count = m_objectCount;
    const HqxScopedValue closing(m_isClosing, true);
    // After a successful deletion the walk restarts at the head, because the deletion may have
    // taken the next record along. A refused one is stepped over.
    const HqxScopedValue muted(m_isEventMuted, true);
    for (const YlmIRef* record = YlmIRef::AtOrNull(m_first); record;)
        record = YlmIRef::AtOrNull(Ylm::Delete(record->object) ? m_first : record->next);
    RunCloseUnsavedActions();
    // Objects deleted in any order leave their records scattered over the pool. The objects made next, which may
    // be a whole model, then find their records together again.
    YlmIRef::GatherFree(count);
}

YlmSegment* YlmSegment::Find(const HqxGUID& guid, const YlmDatabase* database) {
    YlmSegment* best = nullptr;
    for (YlmSegment* segment : Os::Immortal<OpenSegments>().oldestFirst) {
        // The newest match in the given database wins, or else the newest match anywhere.
        if (segment->m_guid == guid && (!best || best->m_database != database || segment->m_database == database))
            best = segment;
    }
    return best;
}

void YlmSegment::RunCloseUnsavedActions() {
    // The list is emptied before the first action runs, so an action may add another without
    // disturbing the loop.
    for (const std::function<void()>& action : std::exchange(m_closeUnsavedActions, {}))
        action();
}

void YlmSegment::Enter(YlmIRef& record) {
    record.segmentSlot = m_slot;
    record.id = ++m_lastId;
    const std::uint32_t number = record.Number();
    // Links are record numbers, with 0 at either end.
    record.previous = m_last;
    (m_last ? YlmIRef::At(m_last)->next : m_first) = number;
    m_last = number;
    ++m_objectCount;
}

void YlmSegment::Leave(YlmIRef& record) {
    (record.previous ? YlmIRef::At(record.previous)->next : m_first) = record.next;
    (record.next ? YlmIRef::At(record.next)->previous : m_last) = record.previous;
    record.segmentSlot = 0;
    --m_objectCount;
}

YlmDatabase::~YlmDatabase() {
    while (!m_segments.empty())
        CloseSegment(m_segments.back().get());
}

YlmSegment* YlmDatabase::CreateSegment(std::wstring name) {
    YlmSegment* segment = m_segments.emplace_back(std::make_unique<YlmSegment>(std::move(name))).get();
    segment->m_database = this;
    return segment;
}

void YlmDatabase::CloseSegment(YlmSegment* segment) {
    const auto found = std::ranges::find(m_segments, segment, &std::unique_ptr<YlmSegment>::get);
    if (found == m_segments.end())
        return;
    // The segment leaves the database's list first and is destroyed on return, so its closing
    // never meets a half-erased entry.
    const std::unique_ptr<YlmSegment> closing = std::move(*found);
    m_segments.erase(found);
}

YlmSegment* Ylm::TransientSegment(int kind) {
    return &Os::Immortal<SharedSegments>().transient[kind != 0];
}

YlmSegment* Ylm::TemplateSegment() {
    return &Os::Immortal<SharedSegments>().templates;
}
