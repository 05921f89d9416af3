/*
 * Attaches the library for one call, runs an equation and a call sequence through it, and returns
 * whether it attached.
 */
#include <Targets.h>

#include <vexadil/Library.h>

extern "C" VEXADIL_API bool UseTheLibrary() {
    const Os::LibraryScope vexadil(DllMain);
    const std::uint8_t equation[] = {'2', '*', 's', 'i', 'n', '(', '3', ')', '+', '1', 'f', 't'};
    const std::uint8_t addComputeAndReload[] = {0, 0, 7, 0, 3, 9, 0};
    FuzzText(equation);
    FuzzCalls(addComputeAndReload);
    return vexadil.IsAttached();
}
