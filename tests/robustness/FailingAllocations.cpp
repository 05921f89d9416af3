#include "FailingAllocations.h"

#include <Ylm/Arena.h>

#include <cstddef>
#include <cstdlib>
#include <new>

namespace {

// The host calls the library from one thread, and so does every test of this program.
struct Plan {
    bool isArmed = false;
    FailingAllocations::Mode mode = FailingAllocations::Mode::kFromNthOn;
    std::uint64_t failing = 0;   ///< The number of the allocation that fails first.
    std::uint64_t requested = 0; ///< Since the plan was armed.
    std::int64_t liveBlocks = 0;
};

constinit Plan plan;

/// Whether this request is one that the plan refuses.
bool Refuses() {
    if (!plan.isArmed)
        return false;
    const std::uint64_t number = ++plan.requested;
    return plan.mode == FailingAllocations::Mode::kOnlyNth ? number == plan.failing : number >= plan.failing;
}

/// As the standard's replaceable forms: null only where the caller asked for nothrow.
void* Allocate(std::size_t size, std::size_t alignment, bool nothrow) {
    if (Refuses()) {
        if (nothrow)
            return nullptr;
        throw std::bad_alloc();
    }
    size = size == 0 ? 1 : size;
    for (;;) {
        void* memory = alignment <= alignof(std::max_align_t)
                           ? std::malloc(size)
                           : std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment);
        if (memory) {
            ++plan.liveBlocks;
            return memory;
        }
        const std::new_handler handler = std::get_new_handler();
        if (handler) {
            handler();
        } else if (nothrow) {
            return nullptr;
        } else {
            throw std::bad_alloc();
        }
    }
}

void Free(void* memory) noexcept {
    if (memory)
        --plan.liveBlocks;
    std::free(memory);
}

constexpr std::size_t kPlain = alignof(std::max_align_t);

} // namespace

FailingAllocations::FailingAllocations(std::uint64_t n, Mode mode) {
    // An object placed in one of a segment's chunks counts as an allocation of its own. Set before arming, since the
    // first call may allocate.
    Ylm::Arena::SetGate([](std::size_t) {
        if (Refuses())
            throw std::bad_alloc();
    });
    plan.isArmed = true;
    plan.mode = mode;
    plan.failing = n;
    plan.requested = 0;
}

FailingAllocations::~FailingAllocations() {
    plan.isArmed = false;
    Ylm::Arena::SetGate(nullptr);
}

bool FailingAllocations::HasFailed() const {
    return plan.requested >= plan.failing;
}

std::int64_t FailingAllocations::LiveBlocks() {
    return plan.liveBlocks;
}

// clang-format off
void* operator new(std::size_t size) { return Allocate(size, kPlain, false); }
void* operator new[](std::size_t size) { return Allocate(size, kPlain, false); }
void* operator new(std::size_t size, std::align_val_t alignment) {
    return Allocate(size, static_cast<std::size_t>(alignment), false);
}
void* operator new[](std::size_t size, std::align_val_t alignment) {
    return Allocate(size, static_cast<std::size_t>(alignment), false);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size, kPlain, true); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size, kPlain, true); }
void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    return Allocate(size, static_cast<std::size_t>(alignment), true);
}
void* operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    return Allocate(size, static_cast<std::size_t>(alignment), true);
}

void operator delete(void* memory) noexcept { Free(memory); }
void operator delete[](void* memory) noexcept { Free(memory); }
void operator delete(void* memory, std::size_t) noexcept { Free(memory); }
void operator delete[](void* memory, std::size_t) noexcept { Free(memory); }
void operator delete(void* memory, std::align_val_t) noexcept { Free(memory); }
void operator delete[](void* memory, std::align_val_t) noexcept { Free(memory); }
void operator delete(void* memory, std::size_t, std::align_val_t) noexcept { Free(memory); }
void operator delete[](void* memory, std::size_t, std::align_val_t) noexcept { Free(memory); }
void operator delete(void* memory, const std::nothrow_t&) noexcept { Free(memory); }
void operator delete[](void* memory, const std::nothrow_t&) noexcept { Free(memory); }
void operator delete(void* memory, std::align_val_t, const std::nothrow_t&) noexcept { Free(memory); }
void operator delete[](void* memory, std::align_val_t, const std::nothrow_t&) noexcept { Free(memory); }
// clang-format on
