#pragma once

#include <Ylm/Interface.h>
#include <Ylm/Ref.h>

class KZxNode;

constexpr HqxGUID HqxGuidForQixFeatureUtils() {
    return HqxGUID("EB3B17E5-7725-41E1-ABFF-3C411AD6A892");
}

/// Answers questions about the features of a database.
class VEXADIL_PLATFORM_API QixFeatureUtils {
public:
    static constexpr HqxGUID InterfaceGuid() { return HqxGuidForQixFeatureUtils(); }
    virtual ~QixFeatureUtils() = default;

    /// The library feature to which the node belongs, or null.
    virtual YlmRef<KZxNode> GetLibraryFeature(const YlmRef<KZxNode>& /*node*/) { return {}; }
    /// Either keeps the node's correction of a transform from applying.
    virtual bool IsNodeExcludedFromAdjustment(const YlmRef<KZxNode>& /*node*/) { return false; }
    virtual bool IsNodeHeldFromAdjustment(const YlmRef<KZxNode>& /*node*/) { return false; }
};
