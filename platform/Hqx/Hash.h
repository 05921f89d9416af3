#pragma once

#include <Hqx/Guid.h>

#include <cstdint>

/// Gives a key's home slot: a number of at most `modulus`. References bring their own `HashVal`.
template <class Key>
struct HqxHash {
    std::uint32_t operator()(const Key& key, std::uint32_t modulus) const { return key.HashVal(modulus); }
};

template <>
struct HqxHash<HqxGUID> {
    std::uint32_t operator()(const HqxGUID& key, std::uint32_t modulus) const { return HqxGUIDHash(key, modulus); }
};

/// `Sum` is the width in which the key and its scatter are added.
template <class Sum>
struct HqxIntegerHash {
    constexpr std::uint32_t operator()(std::uint32_t key, std::uint32_t modulus) const {
        const Sum scatter = (12345u - 1043968403u * key) >> 16 & 0x7FFF;
        return static_cast<std::uint32_t>((scatter + key) % modulus);
    }
};

template <>
struct HqxHash<std::uint32_t> : HqxIntegerHash<std::uint64_t> {};

using DiagnosisUInt32Hash = HqxIntegerHash<std::uint32_t>;
