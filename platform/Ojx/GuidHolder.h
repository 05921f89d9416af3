#pragma once

#include <Ojx/NameTable.h>

#include <map>

/// A template's GUID, made unique among the open documents by that of its segment.
struct OjxExtendedGUID {
    HqxGUID segment;
    HqxGUID guid;

    auto operator<=>(const OjxExtendedGUID&) const = default;
};

/// The segment may be null.
VEXADIL_PLATFORM_API OjxExtendedGUID OjxMakeExtendedGUID(const YlmSegment* segment, const HqxGUID& guid);

/// Finds the name tables of templates that were stored before they referred to their tables themselves.
/// The host enters the tables while such a document loads.
class VEXADIL_PLATFORM_API OjxGuidHolder {
public:
    /// Null when there is none.
    YlmRef<OjxNameTable> GetNameTable(const OjxExtendedGUID& guid) const;
    void SetNameTable(const OjxExtendedGUID& guid, YlmRef<OjxNameTable> table);

private:
    std::map<OjxExtendedGUID, YlmRef<OjxNameTable>> m_tables;
};

VEXADIL_PLATFORM_API OjxGuidHolder& OjxGuidHolderForTransactingSeg();
VEXADIL_PLATFORM_API OjxGuidHolder& OjxGuidHolderForNonTransactingSeg();
