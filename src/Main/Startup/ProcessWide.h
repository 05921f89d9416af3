#pragma once

/// Holds the library's one `T`. Registries.cpp constructs these in the start-up order.
template <class T>
class KZxProcessWide {
public:
    KZxProcessWide() { s_instance = &m_instance; }
    ~KZxProcessWide() { s_instance = nullptr; }
    KZxProcessWide(const KZxProcessWide&) = delete;
    KZxProcessWide& operator=(const KZxProcessWide&) = delete;

    /// Only between start-up and shut-down.
    static T& Get() { return *s_instance; }
    /// Null outside that time, for a destructor that a host's static object may reach late.
    static T* GetIfAlive() { return s_instance; }

private:
    static inline T* s_instance = nullptr;
    T m_instance;
};
