#pragma once

// A parameter's default value rides in its auxiliary data.

#include <Ylm/AuxData.h>
#include <Ylm/Object.h>

constexpr char kDefaultValueKey[] = "329E4F5D-60C0-4B45-9D18-F159F4CA5D93";

inline void StoreDefault(YlmVMeta& parameter, YlmAuxData::Value value) {
    parameter.GetOrCreateAuxData().SetValue(kDefaultValueKey, std::move(value), YlmAuxData::c_UndefinedBuildVer);
}

/// False when no default has been stored.
template <class T>
bool EqualsDefault(const YlmVMeta& parameter, const T& value) {
    T stored{};
    return parameter.GetAuxData() && parameter.GetAuxData()->GetValue(kDefaultValueKey, stored) && stored == value;
}
