#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>

/// A wrong result stops the program: its figures would mean nothing.
inline void Require(bool isRight) {
    if (!isRight) {
        std::fputs("A benchmark gave a wrong result.\n", stderr);
        std::exit(1);
    }
}

/// Ends a case: a right result is reported in items per second.
inline void Finish(benchmark::State& state, bool isRight, std::int64_t itemsPerIteration = 1) {
    Require(isRight);
    state.SetItemsProcessed(state.iterations() * itemsPerIteration);
}
