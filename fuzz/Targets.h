#pragma once

// Each target takes any bytes. It aborts on a broken promise and leaves the rest to the sanitizers.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>

using FuzzInput = std::span<const std::uint8_t>;

/// UTF-8 as an equation in both grammars, as a unit and as a single number.
void FuzzText(FuzzInput input);
/// A stored segment, whose checksum is made to fit.
void FuzzDocument(FuzzInput input);
/// A sequence of host calls on a fragment.
void FuzzCalls(FuzzInput input);

inline void Require(bool holds, const char* promise) {
    if (holds)
        return;
    std::fprintf(stderr, "Broken: %s\n", promise);
    std::abort();
}
