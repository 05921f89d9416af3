#pragma once

#include <Ylm/Interface.h>
#include <Ylm/Ref.h>

class KZxFragment;

constexpr HqxGUID HqxGuidForQixPresentationComputeUtil() {
    return HqxGUID("3C7D7202-A7BF-4B43-AA93-7284F09C0135");
}

/// Follows the computes of presentations. Process-wide.
class VEXADIL_PLATFORM_API QixPresentationComputeUtil {
public:
    static constexpr HqxGUID InterfaceGuid() { return HqxGuidForQixPresentationComputeUtil(); }
    virtual ~QixPresentationComputeUtil() = default;

    /// The root's dependency maps are about to change.
    virtual void OnBeforeMapUpdate(const YlmRef<KZxFragment>& root) = 0;
};
