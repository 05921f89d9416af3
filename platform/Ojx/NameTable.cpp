/*
 * Stores, loads, fixes up and clones a table's entries, each time after the base class has had its
 * turn; Save and Load must keep the same order.
 */
#include <Ojx/NameTable.h>

#include <Ylm/Meta.h>

YLM_REGISTER_CLASS(OjxNameTable, HqxGUID("6B0D52A4-93C7-4E1B-8F26-41D7A9C3E580"), 0, kYlmConcreteClass);

void OjxNameTable::Save(YlmStream& stream) const {
    SaveBaseOnly(this, stream);
    YlmStreamOut(stream, m_entries);
}

void OjxNameTable::Load(YlmStream& stream) {
    LoadBaseOnly(this, stream);
    YlmStreamIn(stream, m_entries);
}

void OjxNameTable::FixPtrs(YlmMetaContext& context) {
    FixPtrsBaseOnly(this, context);
    YlmFixPtrs(m_entries, context);
}

HqxResult OjxNameTable::Clone(OjxNameTable* target, YlmCloneCommander* commander) const {
    CloneBaseOnly(this, target, commander);
    // An entry's position is its name, so the clone relies on its entries standing in the source's
    // order.
    YlmCloneElements(m_entries, target->m_entries, commander);
    return {};
}
