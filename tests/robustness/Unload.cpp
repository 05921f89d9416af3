// Loads a client of the library, lets it work and unloads both, twice over. Arguments: the client and the library.

#include <Ylm/MetaType.h>

#include <cstdio>
#include <dlfcn.h>

int main(int, char** argv) {
    const std::size_t platformClasses = YlmMetaType::Registered().size();
    for (int round = 0; round < 2; ++round) {
        void* client = dlopen(argv[1], RTLD_NOW);
        auto* use = reinterpret_cast<bool (*)()>(client ? dlsym(client, "UseTheLibrary") : nullptr);
        if (!use || !use() || dlclose(client) != 0) {
            std::puts("The client failed.");
            return 1;
        }
        if (dlopen(argv[2], RTLD_NOW | RTLD_NOLOAD) || YlmMetaType::Registered().size() != platformClasses) {
            std::puts("The library stayed.");
            return 1;
        }
    }
}
