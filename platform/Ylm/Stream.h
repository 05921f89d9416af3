#pragma once

#include <Ylm/MetaContext.h>

#include <bit>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class YlmTemplateRef;

using YlmBytes = std::vector<std::uint8_t>;

/// Leads every value in a stream. Numbers are told apart by width only.
enum class YlmTokenKind : std::uint8_t { k8Bit = 1, k16Bit, k32Bit, kDouble, kText, kNarrowText, kGuid, kIndex };

/// A container's tag or the code of its element type: a 32-bit value that readers do not interpret.
struct YlmTypeCode {
    static constexpr std::uint32_t kUntyped = 0x80000000;

    std::uint32_t value = kUntyped;
};

/// Numbers that a stream stores. Enumerations and sizes are cast to the width that they are stored in.
template <class T>
concept YlmStoredNumber = std::same_as<T, double> ||(std::is_integral_v<T> && sizeof(T) <= 4 && !std::same_as<T, bool>);

/// What `Save` writes to and `Load` reads from. A read of the wrong width, or beyond the object's own record, ends the
/// load with an exception. References and owning pointers come back as stored indexes, for `YlmFixPtr`.
class VEXADIL_PLATFORM_API YlmStream {
public:
    YlmStream(const YlmStream&) = delete;
    YlmStream& operator=(const YlmStream&) = delete;

    YlmMetaContext& GetMetaContext() { return m_context; }
    /// Of the class level being read.
    std::uint16_t StoredRevision() const { return m_context.StoredRevision(); }
    YlmSegment* Segment() const { return m_segment; }
    [[noreturn]] void Fail(const std::string& problem) const { m_context.Fail(problem); }

    template <YlmStoredNumber Number>
    void Write(Number number) {
        PutValue(KindOf<Number>(), number);
    }
    void Write(std::same_as<bool> auto flag) { Write(static_cast<std::uint8_t>(flag)); }
    void Write(std::wstring_view text);
    void Write(const std::string& text);
    void Write(const HqxGUID& guid);
    void Write(YlmTypeCode code) { Write(code.value); }
    void Write(const YlmRefBase& reference) { WriteIndex(IndexOf(reference, false)); }
    void Write(const YlmOwnedBase& child) { _WriteHelper(child.Ref().GetTarget()); }
    void Write(const YlmTemplateRef& reference);
    /// Writes an owned object, which may be null.
    void _WriteHelper(const YlmVMeta* child) { WriteIndex(IndexOf(child, true)); }

    template <YlmStoredNumber Number>
    void Read(Number& number) {
        number = TakeValue<Number>(KindOf<Number>());
    }
    void Read(bool& flag) { flag = Read<std::uint8_t>() != 0; }
    void Read(std::wstring& text);
    void Read(std::string& text);
    void Read(HqxGUID& guid);
    void Read(YlmTypeCode& code) { Read(code.value); }
    void Read(YlmRefBase& reference) { reference = YlmRefBase::FromIndex(ReadIndex()); }
    void Read(YlmOwnedBase& child) { child.HoldIndex(ReadIndex()); }
    /// The framework resolves it after the fix-up, so it must stay at its address until then.
    void Read(YlmTemplateRef& reference);

    template <class T>
    T Read() {
        T value{};
        Read(value);
        return value;
    }
    template <class T>
    void Read(T* values, std::size_t count) {
        for (T& value : std::span(values, count))
            Read(value);
    }

    /// Reads a 32-bit number of values to come, and fails when the rest of the record cannot hold so many.
    std::uint32_t ReadCount() { return CheckCount(Read<std::uint32_t>()); }
    std::uint32_t CheckCount(std::int64_t count) const;

protected:
    explicit YlmStream(YlmSegment* segment) : m_segment(segment) {}
    virtual ~YlmStream() = default;

    /// The next `size` bytes of the output, which the caller fills.
    std::uint8_t* Extend(std::size_t size) {
        static_assert(std::endian::native == std::endian::little, "streams are little-endian");
        if (m_output.size() - m_written < size)
            Grow(size);
        std::uint8_t* at = m_output.data() + m_written;
        m_written += size;
        return at;
    }
    /// Raw values, without a token kind.
    template <class T>
    void Put(T value) {
        std::memcpy(Extend(sizeof value), &value, sizeof value);
    }
    template <class T>
    T Take() {
        if (m_input.size() < sizeof(T))
            Fail("the data ends too early");
        T value;
        std::memcpy(&value, m_input.data(), sizeof value);
        m_input = m_input.subspan(sizeof value);
        return value;
    }
    void Expect(YlmTokenKind kind) {
        if (Take<YlmTokenKind>() != kind)
            Fail("a field has the wrong type");
    }
    /// A value with its token kind.
    template <class T>
    void PutValue(YlmTokenKind kind, T value) {
        std::uint8_t* at = Extend(1 + sizeof value);
        *at = static_cast<std::uint8_t>(kind);
        std::memcpy(at + 1, &value, sizeof value);
    }
    /// `Expect` and then `Take`, with one test of the length where all is well.
    template <class T>
    T TakeValue(YlmTokenKind kind) {
        T value{};
        if (m_input.size() > sizeof value && YlmTokenKind{m_input.front()} == kind) {
            std::memcpy(&value, m_input.data() + 1, sizeof value);
            m_input = m_input.subspan(1 + sizeof value);
            return value;
        }
        Expect(kind);
        return Take<T>();
    }
    void WriteIndex(std::uint32_t index) { PutValue(YlmTokenKind::kIndex, index); }
    std::uint32_t ReadIndex() {
        const auto index = TakeValue<std::uint32_t>(YlmTokenKind::kIndex);
        if (index != 0 && index >= m_context.GetAddrVector().size())
            RefuseIndex(index);
        return index;
    }
    [[noreturn]] void RefuseIndex(std::uint32_t index) const;

    /// What only the writing or only the reading stream can do. The defaults throw.
    virtual std::uint32_t IndexOf(const YlmRefBase& reference, bool isOwned);
    virtual void ResolveLater(YlmTemplateRef& reference, std::uint32_t index, const HqxGUID& guid);

    YlmMetaContext m_context;
    /// Whether `SaveLevelByOption` may answer true. Without such options the call is spared for each level of each
    /// object.
    bool m_hasLevelWriters = false;
    YlmBytes m_output; ///< Longer than what has been written.
    std::size_t m_written = 0;
    std::span<const std::uint8_t> m_input; ///< What is left to read.

private:
    friend class YlmMetaType;

    /// True when a save option has written the level in place of its routine.
    virtual bool SaveLevelByOption(const YlmMetaType& /*level*/, const YlmVMeta* /*object*/) { return false; }

    void Grow(std::size_t size);

    template <class Number>
    static constexpr YlmTokenKind KindOf() {
        using enum YlmTokenKind;
        return sizeof(Number) == 1 ? k8Bit : sizeof(Number) == 2 ? k16Bit : sizeof(Number) == 4 ? k32Bit : kDouble;
    }

    YlmSegment* m_segment = nullptr;
};
