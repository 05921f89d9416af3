/*
 * Stores a name in a small byte array: short ASCII names as one byte per character, others as a
 * pointer to a string on the heap. The byte at kInPlace holds either the size or the kOnHeap tag,
 * and every access goes by it.
 */
#include <vexadil/graph/VariableName.h>

#include <algorithm>
#include <cstring>
#include <utility>

namespace {

bool LiesInPlace(std::wstring_view name) {
    // The test against zero matters where wchar_t is signed.
    return name.size() <= KZxVariableName::kInPlace &&
           std::ranges::all_of(name, [](wchar_t c) { return c >= 0 && c < 0x80; });
}

} // namespace

KZxVariableName::KZxVariableName(std::wstring_view name) {
    if (LiesInPlace(name)) {
        std::ranges::transform(name, m_bytes.begin(), [](wchar_t c) { return static_cast<std::uint8_t>(c); });
        m_bytes[kInPlace] = static_cast<std::uint8_t>(name.size());
        return;
    }
    auto* const text = new std::wstring(name);
    // The pointer is copied bytewise because the array is not a pointer object.
    std::memcpy(m_bytes.data(), &text, sizeof text);
    m_bytes[kInPlace] = kOnHeap;
}

KZxVariableName::KZxVariableName(const KZxVariableName& other) : m_bytes(other.m_bytes) {
    if (other.IsOnHeap()) {
        // The copied bytes still hold the other name's pointer, so a string of its own replaces
        // it; otherwise both destructors would delete the same one.
        auto* const text = new std::wstring(other.OnHeap());
        std::memcpy(m_bytes.data(), &text, sizeof text);
    }
}

// The source is left as an empty in-place name that owns nothing.
KZxVariableName::KZxVariableName(KZxVariableName&& other) noexcept : m_bytes(std::exchange(other.m_bytes, {})) {}

KZxVariableName& KZxVariableName::operator=(const KZxVariableName& other) {
    // The copy is made before the old text is released, so a failed allocation leaves this name
    // unchanged.
    if (this != &other)
        *this = KZxVariableName(other);
    return *this;
}

KZxVariableName& KZxVariableName::operator=(KZxVariableName&& other) noexcept {
    if (this != &other) {
        Release();
        m_bytes = std::exchange(other.m_bytes, {});
    }
    return *this;
}

KZxVariableName::~KZxVariableName() {
    Release();
}

void KZxVariableName::Release() {
    if (IsOnHeap())
        delete &OnHeap();
    m_bytes = {};
}

const std::wstring& KZxVariableName::OnHeap() const {
    const std::wstring* text = nullptr;
    std::memcpy(&text, m_bytes.data(), sizeof text);
    return *text;
}

// The view lasts only as long as the buffer and this name stay unchanged.
std::wstring_view KZxVariableName::View(Buffer& buffer) const {
    if (IsOnHeap())
        return OnHeap();
    const std::size_t size = SizeInPlace();
    std::copy_n(m_bytes.begin(), size, buffer.begin());
    return {buffer.data(), size};
}

std::wstring KZxVariableName::ToString() const {
    Buffer buffer;
    return std::wstring(View(buffer));
}

int KZxVariableName::CompareOnHeap(std::wstring_view text) const {
    return std::wstring_view(OnHeap()).compare(text);
}

int KZxVariableName::Compare(const KZxVariableName& other) const {
    if (!IsOnHeap() && !other.IsOnHeap()) {
        // Characters below 128 order as their bytes do, and a name before every longer one that it begins.
        const std::size_t size = SizeInPlace(), otherSize = other.SizeInPlace();
        // For "ab" and "abc" two bytes are compared and found equal, then the sizes 2 and 3 give
        // -1.
        if (const int order = std::memcmp(m_bytes.data(), other.m_bytes.data(), std::min(size, otherSize)); order != 0)
            return order;
        return size < otherSize ? -1 : size > otherSize ? 1 : 0;
    }
    Buffer buffer;
    // The other name compares itself with this one's text, so the sign is turned round.
    const int reversed = other.Compare(View(buffer));
    return reversed < 0 ? 1 : reversed > 0 ? -1 : 0;
}
