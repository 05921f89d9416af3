#pragma once

#include <cstddef>

namespace Os {

/// The size and alignment of a large page, where the system has them.
inline constexpr std::size_t kLargePage = std::size_t{2} << 20;

/// Asks the system to back the memory with large pages, which spares the address translations that a pass over
/// scattered memory would otherwise miss at nearly every step. Only whole large pages inside the range take them; a
/// system without them ignores the request.
void PreferLargePages(void* memory, std::size_t size);

} // namespace Os
