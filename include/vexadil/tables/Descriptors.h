#pragma once

#include <vexadil/tables/Table.h>

/// A snapshot of a table: a plain value that later edits do not reach.
class VEXADIL_API KZxDeselTableDesc {
public:
    explicit KZxDeselTableDesc(const KZxDeselTable& table);

    std::uint64_t NumRows() const { return m_rows.size(); }
    std::uint64_t NumCols() const { return m_rows.empty() ? 0 : m_rows.front().size(); }
    /// A blank cell when out of range.
    const KZxDeselTableField& GetField(std::int32_t row, std::int32_t col) const;
    /// Copies the cells in full. False, with `out` untouched, when out of range.
    bool GetRow(std::int32_t row, KZxDeselTableRowDesc& out) const;

    KZxDeselTable::TableVerification GetVerified() const { return m_verification; }
    KZxDeselTable::TableVersionType TableVersion() const { return m_version; }
    const std::wstring& DataStartCell() const { return m_dataStartCell; }
    YlmRef<KZxDeselTable> GetTable() const { return m_table; }

private:
    std::vector<KZxDeselTableRowDesc> m_rows;
    KZxDeselTable::TableVerification m_verification = KZxDeselTable::kUnverified;
    KZxDeselTable::TableVersionType m_version = KZxDeselTable::kCurrentVersion;
    YlmRef<KZxDeselTable> m_table;
    std::wstring m_dataStartCell;
};

/// A heading row with one data row. Only their texts are stored, the shorter row padded to the length of the other.
class VEXADIL_API KZxDeselRowDescriptor : public KZxObject {
    YLM_DECLARE_CLASS(KZxDeselRowDescriptor, KZxObject)

    KZxDeselRowDescriptor(KZxDeselTableRow headingRow, KZxDeselTableRow dataRow,
                          KZxDeselTable::TableVersionType version)
        : m_version(version), m_headingRow(std::move(headingRow)), m_dataRow(std::move(dataRow)) {}
    explicit KZxDeselRowDescriptor(const YlmStream* stream) : KZxObject(stream) {}

    KZxDeselTableRow GetHeadingRow() const { return m_headingRow; }
    void SetHeadingRow(KZxDeselTableRow row) { m_headingRow = std::move(row); }
    KZxDeselTableRow GetDataRow() const { return m_dataRow; }
    void SetDataRow(KZxDeselTableRow row) { m_dataRow = std::move(row); }
    KZxDeselTable::TableVersionType TableVersion() const { return m_version; }

    void Save(YlmStream& stream) const;
    void Load(YlmStream& stream);
    void LoadMigrate(YlmStream& stream) { Load(stream); }
    HqxResult Clone(KZxDeselRowDescriptor* target, YlmCloneCommander* commander) const;

private:
    KZxDeselTable::TableVersionType m_version = KZxDeselTable::kFirstVersion;
    KZxDeselTableRow m_headingRow;
    KZxDeselTableRow m_dataRow;
};
