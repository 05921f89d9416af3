/*
 * Pairs a call that begins a registration with one that takes a single object; both are pure
 * virtual and report their outcome as an `HqxResult` for the caller to check.
 */
#pragma once

#include <Ylm/Interface.h>
#include <Ylm/Ref.h>

constexpr HqxGUID HqxGuidForQixTranscriptRegistrationUtil() {
    return HqxGUID("57722760-41A0-4019-BC84-1007EB3F274F");
}

/// Makes objects known to the host's transcript. Process-wide.
class VEXADIL_PLATFORM_API QixTranscriptRegistrationUtil {
public:
    static constexpr HqxGUID InterfaceGuid() { return HqxGuidForQixTranscriptRegistrationUtil(); }
    virtual ~QixTranscriptRegistrationUtil() = default;

    virtual HqxResult BeginRegistration() = 0;
    virtual HqxResult RegisterObject(const YlmRef<YlmIDed>& object) = 0;
};
