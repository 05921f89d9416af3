#pragma once

#include <Ylm/Interface.h>
#include <Ylm/Ref.h>

class KZxFragment;
class KZxInstance;

constexpr HqxGUID HqxGuidForQixGetPrivateFragment() {
    return HqxGUID("58C73797-B185-493D-AC68-4D50AFE28A46");
}

/// Shows a debugging browser the fragments that instances keep to themselves.
class VEXADIL_PLATFORM_API QixGetPrivateFragment {
public:
    static constexpr HqxGUID InterfaceGuid() { return HqxGuidForQixGetPrivateFragment(); }
    virtual ~QixGetPrivateFragment() = default;

    /// Null when the instance has none.
    virtual YlmRef<KZxFragment> GetPrivateFragment(const YlmRef<KZxInstance>& instance) = 0;
};
