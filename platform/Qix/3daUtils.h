#pragma once

#include <Ylm/Interface.h>
#include <Ylm/Ref.h>

class KZxFragment;

constexpr HqxGUID HqxGuidForQix3daUtils() {
    return HqxGUID("5525C3F4-8187-4C04-A3C9-985521500FD8");
}

/// Looks after the annotation fragments of a database.
class VEXADIL_PLATFORM_API Qix3daUtils {
public:
    static constexpr HqxGUID InterfaceGuid() { return HqxGuidForQix3daUtils(); }
    virtual ~Qix3daUtils() = default;

    /// Such a fragment is sorted anew for every compute, and does not count towards its parent's state.
    virtual bool IsExcludedFragment(const YlmRef<KZxFragment>& fragment) = 0;
};
