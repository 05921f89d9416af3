#pragma once

#include <Ylm/AuxData.h>
#include <Ylm/Stream.h>

#include <functional>
#include <map>

/// Writes a document as an older or a foreign program would have. The library itself has no old writers.
struct YlmSaveOptions {
    using Writer = std::function<void(const YlmVMeta* object, YlmStream& stream)>;

    /// The revision to record for a class level.
    std::map<const YlmMetaType*, std::uint16_t> revisions;
    /// Replaces a level's `Save`, so it starts with `SaveBaseOnly`.
    std::map<const YlmMetaType*, Writer> writers;
    /// The class to store an object as: an alias, or a GUID that nobody knows.
    std::map<YlmRefBase, HqxGUID> storedClasses;
    std::uint16_t auxDataVersion = YlmAuxData::c_CurrentBuildVer;
};

/// A stored object in readable form.
struct YlmDecodedObject {
    std::uint32_t index = 0;
    HqxGUID classGuid;
    /// One for each value: `u8:1`, `u16:3`, `u32:7`, `2.5`, `"text"`, `'narrow'`, `{GUID}`, or `@4` for an index.
    std::vector<std::string> tokens;

    bool operator==(const YlmDecodedObject&) const = default;
};

namespace Ylm {

/// Stores the segment's objects, and those in no segment or a transient one that they refer to.
/// A reference to a deleted object or to one of a transient class is stored as null.
VEXADIL_PLATFORM_API YlmBytes SaveSegment(YlmSegment& segment, const YlmSaveOptions& options = {});

/// Fills an empty segment. `afterFixUp` runs when all objects are linked and none is post-restored yet: the place for
/// a host to pick up its roots. On failure it throws `HqxException` and leaves the segment empty.
VEXADIL_PLATFORM_API void LoadSegment(YlmSegment& segment, std::span<const std::uint8_t> bytes,
                                      const std::function<void(YlmSegment&)>& afterFixUp = {});

/// Lists the stored fields without constructing anything.
VEXADIL_PLATFORM_API std::vector<YlmDecodedObject> DecodeStream(std::span<const std::uint8_t> bytes);

/// Makes the length and checksum fit bytes that were changed on purpose.
VEXADIL_PLATFORM_API void SealStream(YlmBytes& bytes);

} // namespace Ylm
