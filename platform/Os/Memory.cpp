#include <Os/Memory.h>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace Os {

void PreferLargePages([[maybe_unused]] void* memory, [[maybe_unused]] std::size_t size) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    // Advice only: where it cannot be taken, the memory works as it is.
    (void)madvise(memory, size, MADV_HUGEPAGE);
#endif
}

} // namespace Os
