#pragma once

#include <Ylm/Interface.h>

class KZxComputeContext;
class KZxNodeSet;

constexpr HqxGUID HqxGuidForQixDeleteUtil() {
    return HqxGUID("DE885514-C874-41FD-8469-19C3D21207A0");
}

/// Deletes the nodes of a database that a compute has given up.
class VEXADIL_PLATFORM_API QixDeleteUtil {
public:
    static constexpr HqxGUID InterfaceGuid() { return HqxGuidForQixDeleteUtil(); }
    virtual ~QixDeleteUtil() = default;

    virtual void DeleteNodes(const KZxNodeSet& nodes) = 0;
    /// The other way to do it. `affected` is for the utility to fill, and the context may be null.
    virtual void DeleteNodesFirstStage(const KZxNodeSet& nodes, bool option, KZxNodeSet& affected,
                                       KZxComputeContext* context) = 0;
    virtual void DeleteNodesSecondStage(const KZxNodeSet& nodes, bool option, KZxNodeSet& affected,
                                        KZxComputeContext* context) = 0;
};
