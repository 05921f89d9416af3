#pragma once

#include <vexadil/Export.h>

#include <Hqx/Guid.h>
#include <Os/Loader.h>

/// The library's entry routine. Attaching loads the two message tables, and answers 0 when one is missing or malformed.
/// A host keeps the library attached for as long as it uses it:
///
///     const Os::LibraryScope vexadil(DllMain);
///     if (!vexadil.IsAttached())
///         return 1;
extern "C" VEXADIL_API int DllMain(void* instance, std::uint32_t reason, void* reserved);

/// The GUID that all of the library's meta types carry.
VEXADIL_API const HqxGUID* GetLibraryGuid();
