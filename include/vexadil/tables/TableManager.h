#pragma once

#include <vexadil/object/Object.h>

#include <vector>

class KZxDeselTable;

/// Lists the part-family tables of a design unit. It owns none of them.
class VEXADIL_API KZxDeselTableMgr : public KZxObject {
    YLM_DECLARE_CLASS(KZxDeselTableMgr, KZxObject)

    KZxDeselTableMgr() = default;
    explicit KZxDeselTableMgr(const YlmStream* stream) : KZxObject(stream) {}

    /// Appends, also a table that is listed already. Always true.
    bool AddTable(YlmRef<KZxDeselTable> table);
    /// Drops the table's first entry, if it has one. Always true.
    bool RemoveTable(YlmRef<KZxDeselTable> table);
    std::vector<YlmRef<KZxDeselTable>> GetTables() const { return m_tables; }
    /// The first table, or null.
    YlmRef<KZxDeselTable> GetActiveTable() const;

    void Save(YlmStream& stream) const;
    void Load(YlmStream& stream);
    void FixPtrs(YlmMetaContext& context);
    HqxResult Clone(KZxDeselTableMgr* target, YlmCloneCommander* commander) const;

private:
    std::vector<YlmRef<KZxDeselTable>> m_tables;
};
