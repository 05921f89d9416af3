#pragma once

#include <Ylm/Interface.h>

constexpr HqxGUID HqxGuidForQixDrawingOptions() {
    return HqxGUID("949F7CBE-B00E-4578-9C99-D46C73923235");
}

/// The settings of a database that holds a drawing.
class VEXADIL_PLATFORM_API QixDrawingOptions {
public:
    static constexpr HqxGUID InterfaceGuid() { return HqxGuidForQixDrawingOptions(); }
    virtual ~QixDrawingOptions() = default;

    virtual bool DisablesComputeInterrupt() = 0;
};
