#pragma once

// Allocations that fail on purpose. The program that links this replaces every form of the global `operator new`, so
// the library's allocations, the standard library's and the test's own all count, and so does each object that a
// segment places in its chunks.

#include <cstdint>

/// Makes an allocation fail while it lives: the throwing forms of `operator new` throw `std::bad_alloc`, and the
/// nothrow forms answer null. Scopes do not nest.
class FailingAllocations {
public:
    enum class Mode : std::uint8_t {
        kFromNthOn, ///< The n-th allocation and every one after it, as when memory has run out.
        kOnlyNth,   ///< The n-th alone, as when one large request is refused.
    };

    /// Counts from 1 at the first allocation after this.
    FailingAllocations(std::uint64_t n, Mode mode);
    ~FailingAllocations();
    FailingAllocations(const FailingAllocations&) = delete;
    FailingAllocations& operator=(const FailingAllocations&) = delete;

    /// Whether the n-th allocation was reached.
    bool HasFailed() const;

    /// The blocks that the program holds now, over all forms of `operator new`.
    static std::int64_t LiveBlocks();
};
