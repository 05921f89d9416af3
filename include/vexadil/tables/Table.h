#pragma once

#include <vexadil/object/Object.h>
#include <vexadil/tables/Cell.h>
#include <vexadil/tables/FactoryRef.h>
#include <vexadil/tables/NamingScheme.h>

#include <Ylm/Owned.h>

class KZxNode;
class TableHistItem;

/// The rows of a family of parts, and the flags that tell the host what has changed in them.
///
/// The cells are neither stored nor cloned: a loaded table is empty and needs an import. Row 0 fixes the width, and a
/// cell that a shorter row lacks is out of range. Out of range a query answers a default and an edit does nothing.
class VEXADIL_API KZxDeselTable : public KZxObject {
    YLM_DECLARE_CLASS(KZxDeselTable, KZxObject)

    /// The host gives these three further values. The first two are stored in 16 bits.
    enum TableVerification : std::int32_t { kUnverified = 0 };
    enum TableVersionType : std::int32_t { kFirstVersion = 0, kCurrentVersion = 3 };
    enum CustomState : std::int32_t { kNoCustomState = 0, kCustomUntilRemoval = 1, kCustomUntilRowAdded = 2 };

    static constexpr std::uint32_t kNoSpecialNodeId = 0xFFFFFF00;

    KZxDeselTable() = default;
    explicit KZxDeselTable(const YlmStream* stream) : KZxObject(stream) {}
    KZxDeselTable(const KZxDeselTable&) = delete;
    KZxDeselTable& operator=(const KZxDeselTable&) = delete;

    std::uint64_t NumRows() const { return m_rows.size(); }
    std::uint64_t NumCols() const { return m_rows.empty() ? 0 : m_rows.front().size(); }
    bool RowInRange(std::int32_t row) const { return row >= 0 && static_cast<std::uint64_t>(row) < NumRows(); }
    bool ColInRange(std::int32_t col) const { return col >= 0 && static_cast<std::uint64_t>(col) < NumCols(); }
    static KZxDeselTableRow BlankRow(std::int32_t width);

    /// A cell that is out of range is empty, editable, the number 0.0 and unchanged.
    std::wstring GetField(std::int32_t row, std::int32_t col) const;
    bool CanEditCell(std::int32_t row, std::int32_t col) const;
    bool IsDoubleCell(std::int32_t row, std::int32_t col) const;
    bool NeedExportCell(std::int32_t row, std::int32_t col) const;
    double GetDoubleData(std::int32_t row, std::int32_t col) const;
    /// Gives blank cells with the row's texts.
    bool GetRow(std::int32_t row, KZxDeselTableRow& out) const;

    /// A new text marks cell and table for export, and resets the verification and the custom state.
    void SetField(std::int32_t row, std::int32_t col, const std::wstring& text);
    /// A change marks cell and table for export.
    void SetDoubleCell(std::int32_t row, std::int32_t col, bool isDouble);
    /// These two mark only the cell.
    void SetEditCell(std::int32_t row, std::int32_t col, bool isEditable);
    void SetDoubleData(std::int32_t row, std::int32_t col, double value);

    /// Each of these marks the table for export. An insertion beyond the end appends, and resets the verification.
    virtual void InsertRow(std::int32_t row);
    /// Takes the cells as they are, whatever their number.
    virtual void InsertRow(std::int32_t row, const KZxDeselTableRow& cells);
    virtual void RemoveRow(std::int32_t row);
    virtual void InsertColumn(std::int32_t col);
    virtual void RemoveColumn(std::int32_t col);
    virtual void SwapRow(std::int32_t first, std::int32_t second);
    /// Leaves a table without columns as it is.
    virtual void Clear();

    /// This class keeps no history and takes no item; see `KZxXLSDeselTable`.
    virtual void EnableHist(bool /*isOn*/) {}
    virtual void ClearHist() {}
    virtual void CopyHist(std::vector<TableHistItem*>& /*out*/) {}
    virtual void ExecuteHist() {}
    virtual void AddHist(TableHistItem* /*item*/) {}

    /// Copies everything but the node and the factory reference. The naming scheme is cloned into this segment.
    virtual void CopyDataFrom(YlmRef<KZxDeselTable> source);

    bool GetNeedExportExcel() const { return m_needsExport; }
    /// Going from true to false also clears the mark of every cell.
    void SetNeedExportExcel(bool needsExport);
    bool GetNeedImportExcel() const { return m_needsImport; }
    void SetNeedImportExcel(bool needsImport) { m_needsImport = needsImport; }

    std::wstring GetExternalSourceName() const { return m_externalSourceName; }
    /// `startCell` is borrowed, by this table and by those that copy its data.
    void SetExternalSourceName(const std::wstring& name, const wchar_t* startCell);
    /// Null while there is no external source.
    const wchar_t* DataStartCell() const { return m_externalSourceName.empty() ? nullptr : m_dataStartCell; }
    std::int32_t GetStartExcelColumn() const { return m_startColumn; }
    void SetStartExcelColumn(std::int32_t column) { m_startColumn = column; }

    /// The node that stands for the table in the document.
    YlmRef<KZxNode> Node() const { return m_node; }
    void SetNode(YlmRef<KZxNode> node) { m_node = std::move(node); }

    TableVerification GetVerified() const { return m_verification; }
    void SetVerified(TableVerification verification) { m_verification = verification; }
    TableVersionType TableVersion() const { return m_version; }
    void SetTableVersion(TableVersionType version) { m_version = version; }
    CustomState GetCustomState() const { return m_customState; }
    void SetCustomState(CustomState state) { m_customState = state; }

    KZxNamingScheme* GetNamingScheme() const { return m_namingScheme.get(); }
    /// The table owns the scheme. Its former one is not deleted and becomes the caller's.
    void SetNamingScheme(KZxNamingScheme* scheme);

    /// Sets a new table up to follow its document's factory row; see `KZxFactoryRefReactor`.
    void InitializeFactoryRefAndReactor(bool observe);

    /// A process-wide value that is kept for the host. `isSet` may be null.
    static std::uint32_t GetSpecialqPieceNodeId(bool* isSet = nullptr);
    static void SetSpecialqPieceNodeId(std::uint32_t id);
    static void ResetSpecialqPieceNodeId();

    void Save(YlmStream& stream) const;
    void Load(YlmStream& stream);
    void LoadMigrate(YlmStream& stream) { Load(stream); }
    void FixPtrs(YlmMetaContext& context);
    void FixPtrsMigrate(YlmMetaContext& context) { FixPtrs(context); }
    HqxResult PostRestore(YlmMetaContext& context);
    HqxResult PostRestoreMigrate(YlmMetaContext& context);
    HqxResult Clone(KZxDeselTable* target, YlmCloneCommander* commander) const;

private:
    friend class KZxDeselTableDesc;
    friend class KZxTableInfo;

    /// Null out of range.
    const KZxDeselTableField* Cell(std::int32_t row, std::int32_t col) const;
    KZxDeselTableField* Cell(std::int32_t row, std::int32_t col);
    void PlaceRow(std::int32_t row, KZxDeselTableRow cells);
    void EndCustomState(CustomState state);

    std::vector<KZxDeselTableRow> m_rows;
    bool m_needsImport = false;
    bool m_needsExport = false;
    std::wstring m_externalSourceName;
    const wchar_t* m_dataStartCell = nullptr;
    YlmRef<KZxNode> m_node;
    TableVerification m_verification = kUnverified;
    TableVersionType m_version = kCurrentVersion;
    CustomState m_customState = kNoCustomState;
    YlmOwned<KZxNamingScheme> m_namingScheme;
    KZxFactoryRef m_factoryRef{this};
    std::int32_t m_startColumn = 0;
};

/// A bend table. It is never stored or cloned.
class VEXADIL_API KZxBendDeselTable : public KZxDeselTable {
    YLM_DECLARE_CLASS(KZxBendDeselTable, KZxDeselTable)
};
