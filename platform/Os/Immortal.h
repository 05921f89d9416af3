#pragma once

namespace Os {

/// The one instance of `T`, made on first use and never destroyed, so that it also serves static destructors.
/// For the platform's own sources: each shared library would get an instance of its own.
template <class T>
T& Immortal() {
    static T& instance = *new T;
    return instance;
}

} // namespace Os
