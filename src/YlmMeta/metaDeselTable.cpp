// Part-family tables, their manager and row descriptors. Each `Load` also reads the older revisions: a field that one
// lacks keeps the value that it was constructed with.

#include <vexadil/object/Node.h>
#include <vexadil/tables/Descriptors.h>
#include <vexadil/tables/SpreadsheetTable.h>
#include <vexadil/tables/TableManager.h>

#include <JWMx/Document.h>
#include <Ylm/Meta.h>

namespace {

/// The revisions in which fields first appeared.
constexpr std::uint16_t kTableWithVerification = 1;
constexpr std::uint16_t kTableWithVersion = 2;
constexpr std::uint16_t kTableWithNamingScheme = 3;
// Each number is the first revision with that field. A table of revision 2 thus has verification
// and version, but neither naming scheme nor factory reference.
constexpr std::uint16_t kTableWithFactoryRef = 4;
constexpr std::uint16_t kSpreadsheetWithBytes = 1;
constexpr std::uint16_t kSpreadsheetWithReferredFiles = 2;
constexpr std::uint16_t kSpreadsheetWithGuid = 3;
constexpr std::uint16_t kDescriptorWithVersion = 1;

/// 0 in a revision before `since`.
template <class Enumeration>
Enumeration ReadState(YlmStream& stream, std::uint16_t since) {
    // The read happens only if the field was stored. Reading regardless would take the bytes of
    // the next field and shift all that follow.
    return static_cast<Enumeration>(stream.StoredRevision() >= since ? stream.Read<std::uint16_t>() : 0);
}

// Writes exactly `width` texts, filling a shorter row with empty ones. A row of two cells at width
// 3 yields its two texts and one empty text.
void WriteTexts(YlmStream& stream, const KZxDeselTableRow& row, std::size_t width) {
    for (std::size_t col = 0; col < width; ++col)
        stream.Write(col < row.size() ? row[col].GetData() : std::wstring());
}

// The row comes back with exactly `width` cells, so one that was padded on writing returns longer
// than it was.
KZxDeselTableRow ReadTexts(YlmStream& stream, std::uint32_t width) {
    KZxDeselTableRow row(width);
    for (KZxDeselTableField& cell : row)
        cell.SetData(stream.Read<std::wstring>());
    return row;
}

} // namespace

// Writes the newest layout. The enumerations go out as 16-bit numbers because `ReadState` reads
// them at that size, and later fields stand at the end so that older revisions are simply shorter.
void KZxDeselTable::Save(YlmStream& stream) const {
    SaveBaseOnly(this, stream);
    stream.Write(m_node);
    stream.Write(static_cast<std::uint16_t>(m_verification));
    stream.Write(static_cast<std::uint16_t>(m_version));
    stream.Write(m_namingScheme);
    m_factoryRef.Save(stream);
}

void KZxDeselTable::Load(YlmStream& stream) {
    LoadBaseOnly(this, stream);
    stream.Read(m_node);
    m_verification = ReadState<TableVerification>(stream, kTableWithVerification);
    m_version = ReadState<TableVersionType>(stream, kTableWithVersion);
    if (stream.StoredRevision() >= kTableWithNamingScheme)
        stream.Read(m_namingScheme);
    if (stream.StoredRevision() >= kTableWithFactoryRef)
        m_factoryRef.Load(stream);
    // This flag is not stored. Every loaded table is marked, whatever its revision.
    m_needsImport = true;
}

void KZxDeselTable::FixPtrs(YlmMetaContext& context) {
    FixPtrsBaseOnly(this, context);
    YlmFixPtr(m_node, context);
    YlmFixPtr(m_namingScheme, context);
    // This runs even if the revision had no factory reference. The member then still holds what it
    // was constructed with.
    m_factoryRef.FixPtrs(context);
}

HqxResult KZxDeselTable::PostRestore(YlmMetaContext& context) {
    PostRestoreBaseOnly(this, context);
    // Only a table inside a factory member is given to its factory reference. Elsewhere the
    // reference stays as loaded.
    if (JWMx::IsInFactoryMember(this))
        m_factoryRef.SetTable(this);
    return {};
}

HqxResult KZxDeselTable::PostRestoreMigrate(YlmMetaContext& context) {
    PostRestoreBaseOnly(this, context);
    const JWMxDocument* document = JWMx::DocumentOf(this);
    // Applies to revision 3 alone, the last one without a stored factory reference, and only to
    // assembly documents that are factory members. The document may be null and is tested before
    // it is asked anything.
    if (context.StoredRevision() == kTableWithNamingScheme && document &&
        document->DocumentType() == JWMxDocument::kAssembly && document->IsFactoryMember()) {
        // The instance is bound from the table itself, as the stream had nothing to offer. The
        // table is set afterwards, as `PostRestore` does for current revisions.
        m_factoryRef.BindInstance(this);
        m_factoryRef.SetTable(this);
    }
    return {};
}

// The node, naming scheme and factory reference each go through the commander, while the two
// states are assigned. `m_needsImport` is not carried over, so the target keeps its own.
HqxResult KZxDeselTable::Clone(KZxDeselTable* target, YlmCloneCommander* commander) const {
    CloneBaseOnly(this, target, commander);
    commander->CloneRef(m_node, target->m_node);
    target->m_verification = m_verification;
    target->m_version = m_version;
    target->m_namingScheme = commander->ClonePtr(m_namingScheme);
    target->m_factoryRef.Clone(m_factoryRef, commander);
    return {};
}

void KZxXLSDeselTable::Save(YlmStream& stream) const {
    SaveBaseOnly(this, stream);
    stream.Write(m_containerItemId);
    YlmStreamOut(stream, m_bytes);
    YlmStreamOut(stream, m_referredFiles);
    stream.Write(m_memberPropertyGuid);
}

// Revisions are counted for this class level on its own, apart from those of the base table.
// Revision 0 has only the container item, and revision 2 adds the bytes and the referred files but
// no identifier.
void KZxXLSDeselTable::Load(YlmStream& stream) {
    LoadBaseOnly(this, stream);
    stream.Read(m_containerItemId);
    if (stream.StoredRevision() >= kSpreadsheetWithBytes)
        YlmStreamIn(stream, m_bytes);
    if (stream.StoredRevision() >= kSpreadsheetWithReferredFiles)
        YlmStreamIn(stream, m_referredFiles);
    if (stream.StoredRevision() >= kSpreadsheetWithGuid)
        stream.Read(m_memberPropertyGuid);
}

// This level holds plain data only, which is why it has no `FixPtrs`. The bytes are copied in
// full, so a large workbook exists twice afterwards.
HqxResult KZxXLSDeselTable::Clone(KZxXLSDeselTable* target, YlmCloneCommander* commander) const {
    CloneBaseOnly(this, target, commander);
    target->m_containerItemId = m_containerItemId;
    target->m_bytes = m_bytes;
    target->m_referredFiles = m_referredFiles;
    target->m_memberPropertyGuid = m_memberPropertyGuid;
    return {};
}

void KZxDeselRowDescriptor::Save(YlmStream& stream) const {
    SaveBaseOnly(this, stream);
    // One count serves both rows.
    const std::size_t width = std::max(m_headingRow.size(), m_dataRow.size());
    // With four headings and two data cells the count is 4, and eight texts follow: the headings,
    // then the data with two empty texts at its end.
    stream.Write(static_cast<std::int32_t>(width));
    WriteTexts(stream, m_headingRow, width);
    WriteTexts(stream, m_dataRow, width);
    stream.Write(static_cast<std::uint16_t>(m_version));
}

// Both rows end up equally long, whatever their lengths were when saved. The heading row has to be
// read first, since nothing in the stream tells the rows apart.
void KZxDeselRowDescriptor::Load(YlmStream& stream) {
    LoadBaseOnly(this, stream);
    const std::uint32_t width = stream.ReadCount();
    m_headingRow = ReadTexts(stream, width);
    m_dataRow = ReadTexts(stream, width);
    m_version = ReadState<KZxDeselTable::TableVersionType>(stream, kDescriptorWithVersion);
}

HqxResult KZxDeselRowDescriptor::Clone(KZxDeselRowDescriptor* target, YlmCloneCommander* commander) const {
    CloneBaseOnly(this, target, commander);
    target->m_headingRow = m_headingRow;
    target->m_dataRow = m_dataRow;
    target->m_version = m_version;
    return {};
}

void KZxDeselTableMgr::Save(YlmStream& stream) const {
    SaveBaseOnly(this, stream);
    YlmStreamOut(stream, m_tables);
}

void KZxDeselTableMgr::Load(YlmStream& stream) {
    LoadBaseOnly(this, stream);
    YlmStreamIn(stream, m_tables);
}

// The tables are references, so the list can be followed only after this step.
void KZxDeselTableMgr::FixPtrs(YlmMetaContext& context) {
    FixPtrsBaseOnly(this, context);
    YlmFixPtrs(m_tables, context);
}

HqxResult KZxDeselTableMgr::Clone(KZxDeselTableMgr* target, YlmCloneCommander* commander) const {
    CloneBaseOnly(this, target, commander);
    // Each table is cloned through the commander, so the two managers do not share one list of
    // tables.
    YlmCloneElements(m_tables, target->m_tables, commander);
    return {};
}
