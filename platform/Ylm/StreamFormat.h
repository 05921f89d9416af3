#pragma once

// The layout of a stored segment, shared by the saver, the loader and the decoder. See docs/stream-format.md.

#include <Ylm/Persistence.h>

namespace Ylm::Format {

constexpr std::uint64_t kMagic = 0x01'4C'44'58'56'4D'4C'59; // "YLMVXDL" and the version of this layout
/// The magic number, the length of the whole stream and the checksum of what follows.
constexpr std::size_t kSealSize = 3 * sizeof(std::uint64_t);
/// In place of a class number: the entry names an object of another segment.
constexpr std::uint32_t kExternal = 0xFFFFFFFF;

struct StoredClass {
    HqxGUID guid;
    std::uint16_t revision = 0;
};

/// Everything before the entries.
struct Head {
    std::uint16_t auxDataVersion = 0;
    HqxGUID segment;
    std::uint32_t lastId = 0;
    std::vector<StoredClass> classes;
};

/// The bytes of `Head` with the seal and the count of entries, for so many classes.
std::size_t HeadSize(std::size_t classCount);
/// The stream up to its first entry, the seal left blank.
YlmBytes AssembleHead(const Head& head, std::uint32_t entryCount);

// An entry's row is its class number and id, then for an object the length and bytes of its fields and then of its
// auxiliary data; for an external entry, the GUID value of its segment.
constexpr std::size_t kRowStart = 2 * sizeof(std::uint32_t);
constexpr std::size_t kExternalRowSize = kRowStart + 1 + 2 * sizeof(std::uint64_t);
void PutExternalRow(std::uint8_t* row, std::uint32_t id, const HqxGUID& segment);

/// What one index stands for, as a view of its row in the stream.
struct Entry {
    std::uint32_t classNumber = 0;
    std::uint32_t id = 0;
    std::uint32_t fieldsSize = 0;
    std::uint32_t auxDataSize = 0;
    /// The fields, which the auxiliary data follows after its length; or the two halves of an external's GUID.
    const std::uint8_t* data = nullptr;

    bool IsExternal() const { return classNumber == kExternal; }
    std::span<const std::uint8_t> Fields() const { return {data, fieldsSize}; }
    std::span<const std::uint8_t> AuxData() const { return {data + fieldsSize + sizeof(std::uint32_t), auxDataSize}; }
    /// Of an external entry.
    HqxGUID Segment() const;
};

struct Contents : Head {
    std::vector<Entry> entries; ///< Index 1 comes first.
};

/// Checks the seal and the framing. The result points into `bytes`.
Contents TakeApart(std::span<const std::uint8_t> bytes);

/// What the auxiliary-data helpers answer from.
extern YlmVMeta* objectInHand;
extern std::uint16_t auxVersionInHand;

} // namespace Ylm::Format
