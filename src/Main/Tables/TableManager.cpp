/*
 * Keeps a design unit's tables in the order they were added and treats the front one as active, so
 * removing that one makes the next oldest active.
 */
#include <vexadil/tables/TableManager.h>

#include <Main/Object/RefLists.h>
#include <Main/Startup/ClassDefinition.h>

KZX_DEFINE_CLASS(KZxDeselTableMgr, "182D1C40-45FE-11D4-B3B0-0060B0FBDAAE", 0, kYlmConcreteClass);

bool KZxDeselTableMgr::AddTable(YlmRef<KZxDeselTable> table) {
    m_tables.push_back(std::move(table));
    return true;
}

bool KZxDeselTableMgr::RemoveTable(YlmRef<KZxDeselTable> table) {
    EraseFirst(m_tables, table);
    return true;
}

YlmRef<KZxDeselTable> KZxDeselTableMgr::GetActiveTable() const {
    return m_tables.empty() ? nullptr : m_tables.front();
}
