/*
 * Declares an abstract interface, identified by its GUID, to a database's browser labels: it
 * reports whether it is enabled, is initialised with a fragment, and is told of labels one by one
 * as text.
 */
#pragma once

#include <Ylm/Interface.h>
#include <Ylm/Ref.h>

class KZxFragment;

constexpr HqxGUID HqxGuidForQixBrowserCache() {
    return HqxGUID("3C1A52D7-823D-4423-B347-E8ECB5835AB8");
}

/// The browser labels in use in a database.
class VEXADIL_PLATFORM_API QixBrowserCache {
public:
    static constexpr HqxGUID InterfaceGuid() { return HqxGuidForQixBrowserCache(); }
    virtual ~QixBrowserCache() = default;

    virtual bool IsEnabled() const = 0;
    virtual void Initialize(YlmRef<KZxFragment> fragment) = 0;
    virtual bool IsInitialized() const = 0;
    virtual void AddLabel(const std::wstring& label) = 0;
    virtual void RemoveLabel(const std::wstring& label) = 0;
};
