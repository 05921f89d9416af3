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

    virtual YlmRef<KZxDesignUnit> DesignUnit() = 0;
    /// Differs from `DesignUnit` in the database of a part's further representation.
    virtual YlmRef<KZxDesignUnit> PrimaryDesignUnit() = 0;
};
