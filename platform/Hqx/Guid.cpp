#include <Hqx/Guid.h>

#include <cwchar>
#include <random>

constinit const HqxGUID HqxGUID::c_nil;

HqxGUID::HqxGUID(E_Create mode) {
    if (mode == kNil)
        return;
    static std::mt19937_64 random = [] {
        std::random_device device;
        std::seed_seq seed{device(), device(), device(), device(), device(), device(), device(), device()};
        return std::mt19937_64(seed);
    }();
    // The version and variant marks of a random GUID.
    m_high = (random() & ~std::uint64_t{0xF000}) | 0x4000;
    m_low = random() >> 2 | std::uint64_t{1} << 63;
}

std::wstring HqxGUID::ToString() const {
    const auto bits = [](std::uint64_t half, int shift, int count) {
        return static_cast<unsigned long long>(half >> shift & ((std::uint64_t{1} << count) - 1));
    };
    wchar_t text[39];
    std::swprintf(text, std::size(text), L"{%08llX-%04llX-%04llX-%04llX-%012llX}", bits(m_high, 32, 32),
                  bits(m_high, 16, 16), bits(m_high, 0, 16), bits(m_low, 48, 16), bits(m_low, 0, 48));
    return text;
}
