#pragma once

#include <Ylm/Interface.h>
#include <Ylm/Ref.h>

class KZxFragment;
class KZxNode;
class KZxNodeSet;
class KZxStateCollector;

constexpr HqxGUID HqxGuidForQixFeatExtLibUtil() {
    return HqxGUID("E339F849-88D0-49D2-8A5F-96F97A824B99");
}

/// The host's library of extension features. Process-wide.
class VEXADIL_PLATFORM_API QixFeatExtLibUtil {
public:
    static constexpr HqxGUID InterfaceGuid() { return HqxGuidForQixFeatExtLibUtil(); }
    virtual ~QixFeatExtLibUtil() = default;

    /// The root's dependency maps are about to change.
    virtual void OnBeforeMapUpdate(const YlmRef<KZxFragment>& /*root*/) {}
    virtual void GetLibraryFeatureNodes(const YlmRef<KZxNode>& /*feature*/, KZxNodeSet& /*nodes*/) {}
    /// False when the library has no opinion. Only comatose overrules the collector.
    virtual bool GetCollectorInputHealth(const YlmRef<KZxStateCollector>& /*collector*/, std::uint32_t& /*health*/) {
        return false;
    }
};
