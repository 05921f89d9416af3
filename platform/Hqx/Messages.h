#pragma once

#include <Os/DataFile.h>

#include <cstdint>
#include <string>

/// A message id held for later loading.
struct HqxStringResource {
    constexpr explicit HqxStringResource(std::uint32_t id) : id(id) {}

    std::uint32_t id;
};

namespace Hqx {

/// Serves the messages whose id has `libraryId` as its second byte, for as long as the library stays loaded.
/// A library registered later is asked first, so a host can replace single messages.
VEXADIL_PLATFORM_API void RegisterDataFileLibrary(const Os::DataFileHandle& library, std::uint16_t libraryId,
                                                  const std::wstring& name);

/// Empty when no registered library holds the message.
VEXADIL_PLATFORM_API std::wstring LoadHqxMessage(std::uint32_t id);

} // namespace Hqx
