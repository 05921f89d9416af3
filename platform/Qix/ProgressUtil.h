/*
 * An abstract interface, identified by its own GUID, through which a caller switches whether the
 * displayed operation counts as interruptible.
 */
#pragma once

#include <Ylm/Interface.h>

constexpr HqxGUID HqxGuidForQixProgressUtil() {
    return HqxGUID("54E8AF96-4EBB-4A88-9B63-C8C2423441A6");
}

/// The host's progress display. Process-wide.
class VEXADIL_PLATFORM_API QixProgressUtil {
public:
    static constexpr HqxGUID InterfaceGuid() { return HqxGuidForQixProgressUtil(); }
    virtual ~QixProgressUtil() = default;

    virtual void SetInterruptible(bool isInterruptible) = 0;
};
