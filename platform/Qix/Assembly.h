#pragma once

#include <Ylm/Interface.h>
#include <Ylm/Ref.h>

class KZxFragment;

constexpr HqxGUID HqxGuidForQixAssembly() {
    return HqxGUID("2F5FC7AD-B917-444D-AA21-AB3A9E750D95");
}

/// Describes a database that holds an assembly.
class VEXADIL_PLATFORM_API QixAssembly {
public:
    static constexpr HqxGUID InterfaceGuid() { return HqxGuidForQixAssembly(); }
    virtual ~QixAssembly() = default;

    /// It does not count towards its parent's state. May be null.
    virtual YlmRef<KZxFragment> GetExcludedSubfragment() = 0;
    /// Of the active positional state of the component; nil for none.
    virtual HqxGUID GetStateGuid() = 0;
};
