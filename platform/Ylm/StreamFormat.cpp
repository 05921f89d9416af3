#include <Ylm/StreamFormat.h>

#include <Hqx/String.h>

#include <charconv>

namespace Ylm::Format {

YlmVMeta* objectInHand = nullptr;
std::uint16_t auxVersionInHand = YlmAuxData::c_CurrentBuildVer;

namespace {

using Span = std::span<const std::uint8_t>;

/// Every step is reversible, so a change within one word always shows.
std::uint64_t Checksum(Span bytes) {
    std::uint64_t sum = 0xCBF29CE484222325;
    const auto mix = [&sum](const std::uint8_t* start, std::size_t size) {
        std::uint64_t word = 0;
        std::memcpy(&word, start, size);
        sum = std::rotl(sum ^ word, 29) * 0x9E3779B97F4A7C15;
    };
    for (; bytes.size() >= sizeof sum; bytes = bytes.subspan(sizeof sum))
        mix(bytes.data(), sizeof sum);
    if (!bytes.empty())
        mix(bytes.data(), bytes.size());
    return sum;
}

class HeadWriter : YlmStream {
public:
    HeadWriter() : YlmStream(nullptr) {}

    YlmBytes Run(const Head& head, std::uint32_t entryCount) {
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
        return std::move(m_output);
    }
};

template <class T>
std::uint8_t* PutRaw(std::uint8_t* at, T value) {
    std::memcpy(at, &value, sizeof value);
    return at + sizeof value;
}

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
        CheckSeal();
        Contents contents;
        contents.auxDataVersion = Take<std::uint16_t>();
        Read(contents.segment);
        contents.lastId = Take<std::uint32_t>();
        contents.classes.resize(TakeRowCount());
        for (StoredClass& storedClass : contents.classes) {
            Read(storedClass.guid);
            storedClass.revision = Take<std::uint16_t>();
        }
        contents.entries.resize(TakeRowCount());
        for (Entry& entry : contents.entries)
            ReadEntry(entry, contents);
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
    void CheckSeal() {
        const std::size_t size = m_input.size();
        if (Take<std::uint64_t>() != kMagic)
            Fail("the data is not a stored segment");
        if (const auto stored = Take<std::uint64_t>(); stored != size)
            Fail("the length is " + std::to_string(size) + " bytes and should be " + std::to_string(stored));
        if (const auto stored = Take<std::uint64_t>(); stored != Checksum(m_input))
            Fail("the checksum does not match");
    }

    std::uint32_t TakeRowCount() {
        constexpr std::size_t kSmallestRow = 16;
        const auto count = Take<std::uint32_t>();
        if (count > m_input.size() / kSmallestRow)
            Fail("a table's count of " + std::to_string(count) + " does not fit the remaining data");
        return count;
    }

    void ReadEntry(Entry& entry, const Contents& contents) {
        entry.classNumber = Take<std::uint32_t>();
        entry.id = Take<std::uint32_t>();
        if (entry.IsExternal()) {
            Read<HqxGUID>();
            entry.data = m_input.data() - 2 * sizeof(std::uint64_t);
            return;
        }
        if (entry.classNumber >= contents.classes.size())
            Fail("an object's class is not in the class table");
        entry.data = TakeRecord(entry.fieldsSize);
        TakeRecord(entry.auxDataSize);
    }

    /// Skips a record and its length, and answers where the record begins.
    const std::uint8_t* TakeRecord(std::uint32_t& size) {
        size = Take<std::uint32_t>();
        if (size > m_input.size())
            Fail("an object's record runs past the end of the data");
        return std::exchange(m_input, m_input.subspan(size)).data();
    }

    std::string ReadToken() {
        switch (YlmTokenKind{m_input.front()}) {
        case YlmTokenKind::k8Bit:
            return "u8:" + std::to_string(Read<std::uint8_t>());
        case YlmTokenKind::k16Bit:
            return "u16:" + std::to_string(Read<std::uint16_t>());
        case YlmTokenKind::k32Bit:
            return "u32:" + std::to_string(Read<std::uint32_t>());
        case YlmTokenKind::kDouble: {
            char text[32];
            return {text, std::to_chars(text, std::end(text), Read<double>()).ptr};
        }
        case YlmTokenKind::kText:
            return '"' + Hqx::MakeNarrowString(Read<std::wstring>()) + '"';
        case YlmTokenKind::kNarrowText:
            return '\'' + Read<std::string>() + '\'';
        case YlmTokenKind::kGuid:
            return Hqx::MakeNarrowString(Read<HqxGUID>().ToString());
        default:
            Expect(YlmTokenKind::kIndex);
            return '@' + std::to_string(Take<std::uint32_t>());
        }
    }
};

} // namespace

std::size_t HeadSize(std::size_t classCount) {
    constexpr std::size_t kGuidValue = 1 + 2 * sizeof(std::uint64_t);
    constexpr std::size_t kFixed = kSealSize + sizeof(std::uint16_t) + kGuidValue + 3 * sizeof(std::uint32_t);
    return kFixed + classCount * (kGuidValue + sizeof(std::uint16_t));
}

YlmBytes AssembleHead(const Head& head, std::uint32_t entryCount) {
    return HeadWriter().Run(head, entryCount);
}

void PutExternalRow(std::uint8_t* row, std::uint32_t id, const HqxGUID& segment) {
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
                                  Format::Checksum(std::span(bytes).subspan(Format::kSealSize))};
    std::memcpy(bytes.data(), seal, sizeof seal);
}
