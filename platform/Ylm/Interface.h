#pragma once

#include <Hqx/Guid.h>

#include <vector>

class YlmInterface;

/// The host interfaces of one database, or of the process. An interface class names itself with a static
/// `InterfaceGuid()`.
class VEXADIL_PLATFORM_API YlmInterfaceSet {
public:
    YlmInterfaceSet() = default;
    YlmInterfaceSet(const YlmInterfaceSet&) = delete;
    YlmInterfaceSet& operator=(const YlmInterfaceSet&) = delete;
    ~YlmInterfaceSet();

    /// The implementation registered last under the GUID, or null.
    void* Find(const HqxGUID& guid) const;

private:
    friend class YlmInterface;

    std::vector<YlmInterface*> m_members;
};

/// Keeps an implementation in an interface set. Either may be destroyed first.
class VEXADIL_PLATFORM_API YlmInterface {
public:
    /// `implementation` must point to the interface class itself. A null set registers nothing.
    YlmInterface(YlmInterfaceSet* set, const HqxGUID& guid, void* implementation);
    YlmInterface(const YlmInterface&) = delete;
    YlmInterface& operator=(const YlmInterface&) = delete;
    virtual ~YlmInterface();

    virtual HqxGUID VirtualGuid() const { return m_guid; }
    /// Null once the set is gone.
    YlmInterfaceSet* DatabaseInterfaces() const { return m_set; }

private:
    friend class YlmInterfaceSet;

    YlmInterfaceSet* m_set = nullptr;
    HqxGUID m_guid;
    void* m_implementation = nullptr;
};

/// The base of a host's implementation of interface `Q`, registered while it lives.
template <class Q>
class YlmImplements : public Q, public YlmInterface {
public:
    explicit YlmImplements(YlmInterfaceSet* set) : YlmInterface(set, Q::InterfaceGuid(), static_cast<Q*>(this)) {}
};

namespace Ylm {

/// The interfaces that belong to no database.
VEXADIL_PLATFORM_API YlmInterfaceSet* StaticInterfaceSet();

/// Null when there is no set or the host has registered no `Q` in it.
template <class Q>
Q* FindInterface(const YlmInterfaceSet* set) {
    return set ? static_cast<Q*>(set->Find(Q::InterfaceGuid())) : nullptr;
}

} // namespace Ylm
