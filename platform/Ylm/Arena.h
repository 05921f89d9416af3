#pragma once

// Private to the platform: how a segment's objects get their memory.

#include <Os/Export.h>

#include <cstddef>

class YlmSegment;

namespace Ylm::Arena {

/// Memory for an object of the segment, beside the objects made just before it; null for an object too large to share
/// a chunk, which then comes from the heap. Chunks come from the global `operator new`, so this throws as it does.
/// The alignment is the object's: a power of two, at least 8, that divides the size.
void* Allocate(YlmSegment& segment, std::size_t size, std::size_t alignment);
/// Takes memory back if an arena gave it; answers false for memory from anywhere else. A chunk goes back to the heap as
/// soon as none of its objects is left. Given the object's size, or 0 when it is not known, the room goes to the next
/// object of that size, unless the segment is closing.
bool Free(void* memory, std::size_t size);
/// The segment is about to delete all its objects: the room that they leave is not worth keeping.
void StartClosing(const YlmSegment& segment);
/// The segment is going. Chunks whose objects are still being destroyed go once they are empty.
void Forget(const YlmSegment& segment);

/// Called with the size of each object before it is placed in a chunk, and free to throw `std::bad_alloc` as the
/// heap would: a test that makes allocations fail on purpose sets it, so that an object placed in a chunk can fail
/// as one from the heap can. Null, the default, lets every object through.
using Gate = void (*)(std::size_t size);
VEXADIL_PLATFORM_API void SetGate(Gate gate);

} // namespace Ylm::Arena
