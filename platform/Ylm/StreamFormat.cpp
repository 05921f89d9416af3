/*
 * Builds and takes apart the framing of a stored segment: a seal, a head with the class table, and
 * one row per entry. On the way out, `AssembleHead` leaves room for the seal, and `SealStream`
 * must run last because it records the length and checksum of the finished bytes. On the way in,
 * `TakeApart` checks the seal and answers entries that point into the caller's bytes, which must
 * therefore outlive them. `DecodeStream` builds on that and runs a second `Reader` over each
 * object's fields to turn them into text.
 */
#include <Ylm/StreamFormat.h>

#include <Hqx/String.h>

#include <charconv>

namespace Ylm::Format {

YlmVMeta* objectInHand = nullptr;
std::uint16_t auxVersionInHand = YlmAuxData::c_CurrentBuildVer;

namespace {

using Span = std::span<const std::uint8_t>;

/// Every step is reversible, so a change within one word always shows. The words are mixed in order, and the last,
/// partial one after them; a load mixes them a few at a time while it frames the entries.
class Checksum {
public:
    explicit Checksum(Span bytes) : m_next(bytes.data()), m_end(bytes.data() + bytes.size()) {}

    /// Mixes up to `words` more whole words, fewer where the data ends.
    void Advance(std::size_t words) {
        // Counts whole words only, since a partial one may be mixed only at the very end. With 20
        // bytes left and 5 words asked for, 2 are mixed and 4 bytes wait for `Finish`.
        if (static_cast<std::size_t>(m_end - m_next) < words * sizeof m_sum)
            words = static_cast<std::size_t>(m_end - m_next) / sizeof m_sum;
        for (; words > 0; --words, m_next += sizeof m_sum)
            Mix(m_next, sizeof m_sum);
    }
    std::uint64_t Finish() {
        Advance(static_cast<std::size_t>(m_end - m_next) / sizeof m_sum);
        if (m_next != m_end)
            Mix(m_next, static_cast<std::size_t>(m_end - m_next));
        // Leaves nothing to mix, so a second call answers the same sum.
        m_next = m_end;
        return m_sum;
    }

private:
    void Mix(const std::uint8_t* start, std::size_t size) {
        // Starting from zero pads a short tail with zero bytes. Tails that differ only in trailing
        // zeros mix alike, and the length in the seal tells them apart.
        std::uint64_t word = 0;
        std::memcpy(&word, start, size);
        // The multiplier has to be odd for the multiplication to be reversible modulo 2^64.
        m_sum = std::rotl(m_sum ^ word, 29) * 0x9E3779B97F4A7C15;
    }

    const std::uint8_t* m_next;
    const std::uint8_t* m_end;
    std::uint64_t m_sum = 0xCBF29CE484222325;
};

std::uint64_t ChecksumOf(Span bytes) {
    return Checksum(bytes).Finish();
}

// Derives from the stream privately, just to use its `Put` and `Write`. It needs no segment, as a
// head holds no references.
class HeadWriter : YlmStream {
public:
    HeadWriter() : YlmStream(nullptr) {}

    YlmBytes Run(const Head& head, std::uint32_t entryCount) {
        // Sized in full at once, so that the writes below need not grow the buffer. Writing then
        // starts past the seal, and the order of fields must match `ReadHead`.
        m_output.resize(HeadSize(head.classes.size()));
        m_written = kSealSize;
        Put(head.auxDataVersion);
        Write(head.segment);
        Put(head.lastId);
        Put(static_cast<std::uint32_t>(head.classes.size()));
        for (const StoredClass& storedClass : head.classes) {
            Write(storedClass.guid);
            Put(storedClass.revision);
        }
        Put(entryCount);
        m_output.resize(m_written);
        // A member is not moved from implicitly, so without the move the bytes would be copied.
        // The writer serves for one run.
        return std::move(m_output);
    }
};

// Answers the place after the value, which lets calls be nested to write consecutive values.
template <class T>
std::uint8_t* PutRaw(std::uint8_t* at, T value) {
    std::memcpy(at, &value, sizeof value);
    return at + sizeof value;
}

// Tests no length, so the caller must know that the bytes are there. Copying copes with values at
// odd addresses, which are usual in packed rows.
template <class T>
T TakeRaw(const std::uint8_t* at) {
    T value;
    std::memcpy(&value, at, sizeof value);
    return value;
}

class Reader : YlmStream {
public:
    explicit Reader(Span bytes) : YlmStream(nullptr) { m_input = bytes; }

    Contents ReadContents() {
        const std::uint64_t stored = CheckSeal();
        // Taken after the seal has been consumed, since the checksum covers only what follows it.
        const Span sealed = m_input;
        Contents contents;
        // The sum's chain of multiplications and the framing's chain of lengths are independent, so the checksum is
        // taken while the entries are framed, and judged first, as though it had been taken before.
        Checksum checksum(sealed);
        try {
            ReadHead(contents);
            ReadEntries(contents, checksum);
        } catch (...) {
            // Damaged bytes often show first as a framing fault, so the whole sum is taken afresh
            // and a mismatch is reported instead. If the sum is right, the framing fault itself
            // goes on to the caller.
            if (ChecksumOf(sealed) != stored)
                Fail("the checksum does not match");
            throw;
        }
        if (checksum.Finish() != stored)
            Fail("the checksum does not match");
        if (!m_input.empty())
            Fail("there is data after the last object");
        return contents;
    }

    std::vector<std::string> ReadTokens() {
        std::vector<std::string> tokens;
        while (!m_input.empty())
            tokens.push_back(ReadToken());
        return tokens;
    }

private:
    /// Answers the stored checksum.
    std::uint64_t CheckSeal() {
        // Noted before the first `Take` shortens the input, because the stored length counts the
        // seal too.
        const std::size_t size = m_input.size();
        if (Take<std::uint64_t>() != kMagic)
            Fail("the data is not a stored segment");
        if (const auto stored = Take<std::uint64_t>(); stored != size)
            Fail("the length is " + std::to_string(size) + " bytes and should be " + std::to_string(stored));
        return Take<std::uint64_t>();
    }

    void ReadHead(Contents& contents) {
        contents.auxDataVersion = Take<std::uint16_t>();
        Read(contents.segment);
        contents.lastId = Take<std::uint32_t>();
        contents.classes.resize(TakeRowCount());
        for (StoredClass& storedClass : contents.classes) {
            Read(storedClass.guid);
            storedClass.revision = Take<std::uint16_t>();
        }
    }

    /// Frames the rows of objects on a short path that tests each length once, and leaves anything else, externals
    /// and faults, to `ReadEntry`.
    void ReadEntries(Contents& contents, Checksum& checksum) {
        const std::uint32_t count = TakeRowCount();
        contents.entries.reserve(count);
        // As many words for each row as there are on average, so that the sum keeps pace with the framing.
        const std::size_t words = count == 0 ? 0 : m_input.size() / count / sizeof(std::uint64_t) + 1;
        const auto classCount = static_cast<std::uint32_t>(contents.classes.size());
        constexpr std::size_t kHeader = kRowStart + sizeof(std::uint32_t);
        for (std::uint32_t row = 0; row < count; ++row) {
            // With 1000 bytes in 10 rows this is 13 words a row, enough for those 125 words.
            // `Finish` mixes whatever is still left over.
            checksum.Advance(words);
            Entry& entry = contents.entries.emplace_back();
            const std::uint8_t* at = m_input.data();
            const std::size_t left = m_input.size();
            // 16 bytes is the smallest row of an object: class number, id and two lengths of 0.
            if (left >= kHeader + sizeof(std::uint32_t)) {
                entry.classNumber = TakeRaw<std::uint32_t>(at);
                entry.id = TakeRaw<std::uint32_t>(at + sizeof(std::uint32_t));
                entry.fieldsSize = TakeRaw<std::uint32_t>(at + kRowStart);
                // Widened before the addition: in 32 bits, a size of 0xFFFFFFFF plus the 12 bytes
                // of header would wrap to 11.
                const std::size_t afterFields = kHeader + std::size_t{entry.fieldsSize};
                // Must hold before the second length is read from behind the fields. An external's
                // class number, 0xFFFFFFFF, fails the first test and so takes the slow path.
                if (entry.classNumber < classCount && afterFields + sizeof(std::uint32_t) <= left) {
                    entry.auxDataSize = TakeRaw<std::uint32_t>(at + afterFields);
                    const std::size_t rowSize = afterFields + sizeof(std::uint32_t) + entry.auxDataSize;
                    if (rowSize <= left) {
                        entry.data = at + kHeader;
                        // Nothing is consumed until the whole row has passed, so `ReadEntry` can
                        // start again at its first byte. Fields of 20 bytes and auxiliary data of
                        // 6 make a row of 42.
                        m_input = m_input.subspan(rowSize);
                        continue;
                    }
                }
                // Drops half-read values; `ReadEntry` does not set the sizes of an external, which
                // must stay 0.
                entry = {};
            }
            ReadEntry(entry, contents);
        }
    }

    std::uint32_t TakeRowCount() {
        constexpr std::size_t kSmallestRow = 16;
        const auto count = Take<std::uint32_t>();
        // Checked before the caller allocates by the count. 16 bytes is a lower bound for entries
        // and for the 19-byte class rows alike, so 100 bytes left admit at most 6.
        if (count > m_input.size() / kSmallestRow)
            Fail("a table's count of " + std::to_string(count) + " does not fit the remaining data");
        return count;
    }

    void ReadEntry(Entry& entry, const Contents& contents) {
        entry.classNumber = Take<std::uint32_t>();
        entry.id = Take<std::uint32_t>();
        if (entry.IsExternal()) {
            // Read for its checks alone. The input then stands just behind the GUID, so stepping
            // back 16 bytes finds the halves that `Entry::Segment` reads.
            Read<HqxGUID>();
            entry.data = m_input.data() - 2 * sizeof(std::uint64_t);
            return;
        }
        if (entry.classNumber >= contents.classes.size())
            Fail("an object's class is not in the class table");
        entry.data = TakeRecord(entry.fieldsSize);
        // Only the size is kept, as `Entry::AuxData` works out the place from the end of the
        // fields.
        TakeRecord(entry.auxDataSize);
    }

    /// Skips a record and its length, and answers where the record begins.
    const std::uint8_t* TakeRecord(std::uint32_t& size) {
        size = Take<std::uint32_t>();
        if (size > m_input.size())
            Fail("an object's record runs past the end of the data");
        // The exchange moves the input past the record but answers the old view, which begins at
        // the record.
        return std::exchange(m_input, m_input.subspan(size)).data();
    }

    std::string ReadToken() {
        switch (YlmTokenKind{m_input.front()}) {
        case YlmTokenKind::k8Bit:
            // The stream keeps the width but not the sign, so a stored 8-bit -1 shows as u8:255
            // and a true flag as u8:1.
            return "u8:" + std::to_string(Read<std::uint8_t>());
        case YlmTokenKind::k16Bit:
            return "u16:" + std::to_string(Read<std::uint16_t>());
        case YlmTokenKind::k32Bit:
            return "u32:" + std::to_string(Read<std::uint32_t>());
        case YlmTokenKind::kDouble: {
            char text[32];
            // Gives the shortest text that reads back as the same number. No terminator is
            // written, so the end pointer bounds the string.
            return {text, std::to_chars(text, std::end(text), Read<double>()).ptr};
        }
        case YlmTokenKind::kText:
            return '"' + Hqx::MakeNarrowString(Read<std::wstring>()) + '"';
        case YlmTokenKind::kNarrowText:
            return '\'' + Read<std::string>() + '\'';
        case YlmTokenKind::kGuid:
            return Hqx::MakeNarrowString(Read<HqxGUID>().ToString());
        default:
            // Also refuses unknown kinds. The index is taken raw because `ReadIndex` would test it
            // against an address table that this reader does not fill.
            Expect(YlmTokenKind::kIndex);
            return '@' + std::to_string(Take<std::uint32_t>());
        }
    }
};

} // namespace

std::size_t HeadSize(std::size_t classCount) {
    constexpr std::size_t kGuidValue = 1 + 2 * sizeof(std::uint64_t);
    constexpr std::size_t kFixed = kSealSize + sizeof(std::uint16_t) + kGuidValue + 3 * sizeof(std::uint32_t);
    // Comes to 55 bytes and 19 more for each class, so 93 for two classes. It must change along
    // with `HeadWriter::Run`.
    return kFixed + classCount * (kGuidValue + sizeof(std::uint16_t));
}

YlmBytes AssembleHead(const Head& head, std::uint32_t entryCount) {
    return HeadWriter().Run(head, entryCount);
}

void PutExternalRow(std::uint8_t* row, std::uint32_t id, const HqxGUID& segment) {
    // The row must have room for `kExternalRowSize`, 25 bytes. Class number and id are raw, while
    // the GUID carries its token kind, which `ReadEntry` checks.
    row = PutRaw(PutRaw(row, kExternal), id);
    PutRaw(PutRaw(PutRaw(row, YlmTokenKind::kGuid), segment.High()), segment.Low());
}

HqxGUID Entry::Segment() const {
    return HqxGUID::FromHalves(TakeRaw<std::uint64_t>(data), TakeRaw<std::uint64_t>(data + sizeof(std::uint64_t)));
}

Contents TakeApart(Span bytes) {
    return Reader(bytes).ReadContents();
}

} // namespace Ylm::Format

std::vector<YlmDecodedObject> Ylm::DecodeStream(std::span<const std::uint8_t> bytes) {
    const Format::Contents contents = Format::TakeApart(bytes);
    std::vector<YlmDecodedObject> objects;
    std::uint32_t index = 0;
    for (const Format::Entry& entry : contents.entries) {
        // Externals are counted although they are left out of the result, so that the numbers
        // agree with the indexes in the tokens. An object, an external and an object come out as 1
        // and 3.
        ++index;
        if (!entry.IsExternal())
            objects.push_back(
                {index, contents.classes[entry.classNumber].guid, Format::Reader(entry.Fields()).ReadTokens()});
    }
    return objects;
}

void Ylm::SealStream(YlmBytes& bytes) {
    if (bytes.size() < Format::kSealSize)
        return;
    const std::uint64_t seal[] = {Format::kMagic, bytes.size(),
                                  Format::ChecksumOf(std::span(bytes).subspan(Format::kSealSize))};
    // Overwrites only the first 24 bytes, which the checksum leaves out, so sealing again after a
    // change is possible.
    std::memcpy(bytes.data(), seal, sizeof seal);
}
