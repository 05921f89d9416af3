/*
 * Checks how tables, parameter folders and style overrides are stored, cloned and loaded, and how
 * styles count the overrides that refer to them. StoreAs fills `options` with a revision and a
 * writer for one level; a save that is given `options` uses them, and the result is loaded and
 * examined. Unlike a one-time setting, the entries in `options` last to the end of the test. The
 * style tests clear, delete and reload segments in various orders, since an unloaded override and
 * a deleted one count differently.
 */
#include <support/Family.h>

#include <vexadil/attributes/FormatAttributes.h>
#include <vexadil/attributes/ParamFolders.h>
#include <vexadil/attributes/StyleOverride.h>
#include <vexadil/values/Real.h>

#include <functional>
#include <map>

using testing::ElementsAre;
using testing::HasSubstr;

namespace {

const HqxGUID kGuid("11111111-2222-3333-4444-555555555555");
const std::string kGuidToken = "{11111111-2222-3333-4444-555555555555}";
const std::string kVector = "u32:805306370";
const std::string kUntyped = "u32:2147483648";

class StoredTables : public FamilyTest {
protected:
    /// Has `Level` stored at that revision, with these fields in place of its own.
    template <class Level>
    void StoreAs(std::uint16_t revision, std::function<void(YlmStream&)> fields) {
        // An entry stays until the same level is set again. A writer that captures variables by
        // reference reads them at each save, so changing such a variable changes what is stored
        // next.
        options.revisions[YlmMeta<Level>::Get()] = revision;
        options.writers[YlmMeta<Level>::Get()] = [fields](const YlmVMeta* object, YlmStream& stream) {
            SaveBaseOnly(object, stream);
            fields(stream);
        };
    }

    /// The last `count` tokens, each index that names an object as a bare "@".
    Texts LastTokens(const YlmRefBase& object, std::size_t count) {
        Texts tokens = TokensOf(object);
        // Cutting from the front drops the fields of the base levels. The minimum keeps the range
        // valid when an object has fewer tokens than asked for, and the comparison then fails
        // normally.
        tokens.erase(tokens.begin(), tokens.end() - static_cast<std::ptrdiff_t>(std::min(count, tokens.size())));
        // Indexes differ between an original and its clone, so they are blurred. "@0" is spared,
        // which keeps a null reference distinguishable.
        std::ranges::replace_if(
            tokens, [](const std::string& token) { return token[0] == '@' && token != "@0"; }, "@");
        return tokens;
    }

    YlmSaveOptions options;
};

using StoredFolders = StoredTables;
using StoredStyles = StoredTables;

TEST_F(StoredTables, EveryClassKeepsItsFieldsThroughCloneAndLoad) {
    const auto owner = Make<KZxReal>(root, L"p", 1.0, false, false);
    const auto table = Table({L"ab"});
    file.Write("z");
    table->ReadExcelFile(file.path);
    table->AddReferredExcelFile(9);
    // Adding the same file number again must not lengthen the list: a single 9 is expected below.
    table->AddReferredExcelFile(9);
    table->SetMemberPropertyGuid(kGuid);
    table->SetNode(owner);
    // The stored field has 16 bits, so 0x10002 comes out as 2.
    table->SetVerified(KZxDeselTable::TableVerification{0x10002});
    table->SetNamingScheme(Make<KZxNamingScheme>().GetTarget());
    const auto tables = Make<KZxDeselTableMgr>();
    tables->AddTable(table);
    const auto custom = Make<KZxCustomParamFolder>(L"Shown", L"Private", L"Client", true);
    const auto customs = Make<KZxCustomParamMgr>();
    customs->AddFolder(custom);
    const auto external = Make<KZxExternalParamFolder>(5, L"B2", L"sizes");
    external->AddParam(owner);
    const auto externals = Make<KZxExternalParamMgr>();
    externals->AddFolder(external);
    const auto overrides = Make<KZxStyleOverride>(nullptr, nullptr);
    // The two texts of a key are joined when stored, "A" and "b" as "Ab", and the number 2 is kept
    // as text. A style goes into a second pair of lists, keys apart from references.
    overrides->SetValue(L"A", L"b", 2);
    overrides->SetValue(L"C", L"d", Make<MzxStyle>());

    // The tokens of a list with a single element.
    const auto one = [](const std::string& element) { return Texts{kVector, "u32:1", "u32:1", kUntyped, element}; };
    const Texts overrideFields = {"u32:1", "\"Ab\"", "\"2\"",  kVector, "u32:1",
                                  "u32:1", kUntyped, "\"Cd\"", "u32:1", "@"};
    const struct {
        YlmRef<KZxObject> object;
        // The groups are joined in order before the comparison, so they must match the end of the
        // stored fields without a gap. In the first case the byte 122 is the "z" of the file. The
        // row descriptor's shorter heading is padded with an empty text to the length of the data,
        // and the display format -1 becomes 65535 in 16 bits.
        std::vector<Texts> fields;
    } cases[] = {
        {table,
         {{"@", "u16:2", "u16:3", "@", "u32:805306384", "u8:0", "u32:0"}, one("u8:122"), one("u32:9"), {kGuidToken}}},
        {tables, {one("@")}},
        {Make<KZxDeselRowDescriptor>(RowOf(L"a"), RowOf(L"bc"), KZxDeselTable::kCurrentVersion),
         {{"u32:2", "\"a\"", "\"\"", "\"b\"", "\"c\"", "u16:3"}}},
        {custom, {{"\"Shown\"", "\"Private\"", "\"Client\"", "u8:1"}}},
        {customs, {one("@")}},
        {Make<KZxCustomFolderParamAttr>(nullptr, L"G", 6), {{"u32:6"}, one("\"G\"")}},
        {external, {{"u32:5", "\"B2\"", "\"sizes\""}, one("@")}},
        {externals, {one("@")}},
        {Make<KZxDimFormatOverrideAttr>(nullptr, KZxUnit::EnglishLengthDisplay{-1}), {{"u16:65535"}}},
        {Make<KZxExportStatusAttr>(nullptr, kGuid), {{kGuidToken}}},
        {overrides, {overrideFields}},
        {Make<KZxStyleOverrideTemplate>(overrides), {overrideFields}},
    };
    for (const auto& [object, fields] : cases) {
        Texts expected;
        for (const Texts& field : fields)
            expected.insert(expected.end(), field.begin(), field.end());
        EXPECT_EQ(LastTokens(object, expected.size()), expected);
        EXPECT_EQ(LastTokens(CloneOf(object, {owner}), expected.size()), expected);
    }
    // The clone has a naming scheme of its own, although just the table was asked for.
    EXPECT_NE(CloneOf(table, {owner})->GetNamingScheme(), table->GetNamingScheme());

    const YlmBytes bytes = Reload();
    EXPECT_EQ(Ylm::DecodeStream(Ylm::SaveSegment(*segment)), Ylm::DecodeStream(bytes));
}

TEST_F(StoredTables, OlderTablesLoadWithoutTheLaterFields) {
    for (std::uint16_t revision = 0; revision < 4; ++revision) {
        segment->Clear();
        Table();
        const auto node = Make<TestState>();
        const auto scheme = Make<KZxNamingScheme>();
        StoreAs<KZxDeselTable>(revision, [&](YlmStream& stream) {
            stream.Write(node);
            // Revision 1 stores a 1 and revision 2 a 1 and a 2, later read as the verification and
            // the table version. Neither exists at revision 0, where both are expected to be 0.
            for (std::uint16_t state = 1; state <= std::min<int>(revision, 2); ++state)
                stream.Write(state);
            if (revision >= 3)
                stream.Write(scheme);
        });
        // This level gains one field per revision: the item id 77, then five bytes of file, a list
        // with 9, and a GUID.
        StoreAs<KZxXLSDeselTable>(revision, [&](YlmStream& stream) {
            stream.Write(77u);
            if (revision >= 1)
                YlmStreamOut(stream, YlmBytes(5));
            if (revision >= 2)
                YlmStreamOut(stream, std::vector{9u});
            if (revision >= 3)
                stream.Write(kGuid);
        });
        Reload(options);

        SCOPED_TRACE(revision);
        const KZxXLSDeselTable& table = *segment->First<KZxXLSDeselTable>();
        EXPECT_TRUE(table.Node().HasTarget() && table.GetNeedImportExcel());
        EXPECT_EQ(table.GetVerified(), revision >= 1 ? 1 : 0);
        EXPECT_EQ(table.TableVersion(), revision >= 2 ? 2 : 0);
        EXPECT_EQ(table.GetNamingScheme() != nullptr, revision >= 3);
        EXPECT_EQ(table.ExcelSize(), revision >= 1 ? 5u : 0u);
        EXPECT_EQ(table.GetReferredExcelFile(0), revision >= 2 ? 9u : 0u);
        EXPECT_EQ(table.GetMemberPropertyGuid().IsNull(), revision < 3);
        // The item id is read from a table that took its data from a clone, so 77 has to survive
        // loading, cloning and CopyDataFrom.
        const auto copy = Table();
        copy->CopyDataFrom(CloneOf(YlmRef<KZxDeselTable>(&table)));
        EXPECT_EQ(copy->GetCntrItemId(), 77u);
    }
}

TEST_F(StoredTables, ALoadedMemberFollowsItsFactoryRowAgain) {
    // At revision 3 a table in an assembly is linked to its factory again, but one in a part is
    // not. Revision 2 does not link even in an assembly.
    const struct {
        std::uint16_t revision;
        JWMxDocument::Type type;
        bool follows;
    } cases[] = {
        {4, JWMxDocument::kPart, true},
        {3, JWMxDocument::kAssembly, true},
        {3, JWMxDocument::kPart, false},
        {2, JWMxDocument::kAssembly, false},
    };
    for (const auto& each : cases) {
        segment->Clear();
        FamilyMember member(database, each.type);
        const auto table = Table();
        table->SetNode(Make<TestState>());
        table->InitializeFactoryRefAndReactor(true);
        // The revision 4 case must stay first. It relies on `options` still being empty, and the
        // writers set by the later cases would otherwise apply to it.
        if (each.revision < 4) {
            StoreAs<KZxDeselTable>(each.revision, [&](YlmStream& stream) {
                stream.Write(table->Node());
                stream.Write(std::uint16_t{0});
                stream.Write(std::uint16_t{0});
                if (each.revision == 3)
                    stream._WriteHelper(nullptr);
            });
        }
        Reload(options);
        // The row goes before the notice is sent. The node turns sick only if loading has made the
        // table listen to its factory again.
        member.factory.RemoveFactoryRow(L"M8");
        member.link->Notify(32);
        EXPECT_EQ(segment->First<KZxDeselTable>()->Node()->IsSick(), each.follows) << each.revision;
    }
}

TEST_F(StoredTables, ARowDescriptorStoresOnlyTexts) {
    KZxDeselTableRow data = RowOf(L"b");
    data[0].SetDoubleData(2.5);
    const auto clone = CloneOf(Make<KZxDeselRowDescriptor>(RowOf(L"a"), data, KZxDeselTable::kCurrentVersion));
    // A clone keeps the number itself, while a save writes nothing but texts.
    EXPECT_EQ(clone->GetDataRow()[0].GetDoubleData(), 2.5);

    // The writer refers to this variable, so setting it to -1 further down makes the same writer
    // store a negative count, which must be refused.
    std::int32_t count = 1;
    StoreAs<KZxDeselRowDescriptor>(0, [&count](YlmStream& stream) {
        stream.Write(count);
        stream.Write(std::wstring(L"h"));
        stream.Write(std::wstring(L"d"));
    });
    Reload(options);
    const KZxDeselRowDescriptor& loaded = *segment->First<KZxDeselRowDescriptor>();
    EXPECT_EQ(TextsOf(loaded.GetHeadingRow()) + TextsOf(loaded.GetDataRow()), L"hd");
    // Revision 0 has no version field, and the descriptor reports 0.
    EXPECT_EQ(loaded.TableVersion(), 0);
    count = -1;
    EXPECT_NE(LoadFailure(Ylm::SaveSegment(*segment, options)), "");
}

TEST_F(StoredFolders, AnOldExternalFolderHasANarrowStartCellOrIsRefused) {
    // The folder is made blank, so the start cell, file name and parameter checked below can come
    // only from the writer.
    Make<KZxExternalParamFolder>(0, L"", L"");
    const auto parameter = Make<KZxReal>(root, L"p", 1.0, false, false);
    StoreAs<KZxExternalParamFolder>(1, [&](YlmStream& stream) {
        stream.Write(5u);
        // Revision 1 holds the start cell as narrow text, and loading has to widen it to L"B2".
        // The file name is wide already.
        stream.Write(std::string("B2"));
        stream.Write(std::wstring(L"sizes"));
        YlmStreamOut(stream, KZxVariables{parameter});
    });
    ReloadGraph(options);
    const KZxExternalParamFolder& folder = *segment->First<KZxExternalParamFolder>();
    EXPECT_EQ(folder.GetStartCell() + folder.GetFileNameCache(), L"B2sizes");
    EXPECT_TRUE(folder.Contains(root->FindVariable(L"p")));

    // The writer set above stays in force; the refusal is due to the revision number.
    options.revisions[YlmMeta<KZxExternalParamFolder>::Get()] = 0;
    const auto refusal = ExceptionOf([this] { Reload(options); });
    ASSERT_TRUE(refusal);
    EXPECT_EQ(refusal->Code(), 0xE00203ED);
    EXPECT_STREQ(refusal->File(), "YlmMeta\\metaExternalParamMgr");
    EXPECT_EQ(refusal->Line(), 178);
}

TEST_F(StoredStyles, CountsStayRightWhereverAnOverrideIsClonedOrLoaded) {
    const auto style = Make<MzxStyle>(L"Bold");
    const auto overrides = Make<KZxStyleOverride>(nullptr, nullptr);
    overrides->SetValue(L"Text", L"", style);
    YlmDatabase otherDocument;
    // The style is not given to the commander. In the document's own segment and the transient one
    // the clone refers to the same style, whose count rises to 2. In another document it gets a
    // copy with a count of 1, and the original stays at 1.
    for (YlmSegment* target : {segment, Ylm::TransientSegment(), otherDocument.CreateSegment(L"Other")}) {
        YlmCloneCommander commander;
        commander.Map(segment, target);
        commander.Add(overrides);
        commander.CloneObjects();
        const YlmRef<MzxStyle> used = commander.CloneOf(overrides)->GetStyleOverrides().at(0);
        EXPECT_EQ(used != style, target->GetDatabase() == &otherDocument);
        EXPECT_EQ(used->GetReferenceCount(), used == style ? 2u : 1u);
        Ylm::Delete(commander.CloneOf(overrides));
        EXPECT_EQ(style->GetReferenceCount(), 1u);
    }
    Reload();
    const YlmRef<MzxStyle> loaded = segment->First<MzxStyle>();
    // Loading must arrive at 1 again, counting the override once.
    EXPECT_EQ(loaded->GetReferenceCount(), 1u);

    YlmSegment& beside = *database.CreateSegment(L"Beside");
    Ylm::New<KZxStyleOverride>(&beside, nullptr, nullptr)->SetValue(L"Line", L"", loaded);
    const YlmBytes bytes = Ylm::SaveSegment(beside);
    // Clearing a segment unloads its override without giving up the use, and loading it again must
    // not count it a second time. Deleting does give it up, so the last two deletions take the
    // count from 2 to 0.
    beside.Clear();
    EXPECT_EQ(loaded->GetReferenceCount(), 2u) << "an unloaded override still uses the style";
    Ylm::LoadSegment(beside, bytes);
    EXPECT_EQ(beside.First<KZxStyleOverride>()->GetStyleOverrides().at(0), loaded);
    EXPECT_EQ(loaded->GetReferenceCount(), 2u);
    delete beside.First<KZxStyleOverride>();
    delete segment->First<KZxStyleOverride>();
    EXPECT_EQ(loaded->GetReferenceCount(), 0u);
}

// A global style counts the references of each document as it will be loaded next: its stored copy while it is closed
// unsaved, its live state once it is saved again.
TEST_F(StoredStyles, AClosedDocumentKeepsCountsOnlyForWhatItsStoredCopyUses) {
    // "saved" and "later" have the override refer to that style; "reload" loads what was saved last.
    const struct {
        const char* steps;
        std::uint32_t saved, later;
    } cases[] = {
        {"saved close", 0, 0},
        {"saved save later close", 1, 0},
        {"saved save later close reload close", 1, 0},
        {"saved save close reload delete", 0, 0},
        {"saved save delete close", 1, 0},
        {"saved save delete close reload", 1, 0},
        {"saved save delete-owner close", 1, 0},
        {"saved save later delete close", 1, 0},
        {"saved save delete later close", 1, 0},
        {"saved save close reload delete close reload", 1, 0},
        {"saved save delete-owner reload", 1, 0}, // emptied, not closed
        {"saved save delete save", 0, 0},
        {"saved save delete save close", 0, 0},
        {"saved save delete later save close reload", 0, 1},
        {"saved save close reload delete save close", 0, 0},
        {"saved save later save delete close", 0, 1},
    };
    YlmSegment& repository = *Ylm::SegmentOf(MvxGlobalStyleList::GetGlobalStyleList());
    for (const auto& [steps, savedCount, laterCount] : cases) {
        const YlmRef<MzxStyle> saved = Ylm::New<MzxStyle>(&repository, L"Saved");
        const YlmRef<MzxStyle> later = Ylm::New<MzxStyle>(&repository, L"Later");
        YlmSegment& document = *database.CreateSegment(L"Document");
        // Under a known key a global style is taken as it is, not copied into the document.
        const auto refer = [&document](const YlmRef<MzxStyle>& style) {
            KZxStyleOverride* overrides = document.First<KZxStyleOverride>();
            if (!overrides) {
                KZxObject* owner = document.First<KZxCustomParamFolder>();
                if (!owner)
                    owner = Ylm::New<KZxCustomParamFolder>(&document, L"", L"", L"", true);
                overrides = Ylm::New<KZxStyleOverride>(&document, owner, nullptr);
                // Setting a null style first makes the key known before the real style arrives.
                overrides->SetValue(L"Line", L"", YlmRef<MzxStyle>());
            }
            overrides->SetValue(L"Line", L"", style);
        };
        // "reload" needs an earlier "save" in the same row, as the bytes start out empty in each
        // round.
        YlmBytes bytes;
        const std::map<std::string, std::function<void()>> run = {
            {"saved", [&] { refer(saved); }},
            {"later", [&] { refer(later); }},
            {"save", [&] { bytes = Ylm::SaveSegment(document); }},
            {"delete", [&] { Ylm::Delete(document.First<KZxStyleOverride>()); }},
            {"delete-owner", [&] { Ylm::Delete(document.First<KZxCustomParamFolder>()); }},
            {"close", [&] { document.Clear(); }},
            {"reload", [&] { Ylm::LoadSegment(document, bytes); }},
        };
        std::istringstream words(steps);
        for (std::string step; words >> step;)
            run.at(step)();
        EXPECT_THAT(std::vector({saved->GetReferenceCount(), later->GetReferenceCount()}),
                    ElementsAre(savedCount, laterCount))
            << steps;
        database.CloseSegment(&document);
        // Both the document and the global styles are emptied, so the next row starts with new
        // styles and counts of 0.
        repository.Clear();
    }
}

TEST_F(StoredStyles, AStyleOfADocumentThatIsClosedIsSavedAgainAsItWasStored) {
    YlmSegment& other = *database.CreateSegment(L"Other");
    const YlmRef<MzxStyle> style = Ylm::New<MzxStyle>(&other, L"Elsewhere");
    Make<KZxStyleOverride>(State())->SetValue(L"Line", L"", style);
    // Both segments are saved before either is cleared, so that the reference is stored while its
    // target still exists.
    const YlmBytes otherBytes = Ylm::SaveSegment(other);
    const YlmBytes bytes = Ylm::SaveSegment(*segment);
    segment->Clear();
    other.Clear();

    Ylm::LoadSegment(*segment, bytes);
    YlmRef<MzxStyle> found;
    EXPECT_FALSE(segment->First<KZxStyleOverride>()->GetValue(L"Line", L"", found));
    // The value is reported as not available, yet the reference keeps enough to be written back
    // byte for byte.
    EXPECT_TRUE(found.IsTargetBogus());
    EXPECT_EQ(Ylm::SaveSegment(*segment), bytes);

    // This round trip runs with the style's document still closed. The reference must come through
    // it and resolve once `other` is loaded and the segment reloaded.
    Reload();
    Ylm::LoadSegment(other, otherBytes);
    Reload();
    EXPECT_TRUE(segment->First<KZxStyleOverride>()->GetValue(L"Line", L"", found));
    EXPECT_EQ(found.GetTarget(), other.First<MzxStyle>());
}

TEST_F(StoredStyles, AShortStyleListIsPaddedAndALongOneRefused) {
    Make<KZxStyleOverride>(State());
    std::vector<YlmRef<MzxStyle>> styles;
    StoreAs<KZxStyleOverride>(0, [&styles](YlmStream& stream) {
        // No text values, then three style keys and a list of styles that is empty at first and
        // four long at the end.
        stream.Write(0u);
        YlmStreamOut(stream, std::vector<std::wstring>{L"A", L"B", L"C"});
        SaveStyleRefVector(styles, stream);
    });
    Reload(options);
    KZxStyleOverride& overrides = *segment->First<KZxStyleOverride>();
    YlmRef<MzxStyle> style = Make<MzxStyle>();
    EXPECT_FALSE(overrides.GetValue(L"A", L"", style));
    // "C" can be cleared although its style is null, so padding has given it an entry. "D" is then
    // added at the end and "B" filled in place, leaving A null, B and D with the style.
    EXPECT_TRUE(overrides.ClearValue(L"C", L""));
    overrides.SetValue(L"D", L"", style);
    overrides.SetValue(L"B", L"", style);
    EXPECT_THAT(overrides.GetStyleOverrides(), ElementsAre(YlmRef<MzxStyle>(), style, style));

    // Four styles face three keys. The fourth would belong to no key, so the load is refused
    // rather than cut short.
    styles.resize(4);
    EXPECT_THAT(LoadFailure(Ylm::SaveSegment(*segment, options)), HasSubstr("without a key"));
}

} // namespace
