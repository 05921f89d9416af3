/*
 * An abstract query, identified by its own GUID, that lets a caller holding a fragment ask whether
 * it is a flat pattern.
 */
#pragma once

#include <Ylm/Interface.h>
#include <Ylm/Ref.h>

class KZxFragment;

constexpr HqxGUID HqxGuidForQixFlatPattern() {
    return HqxGUID("E094A8FA-28AD-436C-86B0-77E4A8D1CFA1");
}

/// Knows the flat patterns of a database.
class VEXADIL_PLATFORM_API QixFlatPattern {
public:
    static constexpr HqxGUID InterfaceGuid() { return HqxGuidForQixFlatPattern(); }
    virtual ~QixFlatPattern() = default;

    virtual bool IsFlatPattern(const YlmRef<KZxFragment>& fragment) = 0;
};
