#include <vexadil/tables/Descriptors.h>

#include <Main/Startup/ClassDefinition.h>
#include <Main/Tables/Rows.h>

KZX_DEFINE_CLASS(KZxDeselRowDescriptor, "0326C921-93E8-11D4-B3EB-0060B0FBDAAE", 1, kYlmConcreteClass);

KZxDeselTableDesc::KZxDeselTableDesc(const KZxDeselTable& table)
    : m_rows(table.m_rows), m_verification(table.GetVerified()), m_version(table.TableVersion()), m_table(&table),
      m_dataStartCell(table.m_dataStartCell ? table.m_dataStartCell : L"") {}

const KZxDeselTableField& KZxDeselTableDesc::GetField(std::int32_t row, std::int32_t col) const {
    static const KZxDeselTableField blank;
    const KZxDeselTableField* cell = FindCell(m_rows, row, col);
    return cell ? *cell : blank;
}

bool KZxDeselTableDesc::GetRow(std::int32_t row, KZxDeselTableRowDesc& out) const {
    if (!HasIndex(m_rows, row))
        return false;
    out = m_rows[row];
    return true;
}
