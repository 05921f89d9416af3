#pragma once

#include <vexadil/Export.h>

#include <Ylm/Ref.h>

#include <map>
#include <vector>

class KZxXLSDeselTable;

/// One edit of a table, and the range of cells that it concerns, both ends included.
class VEXADIL_API TableHistItem {
public:
    virtual ~TableHistItem() = default;

    /// The caller owns the copy.
    virtual TableHistItem* Clone() const = 0;

    std::int32_t startRow() const { return m_startRow; }
    std::int32_t startCol() const { return m_startCol; }
    std::int32_t endRow() const { return m_endRow; }
    std::int32_t endCol() const { return m_endCol; }

protected:
    TableHistItem(std::int32_t startRow, std::int32_t startCol, std::int32_t endRow, std::int32_t endCol)
        : m_startRow(startRow), m_startCol(startCol), m_endRow(endRow), m_endCol(endCol) {}
    TableHistItem(const TableHistItem&) = default;
    TableHistItem& operator=(const TableHistItem&) = default;

private:
    std::int32_t m_startRow = 0;
    std::int32_t m_startCol = 0;
    std::int32_t m_endRow = 0;
    std::int32_t m_endCol = 0;
};

/// The insertion or removal of a row or a column.
class VEXADIL_API AddRemoveRangeItem : public TableHistItem {
public:
    AddRemoveRangeItem(bool add, std::int32_t startRow, std::int32_t startCol, std::int32_t endRow, std::int32_t endCol)
        : TableHistItem(startRow, startCol, endRow, endCol), m_isAdd(add) {}

    TableHistItem* Clone() const override { return new AddRemoveRangeItem(*this); }
    bool IsAdd() const { return m_isAdd; }

private:
    bool m_isAdd = false;
};

/// Two rows that changed places. The range is the whole table.
class VEXADIL_API SwapRowItem : public TableHistItem {
public:
    SwapRowItem(std::int32_t row1, std::int32_t row2, std::int32_t startRow, std::int32_t startCol, std::int32_t endRow,
                std::int32_t endCol)
        : TableHistItem(startRow, startCol, endRow, endCol), m_row1(row1), m_row2(row2) {}

    TableHistItem* Clone() const override { return new SwapRowItem(*this); }
    std::int32_t Row1() const { return m_row1; }
    std::int32_t Row2() const { return m_row2; }

private:
    std::int32_t m_row1 = 0;
    std::int32_t m_row2 = 0;
};

/// Owns the recorded edits of every spreadsheet-backed table in the process.
class VEXADIL_API TableHistMgr {
public:
    /// Made on first use and never destroyed.
    static TableHistMgr* TableHistory();

    TableHistMgr(const TableHistMgr&) = delete;
    TableHistMgr& operator=(const TableHistMgr&) = delete;

    /// Switching on registers the table. Either way it keeps what has been recorded.
    void EnableHist(YlmRef<KZxXLSDeselTable> table, bool isOn);
    bool IsEnabled(YlmRef<KZxXLSDeselTable> table) const;
    /// Takes the item. It is deleted at once when recording is off or one of its four coordinates is -1.
    void AddHist(YlmRef<KZxXLSDeselTable> table, TableHistItem* item);
    /// Oldest first, and valid until the table's `ClearHist`. A table without history gets an empty list of its own,
    /// valid until the table goes and emptied again for the next caller.
    std::vector<TableHistItem*>& History(YlmRef<KZxXLSDeselTable> table);

private:
    friend class KZxXLSDeselTable;

    struct Entry {
        bool isEnabled = true;
        std::vector<TableHistItem*> items;
    };

    TableHistMgr() = default;
    void Unregister(const YlmRef<KZxXLSDeselTable>& table);

    std::map<YlmRef<KZxXLSDeselTable>, Entry> m_entries;
    /// What `History` answers for a table without history.
    std::map<YlmRef<KZxXLSDeselTable>, std::vector<TableHistItem*>> m_unrecorded;
};
