/*
 * Covers the attributes that sort parameters into folders and those that override styles. Folders
 * do not hold their custom parameters: each parameter carries the folder's name, and a search
 * collects those that match. Style overrides store values as text under a joined key and keep
 * counted references to styles. Several tests save and reload, or copy between the document and
 * the shared style repository, to check that these links and counts survive.
 */
#include <support/GraphHost.h>

#include <vexadil/attributes/ParamFolders.h>
#include <vexadil/attributes/StyleOverride.h>
#include <vexadil/values/Real.h>

using testing::ElementsAre;

namespace {

class Folders : public GraphTest {
protected:
    YlmRef<KZxReal> Parameter(const std::wstring& name, const std::wstring& folderName, bool isInternal = false) {
        const YlmRef<KZxReal> parameter = Make<KZxReal>(root, name, 1.0, false, isInternal);
        Make<KZxCustomFolderParamAttr>(parameter, folderName, 0);
        return parameter;
    }
};

// A parameter matches when its folder name begins with the folder's internal name, so Dim finds
// Dim and Dimensions but not Di. Internal parameters are left out, and so is one that names the
// folder in its second attribute.
TEST_F(Folders, ACustomFolderFindsTheParametersThatNameIt) {
    const auto exact = Parameter(L"a", L"Dim"), longer = Parameter(L"b", L"Dimensions");
    Parameter(L"shorter", L"Di");
    Parameter(L"internal", L"Dim", true);
    Make<KZxCustomFolderParamAttr>(Parameter(L"second", L"Other"), L"Dim", 0);
    Make<KZxCustomFolderParamAttr>(State(), L"Dim", 0);

    const auto folder = Make<KZxCustomParamFolder>(L"Sizes", L"Dim", L"", true);
    // Starts with one entry to show that results are appended without clearing or removing
    // duplicates; the same parameter appears twice at the end.
    KZxScalars found{longer};
    EXPECT_FALSE(folder->GetKZxParameters(nullptr, found));
    EXPECT_TRUE(folder->GetKZxParameters(root, found));
    EXPECT_THAT(found, ElementsAre(longer, exact, longer));
}

TEST_F(Folders, NamesInAnAttributeMatchByPrefix) {
    const auto names = Make<KZxCustomFolderParamAttr>(State(), L"A", 0);
    names->AddFolderName(L"AB");
    names->AddFolderName(L"BC");
    names->AddFolderName(L"B");
    EXPECT_TRUE(names->HasFolderName(L"AB"));
    // Removing A also takes AB away, as the next check shows, so a false result does not mean that
    // nothing was removed.
    EXPECT_FALSE(names->RemoveFolderName(L"A"));
    EXPECT_FALSE(names->HasFolderName(L"AB"));
    EXPECT_TRUE(names->RemoveFolderName(L"BC"));
}

TEST_F(Folders, ManagersFindTheFirstLiveFolderWithTheExactName) {
    const auto custom = Make<KZxCustomParamMgr>();
    const auto external = Make<KZxExternalParamMgr>();
    const auto parameter = Parameter(L"p", L"");
    custom->AddFolder(nullptr);
    external->AddFolder(nullptr);
    // With the null entry at index 0, these four land at 1 to 4. The handles alternate: 0, 1, 0,
    // 1.
    for (std::uint32_t i = 0; i < 4; ++i) {
        custom->AddFolder(Make<KZxCustomParamFolder>(L"Sizes", L"Dim" + std::to_wstring(i), L"", true));
        external->AddFolder(Make<KZxExternalParamFolder>(i % 2, L"A1", L"sizes"));
    }
    // Copies of the lists, so the indices used below stay the same when a folder is removed.
    const auto customs = custom->GetFolders();
    const auto externals = external->GetFolders();
    Ylm::Delete(customs[1]);
    Ylm::Delete(externals[1]);
    // Removing a folder that is already gone still returns true.
    EXPECT_TRUE(custom->RemoveFolder(customs[2]) && custom->RemoveFolder(customs[2]));

    // Index 0 is null, 1 is deleted and 2 is removed, so 3 is the first that can answer.
    EXPECT_EQ(custom->FindFolderWithDisplayName(L"Sizes"), customs[3]);
    EXPECT_EQ(custom->FindFolderWithInternalName(L"Dim3"), customs[4]);
    EXPECT_TRUE(custom->FindFolderWithInternalName(L"Dim").IsNull());
    EXPECT_EQ(external->FindFolderWithName(L"sizes"), externals[2]);
    std::vector<YlmRef<KZxExternalParamFolder>> found;
    external->FindFoldersWithHandle(0, found);
    external->FindFoldersWithHandle(1, found);
    // The two searches add to the same list: handle 0 finds index 3, then handle 1 finds 2 and 4.
    EXPECT_THAT(found, ElementsAre(externals[3], externals[2], externals[4]));

    EXPECT_FALSE(externals[3]->AddParam(nullptr));
    // Adding twice stores two entries. The first removal takes one, so the folder still contains
    // the parameter; the second takes the last and returns false.
    EXPECT_TRUE(externals[3]->AddParam(parameter) && externals[3]->AddParam(parameter));
    EXPECT_TRUE(externals[3]->RemoveParam(parameter));
    EXPECT_EQ(external->FindFolderContaining(parameter), externals[3]);
    EXPECT_FALSE(externals[3]->RemoveParam(parameter));
    EXPECT_TRUE(external->FindFolderContaining(parameter).IsNull());
}

TEST_F(Folders, AParameterKeepsItsLabelFolderAndStyleValueThroughASave) {
    Parameter(L"q", L"H");
    const auto parameter = Parameter(L"p", L"G");
    browser.Show(parameter);
    parameter->SetBrowserLabel(L"L");
    Make<KZxStyleOverride>(parameter)->SetValue(L"Text", L"Height", 0.25);
    Make<KZxCustomParamMgr>()->AddFolder(Make<KZxCustomParamFolder>(L"Group", L"G", L"", true));

    ReloadGraph();
    KZxScalars found;
    segment->First<KZxCustomParamMgr>()->FindFolderWithInternalName(L"G")->GetKZxParameters(root, found);
    // Stops the test on failure, because the lines below read the first element.
    ASSERT_THAT(found, ElementsAre(root->FindVariable(L"p")));
    EXPECT_EQ(found[0]->GetBrowserLabel(), L"L");
    double height = 0.0;
    std::wstring text;
    const auto overrides = GetAttribute<KZxStyleOverride>(found[0]);
    EXPECT_TRUE(overrides->GetValue(L"Text", L"Height", height) && overrides->GetValue(L"Text", L"Height", text));
    EXPECT_EQ(height, 0.25);
    EXPECT_EQ(text, L"0.25");
}

class StyleOverrides : public GraphTest {
protected:
    // The repository is shared by the whole process, so styles put there by one test would be
    // found by the next.
    ~StyleOverrides() override { repository->Clear(); }

    /// Sets a value and reads it as another type.
    template <class Out, class In>
    Out As(In value) {
        Out out{};
        overrides->SetValue(L"Text", L"Height", value);
        // Written as Text and Height but read as TextH and eight: category and name are joined
        // into a single key, TextHeight, and the split is not kept.
        EXPECT_TRUE(overrides->GetValue(L"TextH", L"eight", out));
        return out;
    }
    static YlmRef<MzxStyle> StyleOf(const YlmRef<KZxStyleOverride>& overrides, const std::wstring& key) {
        YlmRef<MzxStyle> style;
        EXPECT_TRUE(overrides->GetValue(key, L"", style));
        return style;
    }

    YlmSegment* repository = Ylm::SegmentOf(MvxGlobalStyleList::GetGlobalStyleList());
    YlmRef<KZxStyleOverride> overrides = Make<KZxStyleOverride>(State());
    YlmRef<MzxStyle> bold = Make<MzxStyle>(L"Bold");
    YlmRef<MzxStyle> thin = Make<MzxStyle>(L"Thin");
};

// Values are kept as text, so precision is lost on the way in: a double keeps 14 decimals here and
// a float 6. Reading an integer skips leading space and stops at the first character that does not
// fit, so " -12.9mm" gives -12.
TEST_F(StyleOverrides, ValuesPassThroughText) {
    EXPECT_EQ(As<std::wstring>(1.0 / 3), L"0.33333333333333");
    EXPECT_EQ(As<std::wstring>(1.5f), L"1.500000");
    EXPECT_EQ(As<std::wstring>(true), L"1");
    EXPECT_EQ(As<std::wstring>(L"text"), L"text");
    EXPECT_EQ(As<std::uint64_t>(UINT64_MAX), UINT64_MAX);
    EXPECT_EQ(As<std::uint32_t>(-1), 4294967295u);
    EXPECT_EQ(As<std::int32_t>(L" -12.9mm"), -12);
    EXPECT_EQ(As<std::int32_t>(L"abc"), 0);
    EXPECT_EQ(As<float>(0.25), 0.25f);
    EXPECT_EQ(As<double>(L""), 0.0);
    EXPECT_TRUE(As<bool>(10));
    // As an integer this text would be 1, yet it reads as false, so a bool is not parsed as a
    // number.
    EXPECT_FALSE(As<bool>(L"01"));
    std::int32_t untouched = 7;
    // Keys are case-sensitive, and a miss leaves the output as it was.
    EXPECT_FALSE(overrides->GetValue(L"text", L"height", untouched));
    EXPECT_EQ(untouched, 7);
}

TEST_F(StyleOverrides, EveryEntryHoldsOneCountedReference) {
    const auto counts = [this] { return std::vector{bold->GetReferenceCount(), thin->GetReferenceCount()}; };
    for (const wchar_t* category : {L"Text", L"Template", L"Line", L"Arrow"}) {
        overrides->SetValue(category, L"", bold);
        // A plain value under the same key does not displace the style, so bold keeps its
        // reference: four entries, less the one that Line gives to thin, leaves 3.
        overrides->SetValue(category, L"", 1);
    }
    overrides->SetValue(L"Line", L"", thin);
    EXPECT_THAT(counts(), ElementsAre(3, 1));

    // The first clear removes the plain value, the second the style, and the third finds nothing.
    EXPECT_TRUE(overrides->ClearValue(L"Arrow", L""));
    EXPECT_EQ(StyleOf(overrides, L"Arrow"), bold);
    EXPECT_TRUE(overrides->ClearValue(L"Arrow", L""));
    EXPECT_FALSE(overrides->ClearValue(L"Arrow", L""));
    // The copy counts its own references. The two of bold and the one of thin that remain become 4
    // and 2.
    const auto detached = Make<KZxStyleOverrideTemplate>(overrides);
    EXPECT_TRUE(detached->OwnerNode().IsNull());
    EXPECT_THAT(counts(), ElementsAre(4, 2));

    // Moves the copy's two references from bold to thin. Clearing by the prefix Te then drops Text
    // and Template here, which leaves bold with 0 and thin with 4.
    detached->ReplaceOverriddenStyle(bold, thin);
    overrides->ClearAllValues(L"Te");
    EXPECT_EQ(StyleOf(overrides, L"Line"), thin);
    EXPECT_THAT(counts(), ElementsAre(0, 4));
    overrides->ClearAllValues(L"");
    EXPECT_FALSE(overrides->IsValid());
    Ylm::Delete(detached);
    EXPECT_THAT(counts(), ElementsAre(0, 0));
    EXPECT_FALSE(Make<KZxStyleOverride>(State(), nullptr)->IsValid());
}

TEST_F(StyleOverrides, ANewKeyCopiesItsStyleBetweenDocumentAndRepository) {
    const YlmRef<MzxStyle> global = Ylm::New<MzxStyle>(repository, L"Global");
    // The key is new and the style belongs to the repository, so a copy in the document is stored
    // and the original is not counted.
    overrides->SetValue(L"Copied", L"", global);
    overrides->SetValue(L"Local", L"", bold);
    EXPECT_EQ(Ylm::SegmentOf(StyleOf(overrides, L"Copied")), segment);
    EXPECT_EQ(global->GetReferenceCount(), 0u);

    const YlmRef<KZxStyleOverride> published = Ylm::New<KZxStyleOverrideTemplate>(repository, overrides);
    // Publishing goes the other way: Copied finds the global style again, while Local, which had
    // no counterpart there, gets a copy in the repository.
    EXPECT_EQ(StyleOf(published, L"Copied"), global);
    EXPECT_EQ(Ylm::SegmentOf(StyleOf(published, L"Local")), repository);

    // The key exists already, so the given style is stored as it is, without a copy, even though
    // it is in another segment.
    overrides->SetValue(L"Local", L"", global);
    EXPECT_EQ(StyleOf(overrides, L"Local"), global);
}

} // namespace
