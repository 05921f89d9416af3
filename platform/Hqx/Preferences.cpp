/*
 * Holds one-byte preferences in a shared in-memory map, ordered by key path and value name. A key
 * is only a string, so opening one stores nothing.
 */
#include <Hqx/Preferences.h>

#include <Os/Immortal.h>

#include <map>

namespace {

struct Store {
    std::map<std::pair<HqxPrefKey, std::wstring>, std::uint8_t> values;
};

} // namespace

HqxPrefKey HqxUtil::GetSystemKey() {
    return L"CurrentUser/System";
}

std::wstring HqxUtil::GetSystemPreferencesKeyString() {
    return L"Preferences";
}

HqxPrefKey HqxPref_Reg::OpenKey(const HqxPrefKey& parent, const std::wstring& name) {
    // "CurrentUser/System" and "Preferences" give "CurrentUser/System/Preferences"; reads and
    // writes must use the same spelling to meet.
    return parent + L'/' + name;
}

bool HqxPref_Reg::Read(const HqxPrefKey& key, const std::wstring& name, std::uint8_t& value) {
    const auto& values = Os::Immortal<Store>().values;
    const auto found = values.find({key, name});
    if (found == values.end())
        return false;
    value = found->second;
    return true;
}

void HqxPref_Reg::Write(const HqxPrefKey& key, const std::wstring& name, std::uint8_t value) {
    Os::Immortal<Store>().values[{key, name}] = value;
}
