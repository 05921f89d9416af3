/*
 * Drives spreadsheet-backed tables through cell edits, exports, cell infos, copying, edit history,
 * file reads and a save, and compares the resulting grids, flags and records. History is asked of
 * one shared manager by table, not of the table itself, and is flattened into number lists so that
 * whole sequences compare at once. The later tests put a table on a node of a family member:
 * notifications sent to the member's link make the table look for its factory row, and the result
 * shows as the node's health. A changed factory row is therefore noticed only at a later
 * notification.
 */
#include <support/Family.h>

#include <Qix/Desel.h>
#include <Qix/DocumentData.h>

namespace {

using Tables = FamilyTest;
using Numbers = std::vector<std::int32_t>;

constexpr auto kVerified = KZxDeselTable::TableVerification{1};

// The using declarations make the two static accessors callable from the tests.
struct Note : KZxTableInfo {
    using KZxTableInfo::GetTableInfo;
    using KZxTableInfo::SetTableInfo;

    // A clone is a fresh object, so a copied cell's info can be told from the original by its
    // address.
    KZxTableInfo* Clone() override { return new Note; }
};

/// Each item as 1 (add), 0 (remove) or its two swapped rows, and then its range.
std::vector<Numbers> Described(const std::vector<TableHistItem*>& items) {
    std::vector<Numbers> described;
    for (const TableHistItem* item : items) {
        const auto* swap = dynamic_cast<const SwapRowItem*>(item);
        // The pointer cast gives null for anything but a swap. The reference cast then throws
        // std::bad_cast on an item of a third kind, so such an item fails the test rather than
        // being misdescribed. A swap gives six numbers and an add or remove five: adding row 1 to
        // a table four columns wide reads {1, 1, 0, 1, 3}.
        Numbers& numbers =
            described.emplace_back(swap ? Numbers{swap->Row1(), swap->Row2()}
                                        : Numbers{dynamic_cast<const AddRemoveRangeItem&>(*item).IsAdd()});
        numbers.insert(numbers.end(), {item->startRow(), item->startCol(), item->endRow(), item->endCol()});
    }
    return described;
}

std::vector<Numbers> HistoryOf(const YlmRef<KZxXLSDeselTable>& table) {
    return Described(TableHistMgr::TableHistory()->History(table));
}

TEST_F(Tables, EditsChangeTheCellsAndTheFlags) {
    // The flags: "x" needs export, "v" still verified, and those of the custom states 1 and 2 that survive.
    const struct {
        void (*edit)(KZxDeselTable&);
        // A dot stands for an empty cell and a bar ends each row.
        const wchar_t* grid;
        const char* flags;
    } cases[] = {
        {[](KZxDeselTable& t) { t.InsertRow(1); }, L"ab|..|cd|", "x12"},
        {[](KZxDeselTable& t) { t.InsertRow(100); }, L"ab|cd|..|", "x12"},
        {[](KZxDeselTable& t) { t.InsertRow(0, RowOf(L"yz")); }, L"yz|ab|cd|", "x1"},
        {[](KZxDeselTable& t) { t.RemoveRow(0); }, L"cd|", "xv2"},
        {[](KZxDeselTable& t) { t.InsertColumn(1); }, L"a.b|c.d|", "x12"},
        {[](KZxDeselTable& t) { t.InsertColumn(9); }, L"ab.|cd.|", "x12"},
        {[](KZxDeselTable& t) { t.RemoveColumn(0); }, L"b|d|", "xv2"},
        {[](KZxDeselTable& t) { t.SwapRow(0, 1); }, L"cd|ab|", "xv12"},
        {[](KZxDeselTable& t) { t.SwapRow(1, 1); }, L"ab|cd|", "xv12"},
        {[](KZxDeselTable& t) { t.Clear(); }, L"", "x"},
        {[](KZxDeselTable& t) { t.SetField(1, 0, L"z"); }, L"ab|zd|", "x"},
        {[](KZxDeselTable& t) { t.SetDoubleCell(0, 0, true); }, L"ab|cd|", "xv12"},
        {[](KZxDeselTable& t) {
             // None of these calls may touch the texts or the table's flags. Writing "a" again
             // changes nothing, (0, 2), row 2 and column 2 lie outside the 2 by 2 table, and an
             // insertion at -1 is refused, whereas one past the end, as at 100 or 9 above,
             // appends.
             t.SetField(0, 0, L"a");
             t.SetField(0, 2, L"z");
             t.SetDoubleCell(0, 0, false);
             // A number marks at most its own cell for export, not the table, as the next test
             // shows.
             t.SetDoubleData(0, 0, 1.0);
             t.SetEditCell(0, 0, false);
             t.InsertRow(-1);
             t.InsertRow(-1, RowOf(L"yz"));
             t.InsertColumn(-1);
             t.RemoveRow(2);
             t.RemoveColumn(2);
             t.SwapRow(0, 2);
         },
         L"ab|cd|", "v12"},
    };
    for (const auto& [edit, grid, flags] : cases) {
        YlmRef<KZxDeselTable> table;
        std::string survivors;
        // A table holds one custom state at a time, so the edit runs on two fresh tables. The grid
        // and the other two flags are read from the second one.
        for (const std::int32_t state : {1, 2}) {
            table = Table({L"ab", L"cd"});
            // Sets a known start, so that what differs afterwards comes from the edit.
            table->SetNeedExportExcel(false);
            table->SetVerified(kVerified);
            table->SetCustomState(KZxDeselTable::CustomState{state});
            edit(*table);
            // A dropped state reads as zero and adds no digit. Removing row 0 drops state 1 but
            // keeps state 2, which leaves "2".
            survivors += table->GetCustomState() ? std::to_string(table->GetCustomState()) : "";
        }
        EXPECT_EQ(Grid(table), grid);
        EXPECT_EQ(std::string(table->GetNeedExportExcel() ? "x" : "") + (table->GetVerified() ? "v" : "") + survivors,
                  flags)
            << grid;
    }
}

TEST_F(Tables, AnExportClearsTheCellsOnlyWhenTheTableWasMarked) {
    const auto table = Table({L"ab"});
    table->SetNeedExportExcel(false);
    table->SetDoubleData(0, 1, 2.5);
    // The table itself is no longer marked, as setting a number marks only the cell, so this call
    // does not reach the cells and (0, 1) still needs its export.
    table->SetNeedExportExcel(false);
    EXPECT_FALSE(table->NeedExportCell(0, 0));
    EXPECT_TRUE(table->NeedExportCell(0, 1));

    // A row fetched in this form carries the texts without the numbers: 2.5 can still be read
    // through the table, but not through the row.
    KZxDeselTableRow texts;
    ASSERT_TRUE(table->GetRow(0, texts));
    EXPECT_EQ(texts[1].GetDoubleData(), 0.0);
    EXPECT_EQ(table->GetDoubleData(0, 1), 2.5);
}

TEST_F(Tables, ACellThatARowLacksIsOutOfRange) {
    // The table is three columns wide, like its first row. So (2, 3) is out of range although
    // "efgh" has a fourth letter, and (1, 1) is too, because row 1 holds a single cell.
    const auto table = Table({L"abc", L"d", L"efgh"});
    const KZxDeselTableDesc snapshot(*table);
    for (const auto& [row, col] : {std::pair(-1, 0), {3, 0}, {0, -1}, {1, 1}, {2, 3}}) {
        table->SetField(row, col, L"z");
        EXPECT_EQ(table->GetField(row, col), L"");
        // A missing cell answers true to these two questions and false to the export one, so
        // callers cannot use them to test whether a cell exists.
        EXPECT_TRUE(table->CanEditCell(row, col) && table->IsDoubleCell(row, col));
        EXPECT_FALSE(table->NeedExportCell(row, col));
        // The snapshot answers with one shared empty cell for whatever is missing, hence the
        // comparison of addresses.
        EXPECT_EQ(&snapshot.GetField(row, col), &snapshot.GetField(9, 9));
    }
    // Inserting a column also evens out short rows: "d" is padded to four cells, and the later
    // removal leaves three in each row.
    table->InsertColumn(2);
    EXPECT_EQ(Grid(table), L"ab.c|d...|ef.g|");
    table->RemoveColumn(3);
    EXPECT_EQ(Grid(table), L"ab.|d..|ef.|");

    // With a first row that has no cells, Clear leaves the rows standing: the three from before
    // and this one.
    table->InsertRow(0, {});
    table->Clear();
    EXPECT_EQ(table->NumRows(), 4u);
}

TEST_F(Tables, ACellOwnsItsInfoAndCopiesCloneIt) {
    const auto table = Table({L"ab"});
    Note* note = new Note;
    Note::SetTableInfo(table, 0, 0, note);
    // Handing over the info that the cell already holds must not free it, or the cell would keep a
    // dangling pointer.
    Note::SetTableInfo(table, 0, 0, note);
    // This one lives on the stack. Row 1 does not exist yet, so the call must not take ownership,
    // since deleting a local would be undefined behaviour.
    Note refused;
    Note::SetTableInfo(table, 1, 0, &refused);
    // The two insertions move the cell from (0, 0) to (1, 1), and its info moves along as the same
    // object.
    table->InsertColumn(0);
    table->InsertRow(0);
    EXPECT_EQ(Note::GetTableInfo(table, 1, 1), note);

    // Without a source name the table reports no start cell, while a snapshot still shows the
    // stored one.
    table->SetExternalSourceName(L"", L"B2");
    EXPECT_EQ(table->DataStartCell(), nullptr);
    const KZxDeselTableDesc snapshot(*table);
    // A new text drops the info of the table's cell. The snapshot was taken before and keeps its
    // own clone.
    table->SetField(1, 1, L"z");
    EXPECT_EQ(Note::GetTableInfo(table, 1, 1), nullptr);
    EXPECT_EQ(snapshot.DataStartCell(), L"B2");

    KZxDeselTableRowDesc row;
    ASSERT_TRUE(snapshot.GetRow(1, row));
    // Assigning a cell to itself must lose neither its text nor its info.
    row[1] = std::as_const(row[1]);
    EXPECT_EQ(TextsOf(row), L".ab");
    EXPECT_THAT(row[1].GetTableInfo(),
                testing::AllOf(testing::NotNull(), testing::Ne(snapshot.GetField(1, 1).GetTableInfo())));
}

TEST_F(Tables, CopyingDataClonesTheSchemeAndLeavesTheTablesOwnLinks) {
    const auto source = Table({L"ab"});
    file.Write("xyz");
    source->ReadExcelFile(file.path);
    source->AddReferredExcelFile(4);
    source->SetNode(State());
    source->SetSick();
    source->SetExternalSourceName(L"sizes", L"B2");
    source->SetStartExcelColumn(3);
    source->SetNamingScheme(Make<KZxNamingScheme>().GetTarget());

    // A second segment shows where the cloned scheme is created and lets the objects left behind
    // be counted.
    YlmSegment other(L"Other");
    const YlmRef<KZxXLSDeselTable> copy = Ylm::New<KZxXLSDeselTable>(&other);
    const YlmRef<KZxNamingScheme> replaced = Make<KZxNamingScheme>(), deleted = Make<KZxNamingScheme>();
    copy->SetNamingScheme(replaced.GetTarget());
    // Setting another scheme leaves the former one alive, whereas copying data deletes the scheme
    // that is in place at that moment.
    copy->SetNamingScheme(deleted.GetTarget());
    copy->CopyDataFrom(source);
    // Copying from itself or from null must leave the data of the first copy as it is, which the
    // checks below rely on.
    copy->CopyDataFrom(copy);
    copy->CopyDataFrom(nullptr);
    EXPECT_TRUE(replaced.HasTarget() && deleted.IsTargetDeleted());
    EXPECT_EQ(Ylm::SegmentOf(copy->GetNamingScheme()), &other);
    EXPECT_EQ(Grid(copy), L"ab|");
    EXPECT_TRUE(copy->IsSick() && copy->GetNeedExportExcel() && copy->Node().IsNull());
    EXPECT_STREQ(copy->DataStartCell(), L"B2");
    EXPECT_EQ(copy->GetStartExcelColumn(), 3);
    EXPECT_EQ(copy->GetReferredExcelFilesCount(), 0);
    EXPECT_EQ(copy->GetReferredExcelFile(0), 0u);

    // The source is another kind of table. Its empty cells and missing scheme are taken over, but
    // the three spreadsheet bytes stay, and the copy itself is the one object left in its segment.
    copy->CopyDataFrom(Make<KZxBendDeselTable>());
    EXPECT_EQ(Grid(copy), L"");
    EXPECT_EQ(copy->ExcelSize(), 3u);
    EXPECT_EQ(other.LiveObjectCount(), 1u);
}

TEST_F(Tables, RecordsEditsWhileHistoryIsOn) {
    const auto table = Table();
    table->EnableHist(true);
    // On a table without columns these two edits leave no record, and neither do the rows inserted
    // with their contents below.
    table->InsertRow(0);
    table->RemoveRow(0);
    for (int row = 0; row < 3; ++row)
        table->InsertRow(row, RowOf(L"abcd"));
    table->SwapRow(0, 2);
    table->InsertRow(1);
    // Row 10 does not exist, yet its removal is recorded; that of row -1 is not.
    table->RemoveRow(10);
    table->RemoveRow(-1);
    table->EnableHist(false);
    // This unrecorded removal takes the table from four rows to three, so the column inserted next
    // is recorded for rows 0 to 2, as {1, 0, 2, 2, 2}.
    table->RemoveRow(0);
    table->EnableHist(true);
    table->InsertColumn(2);
    table->Clear();
    const std::vector<Numbers> expected = {{0, 2, 0, 0, 2, 3}, {1, 1, 0, 1, 3}, {0, 10, 0, 10, 3}, {1, 0, 2, 2, 2}};
    EXPECT_EQ(HistoryOf(table), expected);

    // The item already in the list shows that CopyHist replaces the contents instead of appending.
    std::vector<TableHistItem*> copies{new SwapRowItem(0, 0, 0, 0, 0, 0)};
    table->CopyHist(copies);
    table->ClearHist();
    // After ClearHist the table keeps no new item, so the second copy comes back empty. The first
    // copy still holds its four items, as it does not share them with the table.
    table->AddHist(new SwapRowItem(0, 0, 0, 0, 0, 0));
    EXPECT_EQ(Described(copies), expected);
    table->CopyHist(copies);
    EXPECT_TRUE(copies.empty());
}

TEST_F(Tables, WhatIsWrittenIntoTheListOfATableWithoutHistoryIsSeenByNoOtherCaller) {
    const auto table = Table(), other = Table();
    // These are locals, so a list that holds their addresses must not delete them.
    SwapRowItem written(0, 0, 1, 1, 2, 2), elsewhere(0, 0, 1, 1, 2, 2);
    // A table without history still yields a list that can be written to. What is pushed there
    // stays visible through this reference, but not to a later call, even one for the same table.
    std::vector<TableHistItem*>& held = TableHistMgr::TableHistory()->History(table);
    held.push_back(&written);
    EXPECT_TRUE(HistoryOf(other).empty());
    TableHistMgr::TableHistory()->History(other).push_back(&elsewhere);
    EXPECT_THAT(held, testing::ElementsAre(&written)) << "a list still held shows nothing that another caller wrote";
    EXPECT_TRUE(HistoryOf(table).empty());
}

TEST_F(Tables, TheSpreadsheetSurvivesASaveButCellsAndHistoryDoNot) {
    // The length is given because the leading zero byte would otherwise end the string at once.
    const std::string bytes("\x00\xFF\x1A\x0D\x0A", 5);
    const auto table = Table({L"abcd", L"efgh", L"ijkl"});
    const auto manager = Make<KZxDeselTableMgr>();
    const auto dropped = Make<KZxBendDeselTable>();
    manager->AddTable(dropped);
    manager->AddTable(table);
    manager->AddTable(Table());
    // Removing a table that is no longer listed also counts as success. With it gone, the table
    // under test comes first and is the active one after the reload.
    EXPECT_TRUE(manager->RemoveTable(dropped) && manager->RemoveTable(dropped));
    table->EnableHist(true);
    file.Write(bytes);
    ASSERT_TRUE(table->ReadExcelFile(file.path));
    table->RemoveColumn(1);
    EXPECT_EQ(HistoryOf(table), (std::vector<Numbers>{{0, 0, 1, 2, 1}}));

    Reload();
    const auto loaded = YlmRef<KZxXLSDeselTable>::DownCastFrom(segment->First<KZxDeselTableMgr>()->GetActiveTable());
    ASSERT_TRUE(loaded.HasTarget());
    EXPECT_EQ(loaded->NumRows(), 0u);
    // The cells were not saved, so the loaded table asks to be filled from the bytes it kept.
    EXPECT_TRUE(loaded->GetNeedImportExcel() && !loaded->GetNeedExportExcel());
    EXPECT_TRUE(HistoryOf(loaded).empty() && HistoryOf(table).empty());
    // The old contents are longer than the five bytes, so any that were not cut off would show up
    // in the comparison.
    file.Write("something longer");
    EXPECT_TRUE(loaded->WriteExcelFile(file.path));
    EXPECT_EQ(file.Read(), bytes);
    // On Linux this device opens but refuses the data as if the disk were full, so the failure has
    // to be noticed while writing, not while opening.
    EXPECT_FALSE(loaded->WriteExcelFile(L"/dev/full"));
}

TEST_F(Tables, AFailedReadKeepsTheBytes) {
    const auto table = Table();
    // Before anything has been read there is nothing to write, and no empty file may be left
    // behind.
    EXPECT_FALSE(table->WriteExcelFile(file.path));
    EXPECT_FALSE(std::filesystem::exists(file.native));
    file.Write("xyz");
    table->ReadExcelFile(file.path);
    // A path below a regular file, a directory, and a name with an embedded null, which would
    // reach the existing file if it were cut at the null.
    for (const std::wstring& path : {file.path + L"/missing", std::wstring(L"."), file.path + L'\0' + L".xls"}) {
        EXPECT_FALSE(table->ReadExcelFile(path));
        EXPECT_FALSE(table->WriteExcelFile(path));
        EXPECT_EQ(table->ExcelSize(), 3u);
    }
    // An empty file is a successful read and replaces the three bytes with none, unlike the
    // failures above.
    file.Write("");
    EXPECT_TRUE(table->ReadExcelFile(file.path));
    EXPECT_EQ(table->ExcelSize(), 0u);
}

class MemberTable : public FamilyTest {
protected:
    // Called by each test rather than by the fixture, because one test has to change the document
    // before the table is initialized.
    void SetUpTable() {
        const auto table = Table();
        table->SetNode(node);
        table->InitializeFactoryRefAndReactor(true);
    }

    FamilyMember member{database};
    // Must stay above the event log, which is constructed from it.
    YlmRef<KZxNode> node = State();
    EventLog events{node, YlmEventBit(7)};
};

TEST_F(MemberTable, TheNodeIsSickWhileTheFactoryRowIsMissing) {
    SetUpTable();
    member.factory.RemoveFactoryRow(L"M8");
    // This notification does not trigger the check, so the node stays healthy although its row is
    // already gone.
    member.link->Notify(27);
    EXPECT_TRUE(node->IsHealthy());
    member.link->Notify(32);
    // The second one finds the node already sick and raises no further event.
    member.link->Notify(32);
    EXPECT_TRUE(node->IsSick());
    EXPECT_EQ(database.GetFlags(), 512u);
    EXPECT_EQ(events.heard, Texts{"7>"});

    member.factory.AddFactoryRow(L"M8");
    member.link->Notify(25);
    EXPECT_TRUE(node->IsHealthy());

    // A row that is found heals a sick node but not a comatose one, and a link without a factory
    // changes nothing either.
    node->SetComatose();
    member.link->Notify(25);
    member.link->SetFactory(nullptr);
    member.link->Notify(25);
    EXPECT_TRUE(node->IsComatose());
    EXPECT_EQ(events.heard, (Texts{"7>", "7>"}));
}

TEST_F(MemberTable, OnlyAMemberReacts) {
    member.document.SetFactoryMember(false);
    SetUpTable();
    member.factory.RemoveFactoryRow(L"M8");
    member.link->Notify(32);
    EXPECT_TRUE(node->IsHealthy());
}

TEST_F(MemberTable, ALinkThatLostItsKeyFindsItsRowThroughTheHost) {
    using Words = std::vector<std::wstring>;
    struct Member : YlmImplements<QixDesel> {
        using YlmImplements::YlmImplements;
        bool GetKeyColumns(Words& columns) override { return columns = {L"Size"}, true; }
        // Reports failure while the size is empty, as a host without a value for its key would.
        bool GetKeyValues(Words& values) override { return values = {size}, !size.empty(); }
        std::wstring size;
    };
    struct Sizes : QixFactoryTable {
        std::int32_t FindRow(const Words& columns, const Words& values) override {
            // Row numbers equal the sizes, so size 8 is row 8 with the key "M8", while size 5
            // stands for a row that is not found.
            return columns.at(0) == L"Size" && values.at(0) != L"5" ? std::stoi(values[0]) : -1;
        }
        std::wstring GetRowKey(std::int32_t index) override { return L"M" + std::to_wstring(index); }
    };
    struct Data : YlmImplements<QixDocumentData> {
        using YlmImplements::YlmImplements;
        std::unique_ptr<QixFactoryTable> OpenFactoryTable() override { return std::make_unique<Sizes>(); }
    };

    SetUpTable();
    // With its key gone and no host to ask yet, the link cannot find the row, and the node falls
    // sick.
    member.link->SetRow({});
    member.link->Notify(32);
    EXPECT_TRUE(node->IsSick());

    Member keys(database.Interfaces());
    const Data data(member.factoryDatabase.Interfaces());
    for (const wchar_t* size : {L"", L"5", L"6", L"8"}) {
        // Checks the outcome of the previous size. An empty one gives no value, 5 finds no row,
        // and 6 leads to "M6", which the factory lacks. Only 8 heals the node, and the link then
        // keeps "M8" as its key.
        EXPECT_TRUE(node->IsSick()) << size;
        keys.size = size;
        member.link->Notify(32);
    }
    EXPECT_EQ(member.link->RowKey(), L"M8");
    EXPECT_TRUE(node->IsHealthy());
}

} // namespace
