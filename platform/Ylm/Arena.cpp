#include <Ylm/Arena.h>

#include <Os/Immortal.h>
#include <Os/Memory.h>

#include <Ylm/Segment.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <new>
#include <unordered_map>
#include <utility>
#include <vector>

#ifdef VEXADIL_SANITIZE
#include <sanitizer/asan_interface.h>
#endif

namespace {

// Objects of a segment lie in its chunks in the order they were made, so that a pass over the model in that order reads
// memory in order too, and closing gives whole chunks back at once. Only the room that a deleted object leaves goes to
// a later object of its size.
constexpr std::size_t kChunkSize = std::size_t{64} << 10;
/// Larger objects are few, and would waste much of a chunk.
constexpr std::size_t kLargest = std::size_t{2} << 10;
/// What every object covers a multiple of.
constexpr std::size_t kAlignment = 8;
/// Slack for a small model, whose few chunks may well be mostly free.
constexpr std::size_t kSlackChunks = 16;
/// How much more than their live objects take the chunks may hold before new objects go to the heap.
constexpr std::uint64_t kMostHeldPerLive = 2;

// A large model's objects span far more memory than the processor can translate addresses for at once. Beyond its
// first thousand, an arena's chunks come from slabs of a large page each, which the system is asked to back as one. A
// slab goes back to the heap once none of its chunks is in use; until then a chunk that empties in it waits to be
// started again. The sanitizers see every chunk come from the heap and go back to it.
#ifdef VEXADIL_SANITIZE
constexpr bool kUsesSlabs = false;
#else
constexpr bool kUsesSlabs = true;
#endif
constexpr std::size_t kChunksPerSlab = Os::kLargePage / kChunkSize;
/// A smaller arena's pass stays within what the processor translates at once, and would not pay for the part of a
/// slab that is not cut yet.
constexpr std::size_t kChunksBeforeSlabs = 1024;

struct SegmentArena;
struct Chunk;
struct Hole;

struct Slab {
    std::byte* memory = nullptr;
    std::size_t carved = 0;   ///< Chunks started in it so far, from its start.
    std::size_t inUse = 0;    ///< Of those, the ones not waiting.
    Chunk* waiting = nullptr; ///< Emptied chunks, each leading to the next.
    Slab* before = nullptr;   ///< Among its arena's slabs with a waiting chunk.
    Slab* after = nullptr;
};

/// At the start of each chunk.
struct alignas(16) Chunk {
    SegmentArena* arena = nullptr;
    std::size_t live = 0; ///< Objects still in the chunk.
    Slab* slab = nullptr; ///< Null for a chunk of its own from the heap.
    Chunk* nextWaiting = nullptr;
    Hole* holes = nullptr; ///< Rooms of freed objects in it that wait for an object of their size.

    std::byte* Begin() { return reinterpret_cast<std::byte*>(this + 1); }
    std::byte* End() { return reinterpret_cast<std::byte*>(this) + kChunkSize; }
};

/// The room of a freed object, which is at least this large. It is listed among the rooms of its size and among those
/// of its chunk, and leaves both lists at once.
struct Hole {
    Hole* next = nullptr;  ///< Of the same size.
    Hole** link = nullptr; ///< What leads to it among those.
    Hole* nextInChunk = nullptr;
    Hole** linkInChunk = nullptr;
    Chunk* chunk = nullptr;
};

struct SegmentArena {
    Chunk* current = nullptr; ///< Where the next object goes, between `next` and `end`.
    std::byte* next = nullptr;
    std::byte* end = nullptr;
    Slab* carving = nullptr;     ///< The slab that new chunks are cut from, while it has room.
    Slab* withWaiting = nullptr; ///< The first of the slabs with a waiting chunk.
    std::size_t chunks = 0;
    std::size_t live = 0;        ///< Objects still in its chunks.
    std::uint64_t madeBytes = 0; ///< Over all the objects it ever held, for their average size.
    std::uint64_t madeObjects = 0;
    bool isForgotten = false; ///< Its segment is gone; it goes with its last chunk.
    const YlmSegment* segment = nullptr;
    /// By size, in steps of the alignment. Objects of a model are often made and deleted at once, as intermediate
    /// results are, and the room that they leave in the middle of a chunk would otherwise stay empty until the chunk
    /// empties.
    std::array<Hole*, kLargest / kAlignment + 1> holes{};
};

struct Arenas {
    std::unordered_map<const YlmSegment*, SegmentArena*> bySegment;
    const YlmSegment* lastSegment = nullptr; ///< Most objects are made in the segment of the one before.
    SegmentArena* lastArena = nullptr;
    std::vector<Chunk*> chunks; ///< Of every arena, by address, so that freeing can tell arena memory from the heap's.
    Chunk* lastFreedIn = nullptr; ///< Objects die mostly in the order they were made, so often beside each other.
#ifdef VEXADIL_SANITIZE
    std::unordered_map<const void*, std::size_t> sizes; ///< What each object covers, to poison it when it is freed.
#endif
};

/// Apart from the arenas, so that setting it allocates nothing.
constinit Ylm::Arena::Gate gate = nullptr;

Arenas& All() {
    return Os::Immortal<Arenas>();
}

void Poison([[maybe_unused]] const void* memory, [[maybe_unused]] std::size_t size) {
#ifdef VEXADIL_SANITIZE
    ASAN_POISON_MEMORY_REGION(memory, size);
#endif
}

void Unpoison([[maybe_unused]] const void* memory, [[maybe_unused]] std::size_t size) {
#ifdef VEXADIL_SANITIZE
    ASAN_UNPOISON_MEMORY_REGION(memory, size);
#endif
}

SegmentArena& ArenaOf(const YlmSegment& segment) {
    Arenas& all = All();
    if (all.lastSegment != &segment) {
        SegmentArena*& arena = all.bySegment[&segment];
        if (!arena) {
            try {
                arena = new SegmentArena;
                arena->segment = &segment;
            } catch (const std::bad_alloc&) {
                all.bySegment.erase(&segment);
                throw;
            }
        }
        all.lastSegment = &segment;
        all.lastArena = arena;
    }
    return *all.lastArena;
}

/// The alignment is a power of two.
std::byte* AlignUp(std::byte* pointer, std::size_t alignment) {
    const auto address = reinterpret_cast<std::uintptr_t>(pointer);
    return pointer + (((address + alignment - 1) & ~(alignment - 1)) - address);
}

void LinkWaiting(SegmentArena& arena, Slab& slab) {
    slab.before = nullptr;
    slab.after = std::exchange(arena.withWaiting, &slab);
    if (slab.after)
        slab.after->before = &slab;
}

void UnlinkWaiting(SegmentArena& arena, Slab& slab) {
    (slab.before ? slab.before->after : arena.withWaiting) = slab.after;
    if (slab.after)
        slab.after->before = slab.before;
}

/// Memory for a chunk: a waiting one, one cut from a slab, or, for an arena's first few, one from the heap.
void* ChunkMemory(SegmentArena& arena, Slab*& from) {
    // A waiting chunk first, whatever the arena's size, so that slabs empty rather than stay partly used.
    if (Slab* slab = arena.withWaiting) {
        Chunk* chunk = slab->waiting;
        if (!(slab->waiting = chunk->nextWaiting))
            UnlinkWaiting(arena, *slab);
        from = slab;
        return chunk;
    }
    if (!kUsesSlabs || arena.chunks < kChunksBeforeSlabs)
        return ::operator new(kChunkSize);
    if (!arena.carving || arena.carving->carved == kChunksPerSlab) {
        auto slab = std::make_unique<Slab>();
        slab->memory = static_cast<std::byte*>(::operator new (Os::kLargePage, std::align_val_t{Os::kLargePage}));
        Os::PreferLargePages(slab->memory, Os::kLargePage);
        arena.carving = slab.release();
    }
    from = arena.carving;
    return arena.carving->memory + kChunkSize * arena.carving->carved++;
}

/// A chunk of a slab waits in it, unless it was the slab's last in use: then the slab goes.
void ReleaseChunkMemory(SegmentArena& arena, Chunk* chunk) {
    Slab* const slab = chunk->slab;
    if (!slab) {
        ::operator delete(chunk);
        return;
    }
    if (--slab->inUse != 0) {
        chunk->nextWaiting = slab->waiting;
        if (!std::exchange(slab->waiting, chunk))
            LinkWaiting(arena, *slab);
        return;
    }
    if (slab->waiting)
        UnlinkWaiting(arena, *slab);
    if (arena.carving == slab)
        arena.carving = nullptr;
    ::operator delete (slab->memory, std::align_val_t{Os::kLargePage});
    delete slab;
}

void StartChunk(SegmentArena& arena) {
    // Grown by doubling, so that a large model does not move the list at each chunk.
    constexpr std::size_t kLeastSlots = 16;
    std::vector<Chunk*>& chunks = All().chunks;
    if (chunks.size() == chunks.capacity())
        chunks.reserve(std::max(kLeastSlots, 2 * chunks.size()));
    Slab* slab = nullptr;
    auto* chunk = new (ChunkMemory(arena, slab)) Chunk{&arena, 0, slab};
    if (slab)
        ++slab->inUse;
    chunks.insert(std::ranges::upper_bound(chunks, chunk), chunk);
    Poison(chunk->Begin(), kChunkSize - sizeof(Chunk));
    arena.current = chunk;
    arena.next = chunk->Begin();
    arena.end = chunk->End();
    ++arena.chunks;
}

void Release(Chunk* chunk) {
    SegmentArena* arena = chunk->arena;
    if (arena->current == chunk) {
        arena->current = nullptr;
        arena->next = arena->end = nullptr;
    }
    std::vector<Chunk*>& chunks = All().chunks;
    chunks.erase(std::ranges::lower_bound(chunks, chunk));
    if (All().lastFreedIn == chunk)
        All().lastFreedIn = nullptr;
    Unpoison(chunk, kChunkSize);
    ReleaseChunkMemory(*arena, chunk);
    if (--arena->chunks == 0 && arena->isForgotten)
        delete arena;
}

/// Space freed in a chunk comes back only when the whole chunk empties. Once the chunks hold much more than their live
/// objects need, as after a long run of edits, new objects come from the heap, which reuses what was freed, until the
/// chunks have emptied enough.
bool HoldsTooMuch(const SegmentArena& arena) {
    if (arena.chunks < kSlackChunks)
        return false;
    const std::uint64_t average = arena.madeBytes / std::max<std::uint64_t>(arena.madeObjects, 1);
    return (arena.chunks - kSlackChunks) * kChunkSize > kMostHeldPerLive * arena.live * average;
}

void Unlink(Hole& hole) {
    if ((*hole.link = hole.next))
        hole.next->link = hole.link;
    if ((*hole.linkInChunk = hole.nextInChunk))
        hole.nextInChunk->linkInChunk = hole.linkInChunk;
}

/// The room that an object of that size left, if it is aligned for the new one.
void* TakeHole(SegmentArena& arena, std::size_t covered, std::size_t alignment) {
    Hole* hole = arena.holes[covered / kAlignment];
    if (!hole || reinterpret_cast<std::uintptr_t>(hole) % alignment != 0)
        return nullptr;
    Chunk* chunk = hole->chunk;
    Unlink(*hole);
    ++chunk->live;
    ++arena.live;
    arena.madeBytes += covered;
    ++arena.madeObjects;
    return hole;
}

/// The sanitizer keeps the room of a freed object poisoned, to see any use after free, so then none is used again.
void KeepHole([[maybe_unused]] SegmentArena& arena, [[maybe_unused]] Chunk* chunk, [[maybe_unused]] void* memory,
              [[maybe_unused]] std::size_t size) {
#ifndef VEXADIL_SANITIZE
    const std::size_t covered = (size + kAlignment - 1) / kAlignment * kAlignment;
    if (size == 0 || covered < sizeof(Hole) || arena.isForgotten || arena.segment->IsClosing())
        return;
    Hole*& first = arena.holes[covered / kAlignment];
    auto* hole = new (memory) Hole{first, &first, chunk->holes, &chunk->holes, chunk};
    if (first)
        first->link = &hole->next;
    first = hole;
    if (hole->nextInChunk)
        hole->nextInChunk->linkInChunk = &hole->nextInChunk;
    chunk->holes = hole;
#endif
}

/// Before the chunk goes back to the heap: in proportion to its own rooms.
void ForgetHolesIn(Chunk* chunk) {
    while (Hole* hole = chunk->holes)
        Unlink(*hole);
}

} // namespace

void* Ylm::Arena::Allocate(YlmSegment& segment, std::size_t size, std::size_t alignment) {
    if (size > kLargest)
        return nullptr;
    SegmentArena& arena = ArenaOf(segment);
    if (gate)
        gate(size);
    const std::size_t covered = (size + kAlignment - 1) / kAlignment * kAlignment;
    if (void* room = TakeHole(arena, covered, alignment))
        return room;
    std::byte* memory = arena.current ? AlignUp(arena.next, alignment) : nullptr;
    if (!memory || arena.end - memory < static_cast<std::ptrdiff_t>(covered)) {
        if (HoldsTooMuch(arena))
            return nullptr;
        StartChunk(arena);
        memory = AlignUp(arena.next, alignment);
    }
#ifdef VEXADIL_SANITIZE
    try {
        All().sizes.emplace(memory, covered);
    } catch (const std::bad_alloc&) {
        if (arena.current->live == 0)
            Release(arena.current);
        throw;
    }
#endif
    arena.next = memory + covered;
    ++arena.current->live;
    ++arena.live;
    arena.madeBytes += covered;
    ++arena.madeObjects;
    Unpoison(memory, size);
    return memory;
}

namespace {

Chunk* ChunkHolding(const void* memory) {
    const auto* address = static_cast<const std::byte*>(memory);
    const auto holds = [address](Chunk* chunk) { return chunk->Begin() <= address && address < chunk->End(); };
    Arenas& all = All();
    if (all.lastFreedIn && holds(all.lastFreedIn))
        return all.lastFreedIn;
    const auto after = std::ranges::upper_bound(all.chunks, address, std::ranges::less(),
                                                [](Chunk* chunk) { return reinterpret_cast<std::byte*>(chunk); });
    if (after == all.chunks.begin() || !holds(after[-1]))
        return nullptr;
    return all.lastFreedIn = after[-1];
}

} // namespace

bool Ylm::Arena::Free(void* memory, std::size_t size) {
    Chunk* chunk = ChunkHolding(memory);
    if (!chunk)
        return false;
#ifdef VEXADIL_SANITIZE
    const auto found = All().sizes.find(memory);
    Poison(memory, found->second);
    All().sizes.erase(found);
#endif
    SegmentArena& arena = *chunk->arena;
    --arena.live;
    if (--chunk->live == 0) {
        ForgetHolesIn(chunk);
        Release(chunk);
    } else {
        KeepHole(arena, chunk, memory, size);
    }
    return true;
}

void Ylm::Arena::SetGate(Gate newGate) {
    gate = newGate;
}

void Ylm::Arena::StartClosing(const YlmSegment& segment) {
    const auto found = All().bySegment.find(&segment);
    if (found == All().bySegment.end())
        return;
    for (Hole*& first : found->second->holes) {
        while (Hole* hole = first)
            Unlink(*hole);
    }
}

void Ylm::Arena::Forget(const YlmSegment& segment) {
    Arenas& all = All();
    const auto found = all.bySegment.find(&segment);
    if (found == all.bySegment.end())
        return;
    SegmentArena* arena = found->second;
    all.bySegment.erase(found);
    if (all.lastSegment == &segment)
        all.lastSegment = nullptr;
    if (arena->chunks == 0)
        delete arena;
    else
        arena->isForgotten = true;
}
