#pragma once

#include <Ylm/Interface.h>
#include <Ylm/Ref.h>

class KZxNode;

constexpr HqxGUID HqxGuidForQixSimulation() {
    return HqxGUID("98CB0DEB-FAC8-477F-958F-739F048E6DA0");
}

/// Knows the simulation nodes of a database.
class VEXADIL_PLATFORM_API QixSimulation {
public:
    static constexpr HqxGUID InterfaceGuid() { return HqxGuidForQixSimulation(); }
    virtual ~QixSimulation() = default;

    /// The sub-fragment that hangs from such a node does not count towards its parent's state.
    virtual bool IsExcludedNode(const YlmRef<KZxNode>& node) = 0;
};
