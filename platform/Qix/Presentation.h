#pragma once

#include <Ylm/Interface.h>
#include <Ylm/Ref.h>

class JWMxComponent;
class JWMxInstance;
class KZxFragment;

constexpr HqxGUID HqxGuidForQixPresentation() {
    return HqxGUID("903C0B37-A056-4B49-99BC-9B8CF3D768CC");
}

/// Describes a database that presents the component of another.
class VEXADIL_PLATFORM_API QixPresentation {
public:
    static constexpr HqxGUID InterfaceGuid() { return HqxGuidForQixPresentation(); }
    virtual ~QixPresentation() = default;

    /// The instance of what is presented, or null.
    virtual JWMxInstance* GetInstance(const YlmRef<KZxFragment>& fragment) = 0;
    /// The components whose notifications follow those of that instance. An entry may be null.
    virtual std::vector<JWMxComponent*> GetComponents(const YlmRef<KZxFragment>& fragment) = 0;
};
