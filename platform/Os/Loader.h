#pragma once

#include <Os/Export.h>

#include <cstdint>
#include <filesystem>

namespace Os {

/// Why a library's entry routine is called.
constexpr std::uint32_t kProcessDetach = 0;
constexpr std::uint32_t kProcessAttach = 1;

/// Answers 0 to refuse the attachment.
using EntryRoutine = int (*)(void* instance, std::uint32_t reason, void* reserved);

/// Keeps a library attached while it lives. Scopes nest: the first attaches and the last detaches.
/// No other thread is ever announced to a library.
class VEXADIL_PLATFORM_API LibraryScope {
public:
    /// A library that refuses is detached again at once.
    explicit LibraryScope(EntryRoutine entry);
    ~LibraryScope();
    LibraryScope(const LibraryScope&) = delete;
    LibraryScope& operator=(const LibraryScope&) = delete;

    bool IsAttached() const { return m_entry != nullptr; }

private:
    EntryRoutine m_entry = nullptr; ///< Null after a refusal.
};

/// The folder that holds the platform library itself.
VEXADIL_PLATFORM_API const std::filesystem::path& PlatformDirectory();

} // namespace Os
