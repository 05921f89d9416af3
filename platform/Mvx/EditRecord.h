#pragma once

#include <cstdint>
#include <string>
#include <variant>

/// The new value of one named property of an object, from which the host builds its undo.
class MvxObjectEditRecord {
public:
    using Value = std::variant<double, std::int32_t, bool, std::wstring>;

    MvxObjectEditRecord(std::wstring name, Value value) : m_name(std::move(name)), m_value(std::move(value)) {}

    const std::wstring& GetName() const { return m_name; }
    const Value& GetValue() const { return m_value; }

private:
    std::wstring m_name;
    Value m_value;
};
