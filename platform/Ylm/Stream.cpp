/*
 * Stores and restores the stream values that are longer than one number: text, GUIDs and template
 * references, each led by its token kind. Writers append to `m_output` through `Extend`, which
 * calls `Grow` when room runs out; readers cut values off the front of `m_input`, so fields must
 * be read in the order and with the types they were written in. A mismatch ends in `Fail`, whose
 * message says which object and class level were in hand.
 */
#include <Ylm/Stream.h>

#include <Hqx/String.h>
#include <Ylm/Segment.h>
#include <Ylm/Template.h>

#include <algorithm>

namespace {

constexpr char32_t kFirstHighSurrogate = 0xD800;
constexpr char32_t kFirstLowSurrogate = 0xDC00;
constexpr char32_t kFirstPaired = 0x10000;
constexpr char32_t kLastCharacter = 0x10FFFF;

bool NeedsPair(char32_t c) {
    return c >= kFirstPaired && c <= kLastCharacter;
}

// Clearing the low ten bits leaves the start of a block of 0x400 units, so 0xDBFF gives 0xD800 and
// counts as a high surrogate.
bool IsSurrogate(char32_t unit, char32_t first) {
    return (unit & ~char32_t{0x3FF}) == first;
}

[[noreturn]] void RefuseDirection() {
    HqxException::Throw(HqxError(kYlmMisuse, "Ylm/Stream", 1), "a stream was used in the wrong direction");
}

} // namespace

void YlmMetaContext::Fail(const std::string& problem) const {
    std::string where;
    // Index 0 means that no object is in hand, and the problem then stands alone. Otherwise the
    // message reads like "object 7, Name: problem".
    if (m_objectIndex != 0) {
        where = "object " + std::to_string(m_objectIndex);
        where += m_level ? ", " + Hqx::MakeNarrowString(m_level->GetName()) + ": " : ": ";
    }
    HqxException::Throw(HqxError(kYlmDamagedStream, "Ylm/Stream", 2), where + problem);
}

YlmVMeta* YlmMetaContext::Claim(const YlmRefBase& holder) {
    const std::uint32_t index = holder.GetTargetIndex();
    // An owner of 0 means unclaimed. The test must precede the assignment, or two holders could
    // own one object.
    if (m_owners.at(index) != 0)
        Fail("an owning pointer names an object that is not its to own");
    m_owners[index] = m_objectIndex;
    return m_addresses[index].GetTarget();
}

void YlmStream::Grow(std::size_t size) {
    // At least doubling keeps repeated small writes cheap, and the second bound serves a single
    // large one. Resizing may move the buffer, so a pointer from an earlier `Extend` is stale
    // afterwards.
    m_output.resize(std::max(2 * m_output.size() + 1024, m_written + size));
}

void YlmStream::Write(std::wstring_view text) {
    const auto units = static_cast<std::uint32_t>(text.size() + std::ranges::count_if(text, NeedsPair));
    std::uint8_t* at = Extend(1 + sizeof units + units * sizeof(char16_t));
    const auto put = [&at](auto value) {
        std::memcpy(at, &value, sizeof value);
        at += sizeof value;
    };
    put(YlmTokenKind::kText);
    put(units);
    for (const char32_t c : text) {
        if (NeedsPair(c)) {
            // U+1F600 less 0x10000 is 0xF600; its upper bits give 0xD83D here and its low ten bits
            // give 0xDE00 below.
            put(static_cast<char16_t>(kFirstHighSurrogate + ((c - kFirstPaired) >> 10)));
            put(static_cast<char16_t>(kFirstLowSurrogate + (c & 0x3FF)));
        } else {
            put(c > kLastCharacter ? static_cast<char16_t>(Hqx::kReplacementCharacter) : static_cast<char16_t>(c));
        }
    }
}

void YlmStream::Read(std::wstring& text) {
    Expect(YlmTokenKind::kText);
    const std::uint32_t units = CheckCount(Take<std::uint32_t>());
    // The count has been checked against what is left, so the units are there.
    const std::uint8_t* unitsAt = m_input.data();
    m_input = m_input.subspan(units * sizeof(char16_t));
    // One place per unit is the upper bound; each joined pair needs one fewer, and the last resize
    // trims the rest. A surrogate without its partner is kept as it is.
    text.resize(units);
    std::size_t length = 0;
    for (std::uint32_t i = 0; i < units; ++i) {
        char16_t unit = 0;
        std::memcpy(&unit, unitsAt + i * sizeof unit, sizeof unit);
        if (IsSurrogate(unit, kFirstLowSurrogate) && length != 0 && IsSurrogate(text[length - 1], kFirstHighSurrogate))
            text[length - 1] = static_cast<wchar_t>(kFirstPaired + ((text[length - 1] & 0x3FF) << 10 | (unit & 0x3FF)));
        else
            text[length++] = static_cast<wchar_t>(unit);
    }
    text.resize(length);
}

void YlmStream::Write(const std::string& text) {
    Put(YlmTokenKind::kNarrowText);
    Put(static_cast<std::uint32_t>(text.size()));
    for (const char c : text)
        Put(c);
}

void YlmStream::Read(std::string& text) {
    Expect(YlmTokenKind::kNarrowText);
    text.clear();
    // `CheckCount` would not do here, since it assumes two bytes a value and characters take one.
    // A length that is too large fails in `Take` once the data runs out.
    for (auto length = Take<std::uint32_t>(); length > 0; --length)
        text += Take<char>();
}

void YlmStream::Write(const HqxGUID& guid) {
    Put(YlmTokenKind::kGuid);
    Put(guid.High());
    Put(guid.Low());
}

void YlmStream::Read(HqxGUID& guid) {
    Expect(YlmTokenKind::kGuid);
    // Taken in a statement of its own, because the order in which arguments are evaluated is not
    // fixed.
    const auto high = Take<std::uint64_t>();
    guid = HqxGUID::FromHalves(high, Take<std::uint64_t>());
}

void YlmStream::Write(const YlmTemplateRef& reference) {
    // A template that lies elsewhere is found again by its GUID.
    const HqxGUID guid = Ylm::SegmentOf(reference) == m_segment ? HqxGUID() : reference.GetGuid();
    // The cast selects the overload that writes an index; without it the call would come back
    // here.
    if (guid.IsNull())
        Write(static_cast<const YlmRefBase&>(reference));
    else
        Write(guid);
}

void YlmStream::Read(YlmTemplateRef& reference) {
    // Only peeks at the kind, which the chosen read then consumes. Empty input goes to
    // `ReadIndex`, which reports it.
    if (!m_input.empty() && YlmTokenKind{m_input.front()} == YlmTokenKind::kGuid)
        ResolveLater(reference, 0, Read<HqxGUID>());
    else
        ResolveLater(reference, ReadIndex(), HqxGUID());
}

std::uint32_t YlmStream::CheckCount(std::int64_t count) const {
    // No value takes less than two bytes.
    if (count < 0 || count > static_cast<std::int64_t>(m_input.size() / 2))
        Fail("a count of " + std::to_string(count) + " does not fit the remaining data");
    // The cast cannot lose anything once negative counts are refused. With 10 bytes left, 5 passes
    // and 6 fails.
    return static_cast<std::uint32_t>(count);
}

void YlmStream::RefuseIndex(std::uint32_t index) const {
    Fail("the object index " + std::to_string(index) + " is out of range");
}

std::uint32_t YlmStream::IndexOf(const YlmRefBase&, bool) {
    RefuseDirection();
}

void YlmStream::ResolveLater(YlmTemplateRef&, std::uint32_t, const HqxGUID&) {
    RefuseDirection();
}
