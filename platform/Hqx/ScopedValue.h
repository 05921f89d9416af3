#pragma once

#include <type_traits>
#include <utility>

/// Gives a variable a value for the length of a scope, and its former value back on every way out.
template <class T>
class HqxScopedValue {
public:
    HqxScopedValue(T& variable, std::type_identity_t<T> value)
        : m_variable(variable), m_former(std::exchange(variable, std::move(value))) {}
    ~HqxScopedValue() { m_variable = std::move(m_former); }
    HqxScopedValue(const HqxScopedValue&) = delete;
    HqxScopedValue& operator=(const HqxScopedValue&) = delete;

private:
    T& m_variable;
    T m_former;
};

/// Runs a clean-up on every way out of a scope.
template <class Action>
class HqxScopeExit {
public:
    explicit HqxScopeExit(Action action) : m_action(std::move(action)) {}
    ~HqxScopeExit() { m_action(); }
    HqxScopeExit(const HqxScopeExit&) = delete;
    HqxScopeExit& operator=(const HqxScopeExit&) = delete;

private:
    Action m_action;
};
