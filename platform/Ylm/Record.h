#pragma once

#include <Hqx/Guid.h>

#include <cstdint>

class YlmMetaType;
class YlmSegment;
class YlmVMeta;

/// The meta types and segments that records name, by number. Number 0 names none. Only the platform changes them.
namespace YlmRecordSlots {
VEXADIL_PLATFORM_API extern YlmMetaType** metaTypes;
VEXADIL_PLATFORM_API extern YlmSegment** segments;
} // namespace YlmRecordSlots

struct YlmIRef;

/// Where the records of objects lie, so that a record can name another by a number of 32 bits. The bits above
/// `kRecordBits` pick a block of records, those below a record within it; number 0 names none.
namespace YlmRecordBlocks {
#ifdef VEXADIL_SANITIZE
inline constexpr int kRecordBits = 0; ///< Each record is a block of its own, straight from the heap.
#else
inline constexpr int kRecordBits = 11;
#endif
VEXADIL_PLATFORM_API extern YlmIRef** blocks;
} // namespace YlmRecordBlocks

enum class YlmTargetState : std::uint8_t {
    kLive,
    kDeleted,
    kUnresolved, ///< A template that nobody could supply.
    kBogus,      ///< In another segment, which was not there when the reference was loaded.
};

/// The identity of an object. It is shared by all references to the object and outlives it.
/// Only the platform touches the fields.
///
/// Every object has one, so the fields are packed into 40 bytes: the meta type, the segment and the neighbours are
/// numbers, which take half the room of pointers. What references read and count comes first, so that it mostly lies
/// in one cache line.
struct VEXADIL_PLATFORM_API YlmIRef {
    YlmVMeta* object = nullptr; ///< Null unless the state is live.
    std::uint32_t useCount = 1;
    std::uint32_t id = 0; ///< Names the object within its segment, across save and load.
    /// Counts creations from 1 and is never reused: 48 bits last nine years of creating an object every microsecond.
    std::uint64_t serial : 48 = 0;
    std::uint8_t storageKind = 0;
    YlmTargetState state : 3 = YlmTargetState::kLive;
    bool isDying : 1 = false;      ///< `Ylm::Delete` has taken the object in hand.
    bool isOwned : 1 = false;      ///< A `YlmOwned` holds the object.
    bool isObserved : 1 = false;   ///< The notifier may know the object as a subject.
    bool hasAuxData : 1 = false;   ///< The object carries auxiliary data, which is kept apart from it.
    std::uint32_t metaSlot = 0;    ///< Of the meta type as given to `operator new`.
    std::uint32_t segmentSlot = 0; ///< Of the segment that holds the object.
    std::uint32_t previous = 0;    ///< The numbers of the neighbours in the segment's order of creation.
    std::uint32_t next = 0;

    /// Null for an object made without one.
    YlmMetaType* Meta() const { return YlmRecordSlots::metaTypes[metaSlot]; }
    /// Null for an object in no segment.
    YlmSegment* Segment() const { return YlmRecordSlots::segments[segmentSlot]; }

    /// The record whose `Number` that is, for any number but 0.
    static YlmIRef* At(std::uint32_t number) {
        return YlmRecordBlocks::blocks[number >> YlmRecordBlocks::kRecordBits] +
               (number & ((std::uint32_t{1} << YlmRecordBlocks::kRecordBits) - 1));
    }
    /// Null for 0.
    static YlmIRef* AtOrNull(std::uint32_t number) { return number == 0 ? nullptr : At(number); }
    /// Of a record from `Make`, and never 0. An absent record has none.
    std::uint32_t Number() const;

    static YlmIRef* Make();
    /// Lets the next `count` records that `Make` hands out lie in the order of their addresses, however scattered the
    /// objects freed before left them: objects made together then find their records together.
    static void GatherFree(std::size_t count);
    void Release() {
        if (--useCount == 0)
            Free();
    }

private:
    void Free();
};

static_assert(sizeof(YlmIRef) == 40);

/// The record of a target that never was in memory. It remembers the target's name, so that saving loses nothing.
struct YlmAbsentIRef : YlmIRef {
    HqxGUID guid; ///< Of the template, or of the segment in which `id` counts.
};
