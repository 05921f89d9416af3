#include <vexadil/tables/Cell.h>

#include <vexadil/tables/Table.h>

KZxTableInfo* KZxTableInfo::GetTableInfo(YlmRef<KZxDeselTable> table, std::int32_t row, std::int32_t col) {
    const KZxDeselTableField* cell = table.HasTarget() ? table->Cell(row, col) : nullptr;
    return cell ? cell->GetTableInfo() : nullptr;
}

void KZxTableInfo::SetTableInfo(YlmRef<KZxDeselTable> table, std::int32_t row, std::int32_t col, KZxTableInfo* info) {
    KZxDeselTableField* cell = table.HasTarget() ? table->Cell(row, col) : nullptr;
    if (cell && cell->GetTableInfo() != info)
        cell->m_info.reset(info);
}

KZxDeselTableField::KZxDeselTableField(const KZxDeselTableField& other)
    : m_data(other.m_data), m_isEditable(other.m_isEditable), m_needsExport(other.m_needsExport),
      m_isDouble(other.m_isDouble), m_doubleValue(other.m_doubleValue),
      m_info(other.m_info ? other.m_info->Clone() : nullptr) {}

KZxDeselTableField& KZxDeselTableField::operator=(const KZxDeselTableField& other) {
    if (this != &other)
        *this = KZxDeselTableField(other);
    return *this;
}

void KZxDeselTableField::SetData(const std::wstring& text) {
    m_data = text;
    m_info.reset();
    m_needsExport = true;
}

void KZxDeselTableField::SetEditable(bool isEditable) {
    m_isEditable = isEditable;
    m_needsExport = true;
}

void KZxDeselTableField::SetDouble(bool isDouble) {
    m_isDouble = isDouble;
    m_needsExport = true;
}

void KZxDeselTableField::SetDoubleData(double value) {
    m_doubleValue = value;
    m_needsExport = true;
}
