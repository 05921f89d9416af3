#include <vexadil/Library.h>

#include <Hqx/Messages.h>
#include <Hqx/Util.h>
#include <Os/Debugger.h>

namespace {

constexpr HqxGUID kLibraryGuid("3A3AA11D-4F01-11D1-BD01-080009DC6306");

struct ResourceLibrary {
    const wchar_t* name = nullptr;
    std::uint16_t id = 0;
    Os::DataFileHandle handle;

    bool Load() {
        handle = Os::LoadDataFile(HqxUtil::GetLPResourceDLLPath(std::wstring(name) + L".dll"));
        if (handle)
            Hqx::RegisterDataFileLibrary(handle, id, name);
        else
            Os::OutputDebugStringW(std::wstring(name) + L" not loaded");
        return handle != nullptr;
    }
};

constinit ResourceLibrary generalTexts{L"VexadilRes", 19, {}};
constinit ResourceLibrary unitTexts{L"VexadilUnitRes", 53, {}};

void UnloadTexts() {
    unitTexts.handle.reset();
    generalTexts.handle.reset();
}

} // namespace

const HqxGUID* GetLibraryGuid() {
    return &kLibraryGuid;
}

int DllMain(void*, std::uint32_t reason, void*) {
    if (reason == Os::kProcessAttach) {
        Os::OutputDebugStringW(L"Vexadil.DLL Initializing!\n");
        // No loader detaches a library whose attach threw, so it leaves nothing loaded.
        try {
            return generalTexts.Load() && unitTexts.Load();
        } catch (...) {
            UnloadTexts();
            throw;
        }
    }
    if (reason == Os::kProcessDetach) {
        Os::OutputDebugStringW(L"Vexadil.DLL Terminating!\n");
        UnloadTexts();
    }
    return 1;
}
