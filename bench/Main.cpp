/*
 * Runs the chosen benchmarks with the library attached, and releases their shared model before the
 * library goes.
 */
#include "Model.h"

#include <vexadil/Library.h>

#include <benchmark/benchmark.h>

int main(int argc, char** argv) {
    const Os::LibraryScope vexadil(DllMain);
    benchmark::Initialize(&argc, argv);
    if (!vexadil.IsAttached() || benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    ReleaseSharedModels();
    benchmark::Shutdown();
}
