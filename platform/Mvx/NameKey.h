#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <variant>

/// Names an object by its label and the labels of its parents, so that it can be found in another document.
class MvxObjectNameKey {
public:
    /// Tells apart the kinds of object that may share a label.
    using Key = std::variant<std::int32_t, std::wstring>;

    const std::wstring& GetString() const { return m_string; }
    void SetString(std::wstring text) { m_string = std::move(text); }

    const Key& GetKey() const { return m_key; }
    void SetKey(std::int32_t number) { m_key = number; }
    void SetKey(std::wstring text) { m_key = std::move(text); }

    /// Null at the top.
    MvxObjectNameKey* GetParentKey() const { return m_parent.get(); }
    void SetParentKey(std::unique_ptr<MvxObjectNameKey> parent) { m_parent = std::move(parent); }

private:
    std::wstring m_string;
    Key m_key;
    std::unique_ptr<MvxObjectNameKey> m_parent;
};
