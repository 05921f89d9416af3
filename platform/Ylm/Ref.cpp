#include <Ylm/Ref.h>

#include <Hqx/ScopedValue.h>
#include <Os/Immortal.h>
#include <Os/Memory.h>

#include <algorithm>
#include <array>
#include <memory>
#include <new>
#include <numeric>
#include <span>
#include <vector>

namespace {

YlmMetaType* noMetaType[1] = {};
YlmSegment* noSegment[1] = {};

} // namespace

YlmMetaType** YlmRecordSlots::metaTypes = noMetaType;
YlmSegment** YlmRecordSlots::segments = noSegment;

namespace {

std::uint64_t lastSerial = 0;

bool IsAbsent(const YlmIRef& record) {
    return record.state != YlmTargetState::kLive && record.state != YlmTargetState::kDeleted;
}

#ifdef VEXADIL_SANITIZE

// Straight from the heap, so that the sanitizers see a leaked or stale record.
YlmIRef* TakeRecord() {
    return new YlmIRef;
}

void GiveBack(YlmIRef* record) {
    delete record;
}

void GatherFreeRecords(std::size_t) {}

#else

// Records come in blocks, which keeps those of neighbouring objects in neighbouring cache lines. A record that has
// been given back has long left the caches, and the free ones may lie anywhere in the blocks. So they are listed
// apart from themselves: taking one reads no record, and the next few are fetched while this one is set up.
constexpr std::size_t kRecordsPerBlock = 1024;
constexpr std::size_t kFetchAhead = 4;
// A large model's records span far more memory than the processor can translate addresses for at once, and a pass that
// visits its nodes reads one record each, from all over the pool. Once the pool is past its first few small blocks, it
// grows by a large page at a time, which the system is asked to back as one.
constexpr std::size_t kRecordsBeforeLargeBlocks = 32 * kRecordsPerBlock;
constexpr std::size_t kRecordsPerLargeBlock = Os::kLargePage / sizeof(YlmIRef);

struct RecordPool {
    std::vector<std::vector<YlmIRef>> blocks;
    std::vector<YlmIRef*> largeBlocks; ///< Each a large page of records, on a boundary of one.
    std::size_t records = 0;           ///< In all the blocks.
    std::vector<YlmIRef*> free;        ///< Has room for every record, so that giving one back never allocates.
    std::vector<YlmIRef*> scratch;
};

RecordPool& Pool() {
    return Os::Immortal<RecordPool>();
}

std::span<YlmIRef> NewBlock(RecordPool& pool, std::size_t count) {
    if (count == kRecordsPerBlock)
        return pool.blocks.emplace_back(kRecordsPerBlock);
    pool.largeBlocks.reserve(pool.largeBlocks.size() + 1);
    void* memory = ::operator new (Os::kLargePage, std::align_val_t{Os::kLargePage});
    Os::PreferLargePages(memory, Os::kLargePage);
    auto* const records = static_cast<YlmIRef*>(memory);
    std::uninitialized_default_construct_n(records, count);
    pool.largeBlocks.push_back(records);
    return {records, count};
}

void GiveBack(YlmIRef* record) {
    Pool().free.push_back(record);
}

YlmIRef* TakeRecord() {
    std::vector<YlmIRef*>& free = Pool().free;
    if (free.empty()) {
        RecordPool& pool = Pool();
        const std::size_t count = pool.records < kRecordsBeforeLargeBlocks ? kRecordsPerBlock : kRecordsPerLargeBlock;
        // Only an empty list moves, so an exact reservation costs no copying. It comes first, so that running out of
        // memory for either leaves no block whose records could not be given back.
        free.reserve(pool.records + count);
        const std::span<YlmIRef> block = NewBlock(pool, count);
        pool.records += count;
        for (auto record = block.rbegin(); record != block.rend(); ++record)
            free.push_back(&*record);
    }
    YlmIRef* record = free.back();
    free.pop_back();
    if (free.size() >= kFetchAhead)
        __builtin_prefetch(free[free.size() - kFetchAhead], 1);
    *record = YlmIRef();
    return record;
}

/// In linear time, by the distance of each record from the lowest one, counted in records. `scratch` is kept from one
/// sort to the next, so that gathering allocates nothing once the pool has grown.
void SortByAddress(std::span<YlmIRef*> records, std::vector<YlmIRef*>& scratch) {
    constexpr int kDigitBits = 11;
    constexpr std::size_t kDigits = std::size_t{1} << kDigitBits;
    if (records.size() < 2)
        return;
    const auto [lowest, highest] = std::ranges::minmax(records);
    const auto offset = [base = reinterpret_cast<std::uintptr_t>(lowest)](const YlmIRef* record) {
        return (reinterpret_cast<std::uintptr_t>(record) - base) / sizeof(YlmIRef);
    };
    scratch.resize(records.size());
    std::span<YlmIRef*> from = records, to = scratch;
    for (int shift = 0; offset(highest) >> shift != 0; shift += kDigitBits) {
        std::array<std::size_t, kDigits + 1> starts{};
        for (const YlmIRef* record : from)
            ++starts[(offset(record) >> shift & (kDigits - 1)) + 1];
        std::partial_sum(starts.begin(), starts.end(), starts.begin());
        for (YlmIRef* record : from)
            to[starts[offset(record) >> shift & (kDigits - 1)]++] = record;
        std::swap(from, to);
    }
    if (from.data() != records.data())
        std::ranges::copy(from, records.begin());
}

void GatherFreeRecords(std::size_t count) {
    std::vector<YlmIRef*>& free = Pool().free;
    const std::span<YlmIRef*> gathered(free.end() - static_cast<std::ptrdiff_t>(std::min(count, free.size())),
                                       free.end());
    // Taken from the back, the lowest address first. A segment that was closed just before has often left them so.
    if (std::ranges::is_sorted(gathered, std::ranges::greater()))
        return;
    SortByAddress(gathered, Pool().scratch);
    std::ranges::reverse(gathered);
}

#endif

constexpr int kMaxDeletionDepth = 128;
int deletionDepth = 0;

struct Postponed {
    std::vector<YlmRefBase> deletions;
};

// Made as the library loads, since a deletion must not need memory for it.
[[maybe_unused]] const Postponed& postponedAtLoad = Os::Immortal<Postponed>();

} // namespace

void YlmIRef::GatherFree(std::size_t count) {
    GatherFreeRecords(count);
}

YlmIRef* YlmIRef::Make() {
    YlmIRef* record = TakeRecord();
    record->serial = ++lastSerial;
    return record;
}

void YlmIRef::Free() {
    if (IsAbsent(*this))
        delete static_cast<YlmAbsentIRef*>(this);
    else
        GiveBack(this);
}

YlmRefBase YlmRefBase::MakeAbsent(YlmTargetState state, const HqxGUID& guid, std::uint32_t id) {
    auto* record = new YlmAbsentIRef;
    record->state = state;
    if (!IsAbsent(*record))
        record->state = YlmTargetState::kBogus;
    record->useCount = 0;
    record->serial = ++lastSerial;
    record->id = id;
    record->guid = guid;
    return FromIRef(record);
}

HqxGUID YlmRefBase::AbsentGuid() const {
    return IsNotNull() && IsAbsent(Record()) ? static_cast<const YlmAbsentIRef&>(Record()).guid : HqxGUID();
}

bool Ylm::Delete(const YlmRefBase& reference) {
    YlmVMeta* object = reference.GetTarget();
    if (!object || object->GetIRef()->isDying)
        return false;
    object->GetIRef()->isDying = true;

    std::vector<YlmRefBase>& postponed = Os::Immortal<Postponed>().deletions;
    if (deletionDepth == kMaxDeletionDepth) {
        // Destructors call this, so it must not throw. Without room to postpone, the deletion goes deeper instead.
        try {
            postponed.push_back(reference);
            return true;
        } catch (const std::bad_alloc&) {
        }
    }
    const HqxScopedValue depth(deletionDepth, deletionDepth + 1);
    delete object;
    while (deletionDepth == 1 && !postponed.empty()) {
        const YlmRefBase next = std::move(postponed.back());
        postponed.pop_back();
        delete next.GetTarget();
    }
    return true;
}
