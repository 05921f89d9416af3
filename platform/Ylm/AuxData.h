#pragma once

#include <Os/Export.h>

#include <cstdint>
#include <map>
#include <string>
#include <variant>

class YlmStream;

/// Typed values that ride on an object under narrow keys. They are saved and cloned with it, whatever its revision.
class VEXADIL_PLATFORM_API YlmAuxData {
public:
    /// The order of the types is part of the stream format.
    using Value =
        std::variant<std::uint8_t, std::uint16_t, std::int16_t, std::int32_t, std::uint32_t, double, std::wstring>;

    static constexpr std::uint16_t c_UndefinedBuildVer = 0;
    /// The version that this software writes.
    static constexpr std::uint16_t c_CurrentBuildVer = 22;

    /// Replaces an earlier entry. `version` is that of the software which knows what the value means.
    void SetValue(const std::string& key, Value value, std::uint16_t version) {
        m_entries[key] = {std::move(value), version};
    }

    /// False, with `value` untouched, unless the key holds a `T`.
    template <class T>
    bool GetValue(const std::string& key, T& value) const {
        const auto found = m_entries.find(key);
        const T* stored = found == m_entries.end() ? nullptr : std::get_if<T>(&found->second.value);
        if (stored)
            value = *stored;
        return stored != nullptr;
    }

    /// Whether an entry has a version above the current one.
    bool HasNewerData() const;

    void Save(YlmStream& stream) const;
    void Load(YlmStream& stream);

private:
    struct Entry {
        Value value;
        std::uint16_t version = c_UndefinedBuildVer;
    };

    std::map<std::string, Entry> m_entries;
};

/// For `Save` and `Load` routines: the auxiliary data of the object in hand. It is read before the object's fields and
/// written after them.
struct VEXADIL_PLATFORM_API YlmAuxDataHolder {
    static YlmAuxData* CurrentAuxData(bool create);
};

/// The auxiliary-data version of the stream being written.
struct VEXADIL_PLATFORM_API YlmAuxDataSavingHelper {
    static std::uint16_t CurrentVersion();
};

/// The auxiliary-data version of the stream being read.
struct VEXADIL_PLATFORM_API YlmAuxDataLoadingHelper {
    static std::uint16_t dbID();
};
