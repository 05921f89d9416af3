#pragma once

#include <vexadil/Export.h>

#include <Ylm/Ref.h>

#include <memory>
#include <string>
#include <vector>

class KZxDeselTable;

/// The base of whatever the host attaches to a cell. It lasts until the cell's text changes.
class VEXADIL_API KZxTableInfo {
public:
    virtual ~KZxTableInfo() = default;

    /// The caller owns the copy.
    virtual KZxTableInfo* Clone() = 0;

protected:
    /// Null for a cell that is out of range.
    static KZxTableInfo* GetTableInfo(YlmRef<KZxDeselTable> table, std::int32_t row, std::int32_t col);
    /// The cell owns `info` in place of its former one. Out of range, `info` stays the caller's.
    static void SetTableInfo(YlmRef<KZxDeselTable> table, std::int32_t row, std::int32_t col, KZxTableInfo* info);
};

/// One cell of a part-family table. A copy has a clone of the table info.
class VEXADIL_API KZxDeselTableField {
public:
    KZxDeselTableField() = default;
    KZxDeselTableField(const KZxDeselTableField& other);
    KZxDeselTableField(KZxDeselTableField&&) noexcept = default;
    KZxDeselTableField& operator=(const KZxDeselTableField& other);
    KZxDeselTableField& operator=(KZxDeselTableField&&) noexcept = default;

    std::wstring GetData() const { return m_data; }
    /// Also deletes the table info and marks the cell for export.
    void SetData(const std::wstring& text);

    bool IsEditable() const { return m_isEditable; }
    /// Whether the cell has changed since the last export to the spreadsheet.
    bool NeedsExport() const { return m_needsExport; }
    bool IsDouble() const { return m_isDouble; }
    double GetDoubleData() const { return m_doubleValue; }
    /// Null when the cell has none.
    KZxTableInfo* GetTableInfo() const { return m_info.get(); }

    /// These three also mark the cell for export.
    void SetEditable(bool isEditable);
    void SetDouble(bool isDouble);
    void SetDoubleData(double value);

private:
    friend class KZxDeselTable;
    friend class KZxTableInfo;

    std::wstring m_data;
    bool m_isEditable = true;
    bool m_needsExport = true;
    bool m_isDouble = false;
    double m_doubleValue = 0.0;
    std::unique_ptr<KZxTableInfo> m_info;
};

using KZxDeselTableRow = std::vector<KZxDeselTableField>;
/// A row of a snapshot.
using KZxDeselTableRowDesc = KZxDeselTableRow;
