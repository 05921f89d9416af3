#pragma once

#include <vexadil/tables/History.h>
#include <vexadil/tables/Table.h>

/// A table whose content lives in a spreadsheet file, of which it keeps a copy. Reading the copy is the host's work.
class VEXADIL_API KZxXLSDeselTable : public KZxDeselTable {
    YLM_DECLARE_CLASS(KZxXLSDeselTable, KZxDeselTable)

    KZxXLSDeselTable() = default;
    explicit KZxXLSDeselTable(const YlmStream* stream) : KZxDeselTable(stream) {}
    /// Drops the history.
    ~KZxXLSDeselTable() override;

    /// False, with the bytes unchanged, unless the whole file could be read.
    bool ReadExcelFile(const std::wstring& path);
    /// False unless every byte was written. Without bytes it touches no file.
    bool WriteExcelFile(const std::wstring& path) const;
    std::uint64_t ExcelSize() const { return m_bytes.size(); }
    void ClearExcelData() { m_bytes = std::vector<std::uint8_t>(); }

    std::uint32_t GetCntrItemId() const { return m_containerItemId; }
    void ClearCntrItemId() { m_containerItemId = 0; }
    HqxGUID GetMemberPropertyGuid() const { return m_memberPropertyGuid; }
    void SetMemberPropertyGuid(const HqxGUID& guid) { m_memberPropertyGuid = guid; }
    /// These two flags are neither stored nor cloned.
    bool GetWasLegacy() const { return m_wasLegacy; }
    void SetWasLegacy(bool wasLegacy) { m_wasLegacy = wasLegacy; }
    bool GetWorkbookVisible() const { return m_isWorkbookVisible; }
    void SetWorkbookVisible(bool isVisible) { m_isWorkbookVisible = isVisible; }

    /// An id is listed once.
    void AddReferredExcelFile(const std::uint32_t& id);
    /// 0 when out of range.
    std::uint32_t GetReferredExcelFile(std::int32_t index) const;
    std::int32_t GetReferredExcelFilesCount() const { return static_cast<std::int32_t>(m_referredFiles.size()); }
    void ClearReferredExcelFiles() { m_referredFiles.clear(); }

    /// While history is on these are recorded first, even where the table then refuses them.
    void InsertRow(std::int32_t row) override;
    void RemoveRow(std::int32_t row) override;
    void InsertColumn(std::int32_t col) override;
    void RemoveColumn(std::int32_t col) override;
    void SwapRow(std::int32_t first, std::int32_t second) override;
    /// Not recorded.
    void InsertRow(std::int32_t row, const KZxDeselTableRow& cells) override { KZxDeselTable::InsertRow(row, cells); }

    void EnableHist(bool isOn) override;
    /// Deletes the recorded items and stops recording.
    void ClearHist() override;
    /// Deletes the items in `out` and fills it with clones, which the caller owns.
    void CopyHist(std::vector<TableHistItem*>& out) override;
    /// Takes the item.
    void AddHist(TableHistItem* item) override;

    /// Of this class's own data, only the bytes and the container item id.
    void CopyDataFrom(YlmRef<KZxDeselTable> source) override;

    void Save(YlmStream& stream) const;
    void Load(YlmStream& stream);
    void LoadMigrate(YlmStream& stream) { Load(stream); }
    HqxResult Clone(KZxXLSDeselTable* target, YlmCloneCommander* commander) const;

private:
    std::int32_t LastRow() const { return static_cast<std::int32_t>(NumRows()) - 1; }
    std::int32_t LastCol() const { return static_cast<std::int32_t>(NumCols()) - 1; }
    void Record(const TableHistItem& edit);

    std::vector<std::uint8_t> m_bytes;
    std::uint32_t m_containerItemId = 0;
    bool m_wasLegacy = false;
    std::vector<std::uint32_t> m_referredFiles;
    HqxGUID m_memberPropertyGuid;
    bool m_isWorkbookVisible = true;
};
