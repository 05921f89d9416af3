#include <vexadil/tables/SpreadsheetTable.h>

#include <Main/Startup/ClassDefinition.h>
#include <Main/Tables/Rows.h>

#include <Os/File.h>

KZX_DEFINE_CLASS(KZxXLSDeselTable, "182D1C8A-45FE-11D4-B3B0-0060B0FBDAAE", 3, kYlmConcreteClass);

namespace {

constexpr bool kAdd = true;
constexpr bool kRemove = false;

} // namespace

KZxXLSDeselTable::~KZxXLSDeselTable() {
    KZxXLSDeselTable::ClearHist();
}

bool KZxXLSDeselTable::ReadExcelFile(const std::wstring& path) {
    std::optional<std::vector<std::uint8_t>> bytes = Os::ReadWholeFile(path);
    if (bytes)
        m_bytes = std::move(*bytes);
    return bytes.has_value();
}

bool KZxXLSDeselTable::WriteExcelFile(const std::wstring& path) const {
    return !m_bytes.empty() && Os::WriteWholeFile(path, m_bytes);
}

void KZxXLSDeselTable::AddReferredExcelFile(const std::uint32_t& id) {
    if (std::ranges::find(m_referredFiles, id) == m_referredFiles.end())
        m_referredFiles.push_back(id);
}

std::uint32_t KZxXLSDeselTable::GetReferredExcelFile(std::int32_t index) const {
    return HasIndex(m_referredFiles, index) ? m_referredFiles[index] : 0;
}

void KZxXLSDeselTable::Record(const TableHistItem& edit) {
    if (TableHistMgr::TableHistory()->IsEnabled(this))
        AddHist(edit.Clone());
}

void KZxXLSDeselTable::InsertRow(std::int32_t row) {
    Record(AddRemoveRangeItem(kAdd, row, 0, row, LastCol()));
    KZxDeselTable::InsertRow(row);
}

void KZxXLSDeselTable::RemoveRow(std::int32_t row) {
    Record(AddRemoveRangeItem(kRemove, row, 0, row, LastCol()));
    KZxDeselTable::RemoveRow(row);
}

void KZxXLSDeselTable::InsertColumn(std::int32_t col) {
    Record(AddRemoveRangeItem(kAdd, 0, col, LastRow(), col));
    KZxDeselTable::InsertColumn(col);
}

void KZxXLSDeselTable::RemoveColumn(std::int32_t col) {
    Record(AddRemoveRangeItem(kRemove, 0, col, LastRow(), col));
    KZxDeselTable::RemoveColumn(col);
}

void KZxXLSDeselTable::SwapRow(std::int32_t first, std::int32_t second) {
    Record(SwapRowItem(first, second, 0, 0, LastRow(), LastCol()));
    KZxDeselTable::SwapRow(first, second);
}

void KZxXLSDeselTable::EnableHist(bool isOn) {
    TableHistMgr::TableHistory()->EnableHist(this, isOn);
}

void KZxXLSDeselTable::ClearHist() {
    TableHistMgr::TableHistory()->Unregister(this);
}

void KZxXLSDeselTable::CopyHist(std::vector<TableHistItem*>& out) {
    // Cloned first, since `out` may be the history itself.
    std::vector<TableHistItem*> clones;
    for (const TableHistItem* item : TableHistMgr::TableHistory()->History(this))
        clones.push_back(item->Clone());
    for (const TableHistItem* item : std::exchange(out, std::move(clones)))
        delete item;
}

void KZxXLSDeselTable::AddHist(TableHistItem* item) {
    TableHistMgr::TableHistory()->AddHist(this, item);
}

void KZxXLSDeselTable::CopyDataFrom(YlmRef<KZxDeselTable> source) {
    KZxDeselTable::CopyDataFrom(source);
    if (const auto* backed = Ylm::Cast<KZxXLSDeselTable>(source)) {
        m_bytes = backed->m_bytes;
        m_containerItemId = backed->m_containerItemId;
    }
}
