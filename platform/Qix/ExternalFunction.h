#pragma once

#include <Hqx/Guid.h>

#include <cstdint>
#include <string>
#include <vector>

/// A module's dotted name, taken apart.
using QixModulePath = std::vector<std::wstring>;

/// A module of the host whose functions equations may call. Its checks answer 0 for success.
class VEXADIL_PLATFORM_API QixExternalModule {
public:
    /// The form in which `GetFunctionSource` is asked for a text that `DefineFunction` can take.
    static constexpr std::int32_t kWholeSource = 1;

    /// Called each time that the module has been looked up, before anything else.
    virtual void Open(const QixModulePath& path) = 0;
    virtual std::int32_t HasFunction(const std::wstring& name) = 0;
    virtual std::int32_t GetArgumentCount(const std::wstring& name, std::uint32_t& count) = 0;
    virtual void GetFunctionSource(const std::wstring& name, std::int32_t form, std::wstring& source) = 0;
    virtual void DefineFunction(const std::wstring& name, const std::wstring& source) = 0;
    /// Fails with a negative answer. Equations pass no texts and the index -1, and ignore the message.
    virtual std::int32_t Invoke(const std::wstring& name, const std::vector<double>& numbers,
                                const std::vector<std::wstring>& texts, std::int32_t index, double* result,
                                std::wstring& message) = 0;

protected:
    ~QixExternalModule() = default;
};

/// Finds the host's modules, which stay the host's.
class VEXADIL_PLATFORM_API QixExternalModuleFinder {
public:
    /// 0 when the path is acceptable.
    virtual std::int32_t CheckModule(const QixModulePath& path) = 0;
    /// Null when there is none.
    virtual QixExternalModule* LookupModule(const QixModulePath& path) = 0;

protected:
    ~QixExternalModuleFinder() = default;
};

constexpr HqxGUID HqxGuidForQixExternalFunctionMgr() {
    return HqxGUID("6C1D52E0-8B37-4A9E-9F41-2D7A0C53E816");
}

constexpr HqxGUID HqxGuidForQixStaticExternalFunctionMgr() {
    return HqxGUID("6C1D52E1-8B37-4A9E-9F41-2D7A0C53E816");
}

/// The modules of one database.
class VEXADIL_PLATFORM_API QixExternalFunctionMgr : public QixExternalModuleFinder {
public:
    static constexpr HqxGUID InterfaceGuid() { return HqxGuidForQixExternalFunctionMgr(); }
};

/// The modules that serve the template segment. It is registered in the static interface set.
class VEXADIL_PLATFORM_API QixStaticExternalFunctionMgr : public QixExternalModuleFinder {
public:
    static constexpr HqxGUID InterfaceGuid() { return HqxGuidForQixStaticExternalFunctionMgr(); }
};
