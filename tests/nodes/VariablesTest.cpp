/*
 * Registers scalars under names and GUIDs in a root fragment and its subfragment, and checks that
 * both see one common set of entries. Default names, refused names and the purging of a cache
 * updater build on the same fixture. KZxVariableName, the key for such names, is tested on its own
 * against std::wstring, whose order and equality it has to match. The last test ties the two
 * together by saving and reloading a fragment with the same awkward names.
 */
#include <support/GraphHost.h>

#include <vexadil/graph/ParamCacheUpdater.h>
#include <vexadil/graph/VariableName.h>
#include <vexadil/units/ParserUtil.h>
#include <vexadil/values/Scalar.h>

#include <Hqx/String.h>

#include <algorithm>

using testing::ElementsAre;

namespace {

class Variables : public GraphTest {
protected:
    // The name is empty, so a test has to register the scalar before it can be found by name.
    YlmRef<KZxScalar> Scalar() { return Make<KZxScalar>(root, L"", false, false, false); }

    // These members are initialized after the GraphTest part and in this order, so root has to be
    // ready by the time the fixture is constructed.
    const YlmRef<KZxFragment> sub = Subfragment(root);
    const YlmRef<KZxScalar> a = Scalar();
    const YlmRef<KZxScalar> b = Scalar();
};

// The second registration of d0 comes through another fragment and still changes nothing. An empty
// name is not entered at all. With d0 taken, the next dimension name is d1.
TEST_F(Variables, ANameKeepsItsFirstLivingScalarThroughoutTheTree) {
    sub->RegisterVariable(a, L"d0");
    root->RegisterVariable(b, L"d0");
    root->RegisterVariable(b, L"");
    EXPECT_EQ(root->FindVariable(L"d0"), a);
    EXPECT_TRUE(root->FindVariable(L"").IsNull());
    EXPECT_EQ(root->GetDimensionName(), L"d1");

    // Deletes the scalar itself while its entry stays behind. The name then counts as free, so b
    // can take it, and removing it through sub works once.
    delete a.GetTarget();
    root->RegisterVariable(b, L"d0");
    EXPECT_EQ(sub->FindVariable(L"d0"), b);
    EXPECT_TRUE(sub->UnRegisterVariable(L"d0"));
    EXPECT_FALSE(sub->UnRegisterVariable(L"d0"));
}

TEST_F(Variables, AScalarNamedByTheFragmentTakesTheNextFreeName) {
    root->RegisterVariable(a, L"d0");
    root->RegisterVariable(b, L"KZxVar0");
    sub->RegisterVariable(a, L"d2");
    // An entry whose scalar is gone counts as free.
    const YlmRef<KZxScalar> gone = Scalar();
    root->RegisterVariable(gone, L"d1");
    delete gone.GetTarget();
    // The declarators run from left to right. The name d0 is taken and d1 is free again, so first
    // gets d1; d2 is taken through sub, so second gets d3.
    const YlmRef<KZxScalar> first = Make<KZxScalar>(sub, false), second = Make<KZxScalar>(root, false);
    EXPECT_EQ(first->GetName(), L"d1");
    EXPECT_EQ(second->GetName(), L"d3");
    EXPECT_TRUE(root->FindVariable(L"d1") == first && sub->FindVariable(L"d3") == second);
    // An internal parameter's default name may be taken, and then it has none.
    EXPECT_EQ(Make<KZxScalar>(root, true)->GetName(), L"");
    // The number moves on even when a default name was refused, so the next internal parameter
    // gets KZxVar1 and does not try KZxVar0 again.
    EXPECT_EQ(Make<KZxScalar>(root, true)->GetName(), L"KZxVar1");
}

// The first scalar under a GUID stays there. Registering b under low marks b as a document
// parameter, but gives it no entry, so b has no GUID to look up.
TEST_F(Variables, DocumentVariablesGoByGuid) {
    const HqxGUID low = HqxGUID::FromHalves(0, 1), high = HqxGUID::FromHalves(0, 2);
    sub->RegisterDocumentVariable(high, a);
    sub->RegisterDocumentVariable(low, a);
    root->RegisterDocumentVariable(low, b);
    EXPECT_TRUE(root->FindDocumentVariable(low) == a && b->IsDocumentParameter());
    EXPECT_TRUE(root->FindDocumentVariableGUID(b).IsNull());

    // Removing by scalar takes away one entry, here the one under low, and clears the mark on a.
    // The entry under high stays and still leads to a.
    EXPECT_TRUE(root->UnRegisterDocumentVariable(a));
    EXPECT_FALSE(a->IsDocumentParameter() || root->UnRegisterDocumentVariable(low));
    EXPECT_EQ(sub->FindDocumentVariableGUID(a), high);
}

TEST_F(Variables, ARefusedNameLeavesItsReasonAsTheCurrentResult) {
    const struct {
        const wchar_t* name;
        HqxResTypeBase code;
        std::int32_t line;
    } cases[] = {{L"d0", 0xE01300D0, 825},
                 {L"pi", 0xE01300D8, 828},
                 {L"sin", 0xE01300D9, 831},
                 {L"mm", 0xE01300DA, 834},
                 {L"2 b", 0xE01300CF, 842}};
    // An embedded fragment accepts names that are taken or reserved elsewhere and refuses only the
    // malformed 2 b, the case with the code 0xE01300CF.
    const YlmRef<KZxFragment> embedded = Make<TestContainer>(KZxTemplate::kEmbedded)->GetFragment();
    root->AddSubfragment(embedded);
    sub->RegisterVariable(a, L"d0");
    KZxUnitParserUtil::InitializeLanguages();
    EXPECT_TRUE(root->IsDimensionNameValid(L"Width"));
    for (const auto& [name, code, line] : cases) {
        EXPECT_FALSE(root->IsDimensionNameValid(name)) << name;
        EXPECT_EQ(HqxResult::GetCurrentResult().Code(), code) << name;
        EXPECT_EQ(HqxResult::GetCurrentResult().Line(), line) << name;
        // Asked last, so that this call cannot replace the current result before the two checks
        // above have read it.
        EXPECT_EQ(embedded->IsDimensionNameValid(name), code != 0xE01300CF) << name;
    }
}

TEST_F(Variables, ACacheUpdaterGoesWithItsParameter) {
    struct Updater : KZxParamCacheUpdater {
        using KZxParamCacheUpdater::KZxParamCacheUpdater;
        HqxResult Compute(KZxComputeContext*) override { return {}; }
    };
    const YlmRef<Updater> updater = Make<Updater>(a, root);
    KZxNodeSet purged{a};
    EXPECT_THAT(InputsOf(*updater), ElementsAre(a));
    EXPECT_TRUE(updater->IsPurgeable({a}, nullptr) && updater->IsPurgeable({updater}, nullptr));
    // Having the parameter in the second set is not enough: the first set must hold the parameter
    // or the updater itself.
    EXPECT_FALSE(updater->IsPurgeable({b}, &purged));
}

// Names that lie in the key and names that do not, across the boundary between the two and in either order.
const std::wstring kNames[] = {L"",
                               L"d",
                               L"d1",
                               L"d10",
                               L"d2",
                               L"D",
                               std::wstring(L"a\0b", 3),
                               L"\x7F",
                               L"\x80",
                               L"d\u00E9",
                               L"d\U0001F600",
                               L"abcdefghijklmno",
                               L"abcdefghijklmnoa",
                               L"abcdefghijklmnp",
                               L"abcdefghijklmn\u00E9"};

// The 15 names give 225 ordered pairs, each compared key to key and with plain text on either
// side. Order goes by characters and not by number, so d10 comes before d2. The name with a zero
// character inside shows that the length counts, not a terminator.
TEST(VariableName, OrdersAndComparesAsItsText) {
    const KZxVariableName::Less less;
    for (const std::wstring& left : kNames) {
        const KZxVariableName key(left);
        EXPECT_EQ(key.ToString(), left);
        for (const std::wstring& right : kNames) {
            const KZxVariableName other(right);
            EXPECT_EQ(less(key, other), left < right) << left << L" " << right;
            EXPECT_EQ(less(key, right), left < right) << left << L" " << right;
            EXPECT_EQ(less(left, other), left < right) << left << L" " << right;
            EXPECT_EQ(key == right, left == right) << left << L" " << right;
        }
    }
}

TEST(VariableName, CopiesAndMovesKeepTheText) {
    for (const std::wstring& name : {std::wstring(L"d12"), std::wstring(L"abcdefghijklmnoa")}) {
        const KZxVariableName original(name);
        KZxVariableName copy(original), moved(std::move(copy)), assigned(L"x\u00E9");
        // A key that was moved from reads as the empty text and can be assigned again, as copy is
        // below.
        EXPECT_TRUE(copy == L"" && moved == name);
        assigned = original;
        EXPECT_TRUE(assigned == name && original == name);
        assigned = KZxVariableName(L"y");
        copy = std::move(assigned);
        EXPECT_TRUE(copy == L"y" && assigned == L"");
    }
}

TEST_F(Variables, NamesAreSavedInTheOrderOfTheirTextAndFoundAgain) {
    // Skips the empty name, since no entry is made for it.
    std::vector<std::wstring> names(std::begin(kNames) + 1, std::end(kNames));
    for (const std::wstring& name : names)
        Make<KZxScalar>(root, name, false, false, false);
    // The scalars were made in the order of kNames, where D follows d2. Sorting afterwards shows
    // that the saved order comes from the map and not from the order of registration.
    std::ranges::sort(names);
    // The fragment stores no other text than the names that its map holds.
    std::vector<std::string> expected, saved;
    for (const std::wstring& name : names)
        expected.push_back('"' + Hqx::MakeNarrowString(name) + '"');
    const Texts before = TokensOf(root);
    std::ranges::copy_if(before, std::back_inserter(saved), [](const std::string& token) { return token[0] == '"'; });
    EXPECT_EQ(saved, expected);

    ReloadGraph();
    // Equal tokens show that saving, loading and saving again changes nothing, and the lookups
    // after it show that the loaded map is still in an order it can search.
    EXPECT_EQ(TokensOf(root), before);
    for (const std::wstring& name : names)
        EXPECT_EQ(root->FindVariable(name)->GetName(), name);
}

} // namespace
