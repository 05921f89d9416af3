#pragma once

#include <Ylm/Ref.h>

#include <vector>

/// Gives stable names to the objects of a template. The template owns its table.
class VEXADIL_PLATFORM_API OjxNameTable : public YlmIDed {
    YLM_DECLARE_CLASS(OjxNameTable, YlmIDed)

    void AddEntry(YlmRef<YlmIDed> object) { m_entries.push_back(std::move(object)); }
    /// An entry's position is its name. The table does not own the objects, so an entry may have no target.
    const std::vector<YlmRef<YlmIDed>>& Entries() const { return m_entries; }

    void Save(YlmStream& stream) const;
    void Load(YlmStream& stream);
    void FixPtrs(YlmMetaContext& context);
    HqxResult Clone(OjxNameTable* target, YlmCloneCommander* commander) const;

private:
    std::vector<YlmRef<YlmIDed>> m_entries;
};
