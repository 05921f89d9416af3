/*
 * Checks which factory serves when several claim the same template GUID, and how one GUID stands
 * in for another. Factories take part for as long as they live, so the tests end them one by one
 * and ask again after each step.
 */
#include <support/GraphHost.h>

#include <vexadil/templates/TemplateFactory.h>

namespace {

using Factories = GraphTest;

const HqxGUID kDoubler = GuidFromName("built-in doubler");

YlmRef<KZxTemplate> MakeDoubler(YlmSegment* segment) {
    return Ylm::New<KZxPrimitiveTemplate>(segment, nullptr, kDoubler, L"Doubler", 0);
}

TEST_F(Factories, AnEmbeddedTemplateIsFoundWithoutOne) {
    KZxTemplateMgr::Get()->RegisterEmbeddedTemplate(container);
    EXPECT_EQ(KZxTemplateMgr::Get()->Find(container->GetGuid()), container);
    EXPECT_EQ(YlmTemplateInfoProvider::Get()->GetKind(container), YlmTemplateInfoProvider::kEmbedded);
}

TEST_F(Factories, TheNewestLivingOneOfTheNewestManagerServes) {
    struct Own : KZxTemplateFactoryBase {
        using KZxTemplateFactoryBase::KZxTemplateFactoryBase;
        const std::wstring& GetName() const override { return name; }
        YlmRef<KZxTemplate> ProduceTemplate(YlmSegment* segment) override { return MakeDoubler(segment); }
        std::wstring name;
    };
    // Makes the template afresh and reads its category, which names the factory that served; 0
    // means that none did.
    const auto category = [this] {
        const auto product = KZxTemplateFactoryMgr::MakeBuiltinTemplate(kDoubler, segment);
        return product.HasTarget() ? product->GetCategory() : 0;
    };
    std::optional<KZxTemplateFactory> chain[3];
    for (std::uint32_t i = 0; i < 3; ++i)
        chain[i].emplace(kDoubler, L"Doubler", MakeDoubler, i + 1);

    const HqxGUID guid(HqxGUID::kUnique);
    KZxTemplateFactoryMgr* manager = KZxTemplateFactoryMgr::CreateFactoryManager(guid);
    EXPECT_EQ(KZxTemplateFactoryMgr::CreateFactoryManager(guid), nullptr);
    // Only the first is added, yet the answer is 3: the later factories with the same GUID are
    // reached through it.
    manager->AddFactory(&*chain[0]);
    EXPECT_EQ(category(), 3u);
    {
        Own own(kDoubler, 9);
        manager->AddFactory(&own);
        // Added twice, so its destruction has to withdraw both entries; one left behind would
        // refer to a dead object.
        manager->AddFactory(&own);
        EXPECT_EQ(category(), 9u);
        EXPECT_EQ(KZxTemplateMgr::Get()->Find(guid), nullptr);
    }
    chain[1].reset();
    chain[2].reset();
    EXPECT_EQ(category(), 1u);
    chain[0].reset();
    EXPECT_EQ(category(), 0u);
}

// The second replacement for a overrides the first, giving b. Although b leads on to c, the lookup
// stops after one step. A GUID without a replacement gives itself.
TEST_F(Factories, TheLastReplacementHoldsAndIsNotFollowedFurther) {
    const HqxGUID a(HqxGUID::kUnique), b(HqxGUID::kUnique), c(HqxGUID::kUnique);
    const KZxTemplateMgrHelper first(a, c), second(a, b), third(b, c);
    EXPECT_EQ(KZxTemplateMgr::Get()->GetReplacementTemplate(a), b);
    EXPECT_EQ(KZxTemplateMgr::Get()->GetReplacementTemplate(c), c);
}

} // namespace
