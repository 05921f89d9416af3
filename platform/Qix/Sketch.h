#pragma once

#include <Ylm/Interface.h>
#include <Ylm/Ref.h>

class KZxNode;

constexpr HqxGUID HqxGuidForQixSketch() {
    return HqxGUID("8E7648B8-F64A-40C2-8226-5C70EF540F6E");
}

/// Answers questions about the sketches of a database.
class VEXADIL_PLATFORM_API QixSketch {
public:
    static constexpr HqxGUID InterfaceGuid() { return HqxGuidForQixSketch(); }
    virtual ~QixSketch() = default;

    /// Whether a shared node stays on its browser parent's side of the stop node.
    virtual bool IsCollectedWithParent(const YlmRef<KZxNode>& node) = 0;
};
