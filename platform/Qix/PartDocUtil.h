#pragma once

#include <Ylm/Interface.h>
#include <Ylm/Ref.h>

class KZxDesignUnit;
class YlmDatabase;

constexpr HqxGUID HqxGuidForQixPartDocUtil() {
    return HqxGUID("7C1E52B6-3D84-4A0F-9B27-E5A60C48D913");
}

/// Knows the representations of part documents. It belongs in the static interface set.
class VEXADIL_PLATFORM_API QixPartDocUtil {
public:
    static constexpr HqxGUID InterfaceGuid() { return HqxGuidForQixPartDocUtil(); }
    virtual ~QixPartDocUtil() = default;

    /// True for a part whose primary design unit answers whichever representation is addressed.
    virtual bool IgnoresRepresentations(YlmDatabase* part) = 0;
    /// Null when the part has no such representation.
    virtual YlmRef<KZxDesignUnit> GetDesignUnit(YlmDatabase* part, std::uint32_t representationId) = 0;
};
