#pragma once

#include <Os/Export.h>
#include <Os/Locale.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <string>

/// While it lives, the C library formats and scans numbers with English conventions.
using HqxLocaleEnglishSwitch = Os::NeutralLocaleScope;

class VEXADIL_PLATFORM_API HqxVersionInfo {
public:
    /// The version of the running host.
    static HqxVersionInfo& Software();

    std::uint32_t MajorRelease() const { return m_majorRelease; }
    void SetMajorRelease(std::uint32_t release) { m_majorRelease = release; }

private:
    std::uint32_t m_majorRelease = 1;
};

namespace Hqx {

using AlertSink = std::function<void(const std::wstring&)>;

/// Returns the sink that it replaces. Without a sink, alerts go to the standard error stream.
VEXADIL_PLATFORM_API AlertSink SetAlertSink(AlertSink sink);

/// Reports a programming error that can be survived, and returns without waiting.
VEXADIL_PLATFORM_API void BugAlertBox(const std::wstring& text);

} // namespace Hqx

namespace HqxUtil {

/// Where the resource library of that name is loaded from.
VEXADIL_PLATFORM_API std::wstring GetLPResourceDLLPath(const std::wstring& fileName);
/// Empty restores the default: the folder "vexadil" beside the platform library.
VEXADIL_PLATFORM_API void SetResourceDirectory(const std::wstring& directory);

VEXADIL_PLATFORM_API bool IsEnvVarDefined(const char* name);

/// Whether the host's programming interface is executing a call, and which representation it addresses (0: none).
VEXADIL_PLATFORM_API bool GetInAPICall();
VEXADIL_PLATFORM_API std::uint32_t GetAPICallRepresentationId();
VEXADIL_PLATFORM_API void SetInAPICall(bool inCall, std::uint32_t representationId = 0);

inline bool FUZZ_EQ(double a, double b, double tolerance) {
    return std::fabs(a - b) <= tolerance;
}

} // namespace HqxUtil
