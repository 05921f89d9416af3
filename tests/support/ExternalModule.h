/*
 * Acts as host and module at once, since `LookupModule` hands back the object itself. The
 * definitions live in `sources`, which the calls that find, read and define a function share.
 * `Invoke` ignores the function's name and needs at least two numbers, because `at` throws on a
 * shorter list.
 */
#pragma once

#include <Qix/ExternalFunction.h>
#include <Ylm/Interface.h>

#include <map>

/// A host with one module, "Tools.Math". Each of its functions multiplies two numbers and refuses a negative product.
template <class Manager>
class OneModuleHost : public YlmImplements<Manager>, public QixExternalModule {
public:
    using YlmImplements<Manager>::YlmImplements;

    // 0 means that the path matches; `HasFunction` likewise returns 0 for a name it knows.
    std::int32_t CheckModule(const QixModulePath& path) override { return path != QixModulePath{L"Tools", L"Math"}; }
    QixExternalModule* LookupModule(const QixModulePath&) override { return this; }

    void Open(const QixModulePath&) override {}
    std::int32_t HasFunction(const std::wstring& name) override { return !sources.contains(name); }
    std::int32_t GetArgumentCount(const std::wstring&, std::uint32_t& count) override {
        count = 2;
        return 0;
    }
    void GetFunctionSource(const std::wstring& name, std::int32_t, std::wstring& source) override {
        source = sources[name];
    }
    void DefineFunction(const std::wstring& name, const std::wstring& source) override { sources[name] = source; }
    std::int32_t Invoke(const std::wstring&, const std::vector<double>& numbers, const std::vector<std::wstring>&,
                        std::int32_t, double* result, std::wstring&) override {
        *result = numbers.at(0) * numbers.at(1);
        // 3 and -2 store -6 and return -1, while a product of zero still returns 1.
        return *result < 0.0 ? -1 : 1;
    }

    std::map<std::wstring, std::wstring> sources;
};
