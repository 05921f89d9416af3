#include <Ylm/Ref.h>

#include <Hqx/ScopedValue.h>
#include <Os/Immortal.h>
#include <Os/Memory.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <limits>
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
YlmIRef** YlmRecordBlocks::blocks = nullptr;

namespace {

std::uint64_t lastSerial = 0;

bool IsAbsent(const YlmIRef& record) {
    return record.state != YlmTargetState::kLive && record.state != YlmTargetState::kDeleted;
}

#ifdef VEXADIL_SANITIZE

// Straight from the heap, so that the sanitizers see a leaked or stale record. Each keeps its number beside it.
struct NumberedRecord {
    std::uint32_t number = 0;
    YlmIRef record;
};

struct RecordNumbers {
    std::vector<YlmIRef*> byNumber{nullptr};
    std::vector<std::uint32_t> free; ///< Has room for every number, so that giving one back never allocates.
};

RecordNumbers& Numbers() {
    return Os::Immortal<RecordNumbers>();
}

const NumberedRecord& Numbered(const YlmIRef& record) {
    return *reinterpret_cast<const NumberedRecord*>(reinterpret_cast<const std::byte*>(&record) -
                                                    offsetof(NumberedRecord, record));
}

YlmIRef* TakeRecord() {
    RecordNumbers& numbers = Numbers();
    if (numbers.free.empty()) {
        if (numbers.byNumber.size() > std::numeric_limits<std::uint32_t>::max())
            throw std::bad_alloc();
        numbers.free.reserve(numbers.byNumber.size());
        numbers.byNumber.push_back(nullptr);
        YlmRecordBlocks::blocks = numbers.byNumber.data();
        numbers.free.push_back(static_cast<std::uint32_t>(numbers.byNumber.size() - 1));
    }
    auto* numbered = new NumberedRecord;
    numbered->number = numbers.free.back();
    numbers.free.pop_back();
    numbers.byNumber[numbered->number] = &numbered->record;
    return &numbered->record;
}

void GiveBack(YlmIRef* record) {
    const NumberedRecord& numbered = Numbered(*record);
    RecordNumbers& numbers = Numbers();
    numbers.byNumber[numbered.number] = nullptr;
    numbers.free.push_back(numbered.number);
    delete &numbered;
}

void GatherFreeRecords(std::size_t) {}

std::uint32_t NumberOf(const YlmIRef& record) {
    return Numbered(record).number;
}

#else

// Records come in blocks, which keeps those of neighbouring objects in neighbouring cache lines. A record that has
// been given back has long left the caches, and the free ones may lie anywhere in the blocks. So they are listed
// apart from themselves: taking one reads no record, and the next few are fetched while this one is set up.
//
// A block lies on a boundary of its own size, and its first place holds no record but the block's number, in `id`:
// so a record's number follows from its address.
constexpr std::size_t kBlockBytes = std::size_t{64} << 10;
constexpr std::size_t kRecordsPerBlock = kBlockBytes / sizeof(YlmIRef) - 1;
constexpr std::size_t kMaxBlocks = std::size_t{1} << (32 - YlmRecordBlocks::kRecordBits);
static_assert(kRecordsPerBlock < std::size_t{1} << YlmRecordBlocks::kRecordBits);
constexpr std::size_t kFetchAhead = 4;
// A large model's records span far more memory than the processor can translate addresses for at once, and a pass that
// visits its nodes reads one record each, from all over the pool. Once the pool is past its first few blocks, it grows
// by a large page of blocks at a time, which the system is asked to back as one.
constexpr std::size_t kRecordsBeforeLargePages = 32 * 1024;
constexpr std::size_t kBlocksPerLargePage = Os::kLargePage / kBlockBytes;
static_assert(Os::kLargePage % kBlockBytes == 0);

struct RecordPool {
    std::vector<YlmIRef*> blocks; ///< By number.
    std::size_t records = 0;      ///< In all the blocks.
    std::vector<YlmIRef*> free;   ///< Has room for every record, so that giving one back never allocates.
    std::vector<YlmIRef*> scratch;
};

RecordPool& Pool() {
    return Os::Immortal<RecordPool>();
}

void GiveBack(YlmIRef* record) {
    Pool().free.push_back(record);
}

/// Adds `count` blocks, on one boundary of their size together, and lists their records as free: the lowest address
/// is taken first.
void Grow(RecordPool& pool, std::size_t count) {
    if (kMaxBlocks - pool.blocks.size() < count)
        throw std::bad_alloc();
    // Only an empty list moves, so an exact reservation costs no copying. They come first, so that running out of
    // memory for either leaves no block whose records could not be given back.
    pool.free.reserve(pool.records + count * kRecordsPerBlock);
    pool.blocks.reserve(pool.blocks.size() + count);
    // The table may have moved, and the records already made are found through it, whether the block comes or not.
    YlmRecordBlocks::blocks = pool.blocks.data();
    const std::size_t bytes = count * kBlockBytes;
    void* memory = ::operator new (bytes, std::align_val_t{bytes});
    if (count > 1)
        Os::PreferLargePages(memory, bytes);
    for (std::size_t block = 0; block < count; ++block) {
        auto* const first = reinterpret_cast<YlmIRef*>(static_cast<std::byte*>(memory) + block * kBlockBytes);
        std::uninitialized_default_construct_n(first, kRecordsPerBlock + 1);
        first->id = static_cast<std::uint32_t>(pool.blocks.size());
        pool.blocks.push_back(first);
    }
    YlmRecordBlocks::blocks = pool.blocks.data();
    pool.records += count * kRecordsPerBlock;
    for (std::size_t block = pool.blocks.size(); count-- > 0; --block) {
        YlmIRef* const first = pool.blocks[block - 1];
        for (std::size_t place = kRecordsPerBlock; place > 0; --place)
            pool.free.push_back(first + place);
    }
}

YlmIRef* TakeRecord() {
    std::vector<YlmIRef*>& free = Pool().free;
    if (free.empty()) {
        RecordPool& pool = Pool();
        Grow(pool, pool.records < kRecordsBeforeLargePages ? 1 : kBlocksPerLargePage);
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

std::uint32_t NumberOf(const YlmIRef& record) {
    const auto address = reinterpret_cast<std::uintptr_t>(&record);
    const std::uintptr_t block = address & ~std::uintptr_t{kBlockBytes - 1};
    return reinterpret_cast<const YlmIRef*>(block)->id << YlmRecordBlocks::kRecordBits |
           static_cast<std::uint32_t>((address - block) / sizeof(YlmIRef));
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

std::uint32_t YlmIRef::Number() const {
    return NumberOf(*this);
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
