#pragma once

#include <Os/Export.h>

#include <array>
#include <compare>
#include <cstdint>
#include <string>

class VEXADIL_PLATFORM_API HqxGUID {
public:
    enum E_Create : std::int32_t { kNil = 0, kUnique = 1 };

    constexpr HqxGUID() = default;
    explicit HqxGUID(E_Create mode);
    constexpr HqxGUID(std::uint32_t data1, std::uint16_t data2, std::uint16_t data3, std::array<std::uint8_t, 8> data4)
        : m_high(std::uint64_t{data1} << 32 | std::uint64_t{data2} << 16 | data3) {
        for (const std::uint8_t byte : data4)
            m_low = m_low << 8 | byte;
    }

    /// From a literal such as "3A3AA11D-4F01-11D1-BD01-080009DC6306". A malformed one does not compile.
    consteval explicit HqxGUID(const char (&text)[37]) {
        for (int i = 0; i < 36; ++i) {
            const char c = text[i];
            const bool wantsDash = i == 8 || i == 13 || i == 18 || i == 23;
            if (wantsDash ? c != '-' : !((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F')))
                NotAGuid();
            std::uint64_t& half = i < 18 ? m_high : m_low;
            if (!wantsDash)
                half = half << 4 | static_cast<std::uint64_t>(c <= '9' ? c - '0' : c - 'A' + 10);
        }
    }

    static constexpr HqxGUID FromHalves(std::uint64_t high, std::uint64_t low) {
        HqxGUID guid;
        guid.m_high = high;
        guid.m_low = low;
        return guid;
    }
    constexpr std::uint64_t High() const { return m_high; }
    constexpr std::uint64_t Low() const { return m_low; }

    constexpr bool IsNull() const { return m_high == 0 && m_low == 0; }
    /// In braces, in upper case.
    std::wstring ToString() const;

    constexpr bool operator==(const HqxGUID&) const = default;
    constexpr std::strong_ordering operator<=>(const HqxGUID&) const = default;

    static const HqxGUID c_nil;

private:
    static void NotAGuid();

    std::uint64_t m_high = 0;
    std::uint64_t m_low = 0;
};

/// At most `modulus`.
constexpr std::uint32_t HqxGUIDHash(const HqxGUID& guid, std::uint32_t modulus) {
    return static_cast<std::uint32_t>((guid.High() * 31 + guid.Low()) % (std::uint64_t{modulus} + 1));
}
