#include <vexadil/tables/Table.h>

#include <vexadil/object/Node.h>

#include <Main/Startup/ClassDefinition.h>
#include <Main/Tables/Rows.h>

#include <Ylm/Segment.h>

#include <optional>

KZX_DEFINE_CLASS(KZxDeselTable, "182D1C66-45FE-11D4-B3B0-0060B0FBDAAE", 4, kYlmAbstractClass);
KZX_DEFINE_TRANSIENT_CLASS(KZxBendDeselTable);
KZX_DEFINE_CLASS(KZxNamingScheme, "EB44BFCE-5BA1-4D87-A5CC-835AFBB363A6", 0, kYlmUnidentifiedClass);

namespace {

std::optional<std::uint32_t> specialNodeId;

/// Null without a scheme, and for one of a transient class.
KZxNamingScheme* CloneInto(YlmSegment* segment, const KZxNamingScheme* scheme) {
    if (!scheme)
        return nullptr;
    YlmCloneCommander commander;
    commander.Map(Ylm::SegmentOf(scheme), segment);
    commander.Add(scheme);
    commander.CloneObjects();
    return commander.CloneOf(scheme).GetTarget();
}

} // namespace

KZxDeselTableRow KZxDeselTable::BlankRow(std::int32_t width) {
    return KZxDeselTableRow(std::max(width, 0));
}

const KZxDeselTableField* KZxDeselTable::Cell(std::int32_t row, std::int32_t col) const {
    return FindCell(m_rows, row, col);
}

KZxDeselTableField* KZxDeselTable::Cell(std::int32_t row, std::int32_t col) {
    return const_cast<KZxDeselTableField*>(FindCell(m_rows, row, col));
}

std::wstring KZxDeselTable::GetField(std::int32_t row, std::int32_t col) const {
    const KZxDeselTableField* cell = Cell(row, col);
    return cell ? cell->GetData() : std::wstring();
}

bool KZxDeselTable::CanEditCell(std::int32_t row, std::int32_t col) const {
    const KZxDeselTableField* cell = Cell(row, col);
    return !cell || cell->IsEditable();
}

bool KZxDeselTable::IsDoubleCell(std::int32_t row, std::int32_t col) const {
    const KZxDeselTableField* cell = Cell(row, col);
    return !cell || cell->IsDouble();
}

bool KZxDeselTable::NeedExportCell(std::int32_t row, std::int32_t col) const {
    const KZxDeselTableField* cell = Cell(row, col);
    return cell && cell->NeedsExport();
}

double KZxDeselTable::GetDoubleData(std::int32_t row, std::int32_t col) const {
    const KZxDeselTableField* cell = Cell(row, col);
    return cell ? cell->GetDoubleData() : 0.0;
}

bool KZxDeselTable::GetRow(std::int32_t row, KZxDeselTableRow& out) const {
    if (!RowInRange(row))
        return false;
    out = KZxDeselTableRow(NumCols());
    for (std::int32_t col = 0; ColInRange(col); ++col)
        out[col].SetData(GetField(row, col));
    return true;
}

void KZxDeselTable::SetField(std::int32_t row, std::int32_t col, const std::wstring& text) {
    KZxDeselTableField* cell = Cell(row, col);
    if (!cell || cell->m_data == text)
        return;
    cell->SetData(text);
    m_verification = kUnverified;
    m_customState = kNoCustomState;
    m_needsExport = true;
}

void KZxDeselTable::SetDoubleCell(std::int32_t row, std::int32_t col, bool isDouble) {
    KZxDeselTableField* cell = Cell(row, col);
    if (!cell || cell->IsDouble() == isDouble)
        return;
    cell->SetDouble(isDouble);
    m_needsExport = true;
}

void KZxDeselTable::SetEditCell(std::int32_t row, std::int32_t col, bool isEditable) {
    if (KZxDeselTableField* cell = Cell(row, col))
        cell->SetEditable(isEditable);
}

void KZxDeselTable::SetDoubleData(std::int32_t row, std::int32_t col, double value) {
    if (KZxDeselTableField* cell = Cell(row, col))
        cell->SetDoubleData(value);
}

void KZxDeselTable::PlaceRow(std::int32_t row, KZxDeselTableRow cells) {
    m_rows.insert(RowInRange(row) ? m_rows.begin() + row : m_rows.end(), std::move(cells));
    m_verification = kUnverified;
    m_needsExport = true;
}

void KZxDeselTable::EndCustomState(CustomState state) {
    if (m_customState == state)
        m_customState = kNoCustomState;
}

void KZxDeselTable::InsertRow(std::int32_t row) {
    if (row >= 0)
        PlaceRow(row, KZxDeselTableRow(NumCols()));
}

void KZxDeselTable::InsertRow(std::int32_t row, const KZxDeselTableRow& cells) {
    if (row < 0)
        return;
    PlaceRow(row, cells);
    EndCustomState(kCustomUntilRowAdded);
}

void KZxDeselTable::RemoveRow(std::int32_t row) {
    if (!RowInRange(row))
        return;
    m_rows.erase(m_rows.begin() + row);
    EndCustomState(kCustomUntilRemoval);
    m_needsExport = true;
}

void KZxDeselTable::InsertColumn(std::int32_t col) {
    if (col < 0)
        return;
    const std::int32_t place = ColInRange(col) ? col : static_cast<std::int32_t>(NumCols());
    for (KZxDeselTableRow& cells : m_rows)
        cells.emplace(HasIndex(cells, place) ? cells.begin() + place : cells.end());
    m_verification = kUnverified;
    m_needsExport = true;
}

void KZxDeselTable::RemoveColumn(std::int32_t col) {
    if (!ColInRange(col))
        return;
    for (KZxDeselTableRow& cells : m_rows) {
        if (HasIndex(cells, col))
            cells.erase(cells.begin() + col);
    }
    EndCustomState(kCustomUntilRemoval);
    m_needsExport = true;
}

void KZxDeselTable::SwapRow(std::int32_t first, std::int32_t second) {
    if (!RowInRange(first) || !RowInRange(second))
        return;
    m_rows[first].swap(m_rows[second]);
    m_needsExport = true;
}

void KZxDeselTable::Clear() {
    if (NumCols() == 0)
        return;
    m_rows.clear();
    m_verification = kUnverified;
    m_customState = kNoCustomState;
    m_needsExport = true;
}

void KZxDeselTable::CopyDataFrom(YlmRef<KZxDeselTable> source) {
    if (!source.HasTarget() || source.GetTarget() == this)
        return;
    SetFlags(source->GetFlags());
    m_rows = source->m_rows;
    m_needsImport = source->m_needsImport;
    m_needsExport = source->m_needsExport;
    SetExternalSourceName(source->m_externalSourceName, source->m_dataStartCell);
    m_verification = source->m_verification;
    m_version = source->m_version;
    m_customState = source->m_customState;
    m_namingScheme.reset(CloneInto(Ylm::SegmentOf(this), source->GetNamingScheme()));
    m_startColumn = source->m_startColumn;
}

void KZxDeselTable::SetNeedExportExcel(bool needsExport) {
    if (m_needsExport && !needsExport) {
        for (KZxDeselTableRow& cells : m_rows) {
            for (KZxDeselTableField& cell : cells)
                cell.m_needsExport = false;
        }
    }
    m_needsExport = needsExport;
}

void KZxDeselTable::SetExternalSourceName(const std::wstring& name, const wchar_t* startCell) {
    m_externalSourceName = name;
    m_dataStartCell = startCell;
}

void KZxDeselTable::SetNamingScheme(KZxNamingScheme* scheme) {
    m_namingScheme.release();
    m_namingScheme.reset(scheme);
}

void KZxDeselTable::InitializeFactoryRefAndReactor(bool observe) {
    m_factoryRef.BindInstance(this);
    if (observe)
        m_factoryRef.Reactor().ObserveFactory();
    m_factoryRef.SetTable(this);
}

std::uint32_t KZxDeselTable::GetSpecialqPieceNodeId(bool* isSet) {
    if (isSet)
        *isSet = specialNodeId.has_value();
    return specialNodeId.value_or(kNoSpecialNodeId);
}

void KZxDeselTable::SetSpecialqPieceNodeId(std::uint32_t id) {
    specialNodeId = id;
}

void KZxDeselTable::ResetSpecialqPieceNodeId() {
    specialNodeId.reset();
}
