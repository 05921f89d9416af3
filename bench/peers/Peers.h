#pragma once

// What the peer programs share: a clock, the heap in use, a check and the medians that they print. Each prints one
// line per case, "<case> N=<size> <figure>=<value> ...", which ratios.py reads.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <malloc.h>
#include <map>
#include <memory>
#include <string>
#include <vector>

inline double Now() {
    return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

/// Nanoseconds. The barrier keeps the compiler from moving the work past the second reading of the clock.
template <class Work>
double Timed(Work&& work) {
    const double start = Now();
    work();
    asm volatile("" ::: "memory");
    return Now() - start;
}

/// Bytes, counted as the project's benchmark counts them.
inline double HeapInUse() {
    const struct mallinfo2 heap = mallinfo2();
    return static_cast<double>(heap.uordblks + heap.hblkhd);
}

/// A wrong result stops the program: its figures would mean nothing.
inline void Check(bool isRight, const char* what) {
    if (!isRight) {
        std::printf("FAILED %s\n", what);
        std::exit(1);
    }
}

/// The samples of each figure, of which the median is printed.
struct Figures {
    void Add(const char* figure, double sample) { samples[figure].push_back(sample); }

    /// Each median divided by `per`, the nodes or calls that a sample covers.
    void Print(const char* name, long size, double per) {
        std::printf("%s N=%ld", name, size);
        for (auto& [figure, values] : samples) {
            std::sort(values.begin(), values.end());
            std::printf(" %s=%.2f", figure.c_str(), values[values.size() / 2] / per);
        }
        std::puts("");
        std::fflush(stdout);
    }

    std::map<std::string, std::vector<double>> samples;
};

/// One constraint's work, behind a virtual call as a host's would be.
struct Step {
    virtual ~Step() = default;
    virtual void Run() = 0;
};

/// Defined in a source of its own, so that the compiler cannot see through the call.
std::unique_ptr<Step> MakeStep(const double* input, double* output);
