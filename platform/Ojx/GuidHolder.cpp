/*
 * Keeps two separate maps from a template's extended GUID to its name table, one for each kind of
 * segment, and hands them out by reference, so what is entered through one accessor is not found
 * through the other.
 */
#include <Ojx/GuidHolder.h>

#include <Os/Immortal.h>
#include <Ylm/Segment.h>

namespace {

struct Holders {
    OjxGuidHolder transacting;
    OjxGuidHolder nonTransacting;
};

} // namespace

OjxExtendedGUID OjxMakeExtendedGUID(const YlmSegment* segment, const HqxGUID& guid) {
    return {segment ? segment->GetGuid() : HqxGUID(), guid};
}

YlmRef<OjxNameTable> OjxGuidHolder::GetNameTable(const OjxExtendedGUID& guid) const {
    const auto found = m_tables.find(guid);
    return found == m_tables.end() ? nullptr : found->second.GetTarget();
}

void OjxGuidHolder::SetNameTable(const OjxExtendedGUID& guid, YlmRef<OjxNameTable> table) {
    // Each insertion first sweeps out the entries that have lost their target, so that keys of
    // vanished tables do not pile up.
    std::erase_if(m_tables, [](const auto& entry) { return !entry.second.HasTarget(); });
    m_tables[guid] = std::move(table);
}

OjxGuidHolder& OjxGuidHolderForTransactingSeg() {
    return Os::Immortal<Holders>().transacting;
}

OjxGuidHolder& OjxGuidHolderForNonTransactingSeg() {
    return Os::Immortal<Holders>().nonTransacting;
}
