#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>

/// Ends a case: a wrong result stops the program, a right one is reported in items per second.
inline void Finish(benchmark::State& state, bool isRight, std::int64_t itemsPerIteration = 1) {
    if (!isRight) {
        std::fputs("A benchmark gave a wrong result.\n", stderr);
        std::exit(1);
    }
    state.SetItemsProcessed(state.iterations() * itemsPerIteration);
}
