/*
 * Counts the scopes that hold each entry routine, so that only the first attaches and the last
 * detaches, and finds the platform's own folder while the library loads. The counts are immortal,
 * which lets scopes in static objects end late.
 */
#include <Os/Loader.h>

#include <Os/Immortal.h>

#include <dlfcn.h>
#include <map>

namespace Os {
namespace {

struct Attachments {
    std::map<EntryRoutine, int> scopes;
};

struct Location {
    Location() {
        // Its address lies within this library, which is how dladdr tells which file to name.
        static const char anchor = 0;
        Dl_info info{};
        std::error_code ignored;
        if (dladdr(&anchor, &info) && info.dli_fname)
            directory = std::filesystem::weakly_canonical(info.dli_fname, ignored).parent_path();
    }
    std::filesystem::path directory;
};

// The loader may have been given a relative path, so look before the host can change its working directory.
[[maybe_unused]] const Location& locationAtLoad = Immortal<Location>();

} // namespace

LibraryScope::LibraryScope(EntryRoutine entry) {
    int& scopes = Immortal<Attachments>().scopes[entry];
    // A refusal leaves the count at 0, so the next scope asks the library again.
    if (scopes == 0 && !entry(nullptr, kProcessAttach, nullptr)) {
        entry(nullptr, kProcessDetach, nullptr);
        return;
    }
    ++scopes;
    m_entry = entry;
}

LibraryScope::~LibraryScope() {
    // A refused scope was never counted and must not lower the count.
    if (m_entry && --Immortal<Attachments>().scopes[m_entry] == 0)
        m_entry(nullptr, kProcessDetach, nullptr);
}

const std::filesystem::path& PlatformDirectory() {
    return Immortal<Location>().directory;
}

} // namespace Os
