#pragma once

#include <Ylm/Interface.h>
#include <Ylm/Ref.h>

class KZxObject;
class MvxObjectNameKey;

constexpr HqxGUID HqxGuidForQixObjectNameKey() {
    return HqxGUID("0C8D810E-18F2-4F67-83EE-63320F91511A");
}

/// Builds the name keys of a database's objects that cannot name themselves.
class VEXADIL_PLATFORM_API QixObjectNameKey {
public:
    static constexpr HqxGUID InterfaceGuid() { return HqxGuidForQixObjectNameKey(); }
    virtual ~QixObjectNameKey() = default;

    virtual bool BuildKey(const YlmRef<KZxObject>& object, MvxObjectNameKey& key) = 0;
};
