#pragma once

// Private to the platform: how a segment's objects get their memory.

#include <cstddef>

class YlmSegment;

namespace Ylm::Arena {

/// Memory for an object of the segment, beside the objects made just before it; null for an object too large to share
/// a chunk, which then comes from the heap. Chunks come from the global `operator new`, so this throws as it does.
void* Allocate(YlmSegment& segment, std::size_t size);
/// Takes memory back if an arena gave it; answers false for memory from anywhere else. A chunk goes back to the heap as
/// soon as none of its objects is left.
bool Free(void* memory);
/// The segment is going. Chunks whose objects are still being destroyed go once they are empty.
void Forget(const YlmSegment& segment);

} // namespace Ylm::Arena
