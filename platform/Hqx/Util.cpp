#include <Hqx/Util.h>

#include <Hqx/String.h>
#include <Os/Immortal.h>
#include <Os/Loader.h>

#include <cstdio>
#include <cstdlib>
#include <utility>

namespace {

struct Settings {
    Hqx::AlertSink alertSink;
    std::wstring resourceDirectory;
    bool inApiCall = false;
    std::uint32_t representationId = 0;
};

Settings& TheSettings() {
    return Os::Immortal<Settings>();
}

} // namespace

HqxVersionInfo& HqxVersionInfo::Software() {
    return Os::Immortal<HqxVersionInfo>();
}

namespace Hqx {

AlertSink SetAlertSink(AlertSink sink) {
    return std::exchange(TheSettings().alertSink, std::move(sink));
}

void BugAlertBox(const std::wstring& text) {
    if (const AlertSink& sink = TheSettings().alertSink)
        sink(text);
    else
        std::fprintf(stderr, "%s\n", MakeNarrowString(text).c_str());
}

} // namespace Hqx

namespace HqxUtil {

std::wstring GetLPResourceDLLPath(const std::wstring& fileName) {
    std::wstring directory = TheSettings().resourceDirectory;
    if (directory.empty())
        directory = Hqx::MakeWideString((Os::PlatformDirectory() / "vexadil").string());
    return directory + L'/' + fileName;
}

void SetResourceDirectory(const std::wstring& directory) {
    TheSettings().resourceDirectory = directory;
}

bool IsEnvVarDefined(const char* name) {
    return std::getenv(name) != nullptr;
}

bool GetInAPICall() {
    return TheSettings().inApiCall;
}

std::uint32_t GetAPICallRepresentationId() {
    return TheSettings().representationId;
}

void SetInAPICall(bool inCall, std::uint32_t representationId) {
    TheSettings().inApiCall = inCall;
    TheSettings().representationId = representationId;
}

} // namespace HqxUtil
