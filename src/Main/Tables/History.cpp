#include <vexadil/tables/History.h>

namespace {

/// An edit of a table without rows or columns has a range that ends at -1.
bool HasRange(const TableHistItem& item) {
    return item.startRow() != -1 && item.startCol() != -1 && item.endRow() != -1 && item.endCol() != -1;
}

} // namespace

TableHistMgr* TableHistMgr::TableHistory() {
    static TableHistMgr* const instance = new TableHistMgr;
    return instance;
}

void TableHistMgr::EnableHist(YlmRef<KZxXLSDeselTable> table, bool isOn) {
    if (table.HasTarget() && (isOn || m_entries.contains(table)))
        m_entries[table].isEnabled = isOn;
}

bool TableHistMgr::IsEnabled(YlmRef<KZxXLSDeselTable> table) const {
    const auto found = m_entries.find(table);
    return found != m_entries.end() && found->second.isEnabled;
}

void TableHistMgr::AddHist(YlmRef<KZxXLSDeselTable> table, TableHistItem* item) {
    if (item && HasRange(*item) && IsEnabled(table))
        History(table).push_back(item);
    else
        delete item;
}

std::vector<TableHistItem*>& TableHistMgr::History(YlmRef<KZxXLSDeselTable> table) {
    const auto found = m_entries.find(table);
    if (found != m_entries.end())
        return found->second.items;
    // The list is writable, so each table gets its own, emptied for each caller: what one caller puts there no other
    // sees. What was put there is not the manager's to delete.
    std::vector<TableHistItem*>& none = m_unrecorded[table];
    none.clear();
    return none;
}

void TableHistMgr::Unregister(const YlmRef<KZxXLSDeselTable>& table) {
    m_unrecorded.erase(table);
    if (const auto entry = m_entries.extract(table)) {
        for (const TableHistItem* item : entry.mapped().items)
            delete item;
    }
}
