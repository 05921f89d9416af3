#pragma once

#include <Hqx/Guid.h>

#include <cstdint>

constexpr HqxGUID HqxGuidForQixMigration() {
    return HqxGUID("B41E7A95-3C0D-4E62-8A17-95F2C6D04B38");
}

/// Hears what loading an old document into a database has done to it.
class VEXADIL_PLATFORM_API QixMigration {
public:
    static constexpr HqxGUID InterfaceGuid() { return HqxGuidForQixMigration(); }
    virtual ~QixMigration() = default;

    /// Stored numbers or their units were corrected, so the model wants computing.
    static constexpr std::int32_t kValuesChanged = 2;

    virtual void OnMigrated(std::int32_t change) = 0;
};
