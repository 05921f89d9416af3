#pragma once

#include <vexadil/Export.h>

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

/// A name as the key of a fragment's map of names. Most names are short and plain, such as `d1234`: one of at most
/// `kInPlace` characters, each below 128, lies in the key itself, a byte each, so that the map's node needs no heap
/// block for it and is itself smaller than with a wide string in it. Any other name is a wide string on the heap.
/// Keys order, and compare with wide text, exactly as the wide strings do.
class VEXADIL_API KZxVariableName {
public:
    static constexpr std::size_t kInPlace = 15;
    /// Room to widen a name in place into.
    using Buffer = std::array<wchar_t, kInPlace>;

    KZxVariableName() = default;
    explicit KZxVariableName(std::wstring_view name);
    KZxVariableName(const KZxVariableName& other);
    KZxVariableName(KZxVariableName&& other) noexcept;
    KZxVariableName& operator=(const KZxVariableName& other);
    KZxVariableName& operator=(KZxVariableName&& other) noexcept;
    ~KZxVariableName();

    /// The name's characters, in `buffer` if they lie in place: the view lasts as long as both the key and the buffer.
    std::wstring_view View(Buffer& buffer) const;
    std::wstring ToString() const;
    /// As `std::wstring_view::compare`, in sign. Finding a name compares it with many keys, so a key in place is
    /// compared where it lies, without a call.
    int Compare(std::wstring_view text) const {
        if (IsOnHeap())
            return CompareOnHeap(text);
        const std::size_t size = SizeInPlace(), common = size < text.size() ? size : text.size();
        for (std::size_t at = 0; at < common; ++at) {
            if (const auto c = static_cast<wchar_t>(m_bytes[at]); c != text[at])
                return c < text[at] ? -1 : 1;
        }
        return size < text.size() ? -1 : size > text.size() ? 1 : 0;
    }
    int Compare(const KZxVariableName& other) const;

    friend bool operator==(const KZxVariableName& name, std::wstring_view text) { return name.Compare(text) == 0; }

    /// The map's order, which also finds a key by its text.
    struct Less {
        using is_transparent = void;
        bool operator()(const KZxVariableName& a, const KZxVariableName& b) const { return a.Compare(b) < 0; }
        bool operator()(const KZxVariableName& a, std::wstring_view b) const { return a.Compare(b) < 0; }
        bool operator()(std::wstring_view a, const KZxVariableName& b) const { return b.Compare(a) > 0; }
    };

private:
    static constexpr std::uint8_t kOnHeap = 0xFF;

    bool IsOnHeap() const { return m_bytes[kInPlace] == kOnHeap; }
    std::size_t SizeInPlace() const { return m_bytes[kInPlace]; }
    const std::wstring& OnHeap() const;
    int CompareOnHeap(std::wstring_view text) const;
    void Release();

    /// In place: the characters, then the count in the last byte. On the heap: a `std::wstring*` at the start, and
    /// `kOnHeap` in the last byte.
    alignas(8) std::array<std::uint8_t, kInPlace + 1> m_bytes{};
};

static_assert(sizeof(KZxVariableName) == 16);
