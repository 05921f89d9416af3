/*
 * Hands each fuzzer input to FUZZ_TARGET, with the library attached once and alerts discarded.
 */
#include "Targets.h"

#include <vexadil/Library.h>

#include <Hqx/Util.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const Os::LibraryScope vexadil(DllMain);
    Hqx::SetAlertSink([](const std::wstring&) {});
    FUZZ_TARGET({data, size});
    return 0;
}
