/*
 * Remembers the last error result built in one shared slot, and formats errors as exceptions,
 * which leave that slot alone.
 */
#include <Hqx/Result.h>

#include <Hqx/Messages.h>
#include <Os/Immortal.h>

#include <cstdio>

namespace {

struct Current {
    HqxResult result;
};

} // namespace

HqxResult::HqxResult(const HqxError& error) : m_error(error) {
    // Success and information codes do not displace an earlier error.
    if (IsError())
        Os::Immortal<Current>().result = *this;
}

HqxResult::HqxResult(const HqxErrorN& error)
    : m_error(error), m_arguments(std::make_shared<const std::vector<std::wstring>>(error.arguments)) {
    // The recorded copy shares the argument list through its pointer.
    if (IsError())
        Os::Immortal<Current>().result = *this;
}

HqxResult HqxResult::GetCurrentResult() {
    return Os::Immortal<Current>().result;
}

std::wstring HqxResult::GetStringFromId(std::uint32_t id) {
    return Hqx::LoadHqxMessage(id);
}

void HqxException::Throw(const HqxError& error, const std::string& detail) {
    char code[16];
    std::snprintf(code, sizeof code, "0x%08X", error.code);
    const std::string origin = std::string("error ") + code + ", " + error.file + " line " + std::to_string(error.line);
    throw HqxException(error, detail.empty() ? origin : detail + " (" + origin + ")");
}
