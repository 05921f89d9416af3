/*
 * Finds the text for a message id by asking the registered libraries from newest to oldest until
 * one has it. The built-in equation texts are there from the start and so are asked last.
 */
#include <Hqx/Messages.h>

#include <Os/Immortal.h>

#include <vector>

namespace Hqx {
namespace {

/// The host's own texts: the variables of curve equations.
constexpr std::uint16_t kEquationLibraryId = 0x12;
constexpr char kEquationMessages[] = R"(
0x60120232 "t"
0x60120233 "x"
0x60120234 "a"
)";

struct Registration {
    // Weak, so a registration does not keep its library loaded; lookups skip an expired one and
    // the next registration removes it.
    std::weak_ptr<const Os::DataFile> library;
    std::uint16_t libraryId = 0;
    std::wstring name;
};

struct Registry {
    // This strong handle keeps the built-in library alive, and must precede the list that is
    // initialised from it.
    const Os::DataFileHandle equationTexts = Os::ParseDataFile(kEquationMessages);
    std::vector<Registration> newestFirst{{equationTexts, kEquationLibraryId, L"Equations"}};
};

} // namespace

void RegisterDataFileLibrary(const Os::DataFileHandle& library, std::uint16_t libraryId, const std::wstring& name) {
    std::vector<Registration>& registrations = Os::Immortal<Registry>().newestFirst;
    std::erase_if(registrations, [](const Registration& entry) { return entry.library.expired(); });
    registrations.insert(registrations.begin(), {library, libraryId, name});
}

std::wstring LoadHqxMessage(std::uint32_t id) {
    for (const Registration& entry : Os::Immortal<Registry>().newestFirst) {
        // Id 0x60120232 gives 0x12, the equation library.
        if (entry.libraryId != (id >> 16 & 0xFF))
            continue;
        if (const Os::DataFileHandle library = entry.library.lock()) {
            if (const auto found = library->messages.find(id); found != library->messages.end())
                return found->second;
        }
    }
    return {};
}

} // namespace Hqx
