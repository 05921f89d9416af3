#pragma once

#include <Ylm/Interface.h>
#include <Ylm/Ref.h>

class KZxDesignUnit;

constexpr HqxGUID HqxGuidForQixDesignUnit() {
    return HqxGUID("496A3408-1703-4266-BE71-44119B9C5BD3");
}

/// Names the design unit of a database.
class VEXADIL_PLATFORM_API QixDesignUnit {
public:
    static constexpr HqxGUID InterfaceGuid() { return HqxGuidForQixDesignUnit(); }
    virtual ~QixDesignUnit() = default;

    virtual HqxGUID VirtualGuid() const = 0;
    /// The set in which this interface is registered, or null.
    virtual YlmInterfaceSet* InterfaceSet() = 0;
    virtual const YlmInterfaceSet* InterfaceSet() const = 0;

    /// False while the host has yet to finish loading the design unit's segment.
    virtual bool IsLoaded() const = 0;
    /// May be null.
    virtual YlmRef<KZxDesignUnit> DesignUnit() = 0;
    virtual YlmRef<KZxDesignUnit> DesignUnitIfLoaded() = 0;
    /// Differs from `DesignUnit` in the database of a part's further representation.
    virtual YlmRef<KZxDesignUnit> PrimaryDesignUnit() = 0;
    virtual void ResetDesignUnit(YlmRef<KZxDesignUnit> unit) = 0;
    virtual void ResetPrimaryDesignUnit(YlmRef<KZxDesignUnit> unit) = 0;
    /// The segment of `DesignUnit`, or null.
    virtual YlmSegment* PQSegment() const = 0;
    virtual YlmSegment* PQSegment() = 0;
};
