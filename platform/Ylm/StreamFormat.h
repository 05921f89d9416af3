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

/// What one index stands for.
struct Entry {
    std::uint32_t classNumber = 0;
    std::uint32_t id = 0;
    HqxGUID segment; ///< Of an external entry.
    std::span<const std::uint8_t> fields;
    std::span<const std::uint8_t> auxData;

    bool IsExternal() const { return classNumber == kExternal; }
};

struct Contents {
    std::uint16_t auxDataVersion = 0;
    HqxGUID segment;
    std::uint32_t lastId = 0;
    std::vector<StoredClass> classes;
    std::vector<Entry> entries; ///< Index 1 comes first.
};

YlmBytes Assemble(const Contents& contents);
/// Checks the seal and the framing. The result points into `bytes`.
Contents TakeApart(std::span<const std::uint8_t> bytes);

/// What the auxiliary-data helpers answer from.
extern YlmVMeta* objectInHand;
extern std::uint16_t auxVersionInHand;

} // namespace Ylm::Format
