#pragma once

#include <Ylm/Interface.h>
#include <Ylm/Ref.h>

class KZxNode;

constexpr HqxGUID HqxGuidForQixClientFeature() {
    return HqxGUID("97F6470D-A5B7-48E5-AA22-937276BEAF36");
}

/// Knows the features that the host's clients have added to a database.
class VEXADIL_PLATFORM_API QixClientFeature {
public:
    static constexpr HqxGUID InterfaceGuid() { return HqxGuidForQixClientFeature(); }
    virtual ~QixClientFeature() = default;

    virtual bool IsClientFeature(const YlmRef<KZxNode>& node) = 0;
    /// A compute leaves the suppression of such a node as it is, as it does that of a client feature.
    virtual bool SkipSuppressionUpdate(const YlmRef<KZxNode>& node) = 0;
    /// The node that computes along with a client feature, or null.
    virtual YlmRef<KZxNode> GetStopNodeDependency(const YlmRef<KZxNode>& node) = 0;
};
