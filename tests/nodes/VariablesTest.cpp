#include <support/GraphHost.h>

#include <vexadil/graph/ParamCacheUpdater.h>
#include <vexadil/units/ParserUtil.h>
#include <vexadil/values/Scalar.h>

using testing::ElementsAre;

namespace {

class Variables : public GraphTest {
protected:
    YlmRef<KZxScalar> Scalar() { return Make<KZxScalar>(root, L"", false, false, false); }

    const YlmRef<KZxFragment> sub = Subfragment(root);
    const YlmRef<KZxScalar> a = Scalar();
    const YlmRef<KZxScalar> b = Scalar();
};

TEST_F(Variables, ANameKeepsItsFirstLivingScalarThroughoutTheTree) {
    sub->RegisterVariable(a, L"d0");
    root->RegisterVariable(b, L"d0");
    root->RegisterVariable(b, L"");
    EXPECT_EQ(root->FindVariable(L"d0"), a);
    EXPECT_TRUE(root->FindVariable(L"").IsNull());
    EXPECT_EQ(root->GetDimensionName(), L"d1");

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
    const YlmRef<KZxScalar> first = Make<KZxScalar>(sub, false), second = Make<KZxScalar>(root, false);
    EXPECT_EQ(first->GetName(), L"d1");
    EXPECT_EQ(second->GetName(), L"d3");
    EXPECT_TRUE(root->FindVariable(L"d1") == first && sub->FindVariable(L"d3") == second);
    // An internal parameter's default name may be taken, and then it has none.
    EXPECT_EQ(Make<KZxScalar>(root, true)->GetName(), L"");
    EXPECT_EQ(Make<KZxScalar>(root, true)->GetName(), L"KZxVar1");
}

TEST_F(Variables, DocumentVariablesGoByGuid) {
    const HqxGUID low = HqxGUID::FromHalves(0, 1), high = HqxGUID::FromHalves(0, 2);
    sub->RegisterDocumentVariable(high, a);
    sub->RegisterDocumentVariable(low, a);
    root->RegisterDocumentVariable(low, b);
    EXPECT_TRUE(root->FindDocumentVariable(low) == a && b->IsDocumentParameter());
    EXPECT_TRUE(root->FindDocumentVariableGUID(b).IsNull());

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
    const YlmRef<KZxFragment> embedded = Make<TestContainer>(KZxTemplate::kEmbedded)->GetFragment();
    root->AddSubfragment(embedded);
    sub->RegisterVariable(a, L"d0");
    KZxUnitParserUtil::InitializeLanguages();
    EXPECT_TRUE(root->IsDimensionNameValid(L"Width"));
    for (const auto& [name, code, line] : cases) {
        EXPECT_FALSE(root->IsDimensionNameValid(name)) << name;
        EXPECT_EQ(HqxResult::GetCurrentResult().Code(), code) << name;
        EXPECT_EQ(HqxResult::GetCurrentResult().Line(), line) << name;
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
    EXPECT_FALSE(updater->IsPurgeable({b}, &purged));
}

} // namespace
