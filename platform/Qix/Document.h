/*
 * Declares an abstract interface, found under its own GUID, whose implementation tells callers
 * whether a database holds a part, an assembly, a drawing or a presentation.
 */
#pragma once

#include <Ylm/Interface.h>
#include <Ylm/Ref.h>

constexpr HqxGUID HqxGuidForQixDocument() {
    return HqxGUID("23175F40-9A8F-4F89-848E-261148D2E09C");
}

/// Describes the document that a database holds.
class VEXADIL_PLATFORM_API QixDocument {
public:
    static constexpr HqxGUID InterfaceGuid() { return HqxGuidForQixDocument(); }
    virtual ~QixDocument() = default;

    enum Kind : std::int32_t { kPart = 1, kAssembly = 2, kDrawing = 3, kPresentation = 4 };

    virtual Kind GetKind() const = 0;
};
