/*
 * Exercises design units, built-in templates and fits through whole documents that are changed,
 * saved and loaded again. A built-in template is stored by its GUID, so a loaded instance depends
 * on a factory that can make the template anew. Tolerances follow a real's committed value and are
 * kept partly in an override on the real, partly in a manager that belongs to the design unit.
 * References into a segment are fetched again after each load, because loading creates new
 * objects.
 */
#include <support/GraphHost.h>

#include <vexadil/attributes/ParamFolders.h>
#include <vexadil/compute/ComputeContext.h>
#include <vexadil/expr/ExprLeaves.h>
#include <vexadil/graph/Instance.h>
#include <vexadil/tables/TableManager.h>
#include <vexadil/templates/DesignUnit.h>
#include <vexadil/templates/TemplateFactory.h>
#include <vexadil/tolerance/ToleranceManager.h>
#include <vexadil/values/Real.h>

#include <Hqx/String.h>
#include <Ylm/Migration.h>

namespace {

/// y = 2x, where x has the default 1.
YlmRef<KZxTemplate> ProduceDoubler(YlmSegment* segment) {
    auto* doubler = Ylm::New<KZxComplexTemplate>(segment, GuidFromName("doubler"), L"Doubler", nullptr, 0);
    const auto real = [&](double value) -> YlmRef<KZxReal> {
        return Ylm::New<KZxReal>(segment, doubler->GetFragment(), value, false);
    };
    const YlmRef<KZxReal> x = real(0), y = real(0);
    // The order of the arguments fixes their state index in an instance: 0 is x, 1 is y. The input
    // has a default of 1, the output none.
    doubler->AddArg(Ylm::New<KZxTemplateArg>(segment, YlmMeta<KZxReal>::Get(), Vexadil::kInputArg, x, real(1)));
    doubler->AddArg(Ylm::New<KZxTemplateArg>(segment, YlmMeta<KZxReal>::Get(), Vexadil::kOutputArg, y, nullptr));
    // The lambda holds x and y by value, because it runs long after this function has returned.
    Ylm::New<TestConstraint>(segment, doubler->GetFragment(), KZxNodes{x}, KZxNodes{y})->onCompute = [x, y](auto*) {
        y->SetValue(2 * x->GetValue());
        return HqxResult();
    };
    return doubler;
}

using BuiltinTemplates = GraphTest;

TEST_F(BuiltinTemplates, AreMadeByTheirFactoryAndFoundAgainByAStoredInstance) {
    const HqxGUID guid = GuidFromName("doubler"), oldGuid = GuidFromName("old doubler");
    // Held by pointer, so that the factory can be destroyed halfway through the test while the
    // stored bytes live on.
    auto factory = std::make_unique<KZxTemplateFactory>(guid, L"Doubler", ProduceDoubler, 7);
    KZxTemplateFactoryMgr::CreateFactoryManager(HqxGUID(HqxGUID::kUnique))->AddFactory(factory.get());
    const KZxTemplateMgrHelper replacement(oldGuid, guid);
    // The old GUID is replaced by the new one, for which the factory then makes the template.
    const YlmRef<KZxTemplate> made = KZxTemplateMgr::Get()->Find(oldGuid);
    ASSERT_TRUE(made.HasTarget());
    EXPECT_TRUE(made->IsBuiltin() && made->GetCategory() == 7 && Ylm::SegmentOf(made) == Ylm::TemplateSegment());
    EXPECT_EQ(KZxTemplateMgr::Get()->Find(guid), made);
    EXPECT_TRUE(KZxTemplateMgr::Get()->Find(GuidFromName("unknown")).IsNull());

    const auto instance = Make<KZxInstance>(root, made);
    instance->SetState(0, Make<KZxReal>(root, 3.0, false));
    // Saved as 0.0, so the 6.0 found at the end can come only from the computation after loading:
    // 2 * 3.0.
    instance->SetState(1, Make<KZxReal>(root, 0.0, false));
    const YlmBytes bytes = Ylm::SaveSegment(*segment);
    segment->Clear();
    // With the template gone, loading cannot find the existing object and has to ask the factory
    // again.
    Ylm::Delete(made);
    Ylm::LoadSegment(*segment, bytes);
    KZxComputeContext context;
    EXPECT_TRUE(segment->First<KZxFragment>()->Compute(&context).IsOk());
    EXPECT_EQ(segment->Objects<KZxReal>().back()->GetValue(), 6.0);

    // Without its factory the template is unresolved, and keeps its GUID through another save.
    Ylm::Delete(segment->First<KZxInstance>()->GetTemplate());
    // The template was deleted first, through the instance that Clear is about to remove. If
    // either the template or the factory were left, the load below could still resolve the GUID.
    factory.reset();
    segment->Clear();
    Ylm::LoadSegment(*segment, bytes);
    EXPECT_TRUE(segment->First<KZxInstance>()->IsDependencyUnresolved());
    EXPECT_THAT(TokensOf(segment->First<KZxInstance>()), testing::Contains(Hqx::MakeNarrowString(guid.ToString())));
}

class Tolerances : public DocumentTest {
protected:
    using Limits = std::pair<long, long>;

    KZxExprNumeric* Numeric(double value = 0.0) { return Make<KZxExprNumeric>(nullptr, value, -1).GetTarget(); }
    YlmRef<KZxToleranceOverrideAttr> Fit(const wchar_t* hole, const wchar_t* shaft = L"") {
        // Removes the previous override, so that the real never has two and the new one decides.
        Ylm::Delete(real->GetToleranceOverride());
        return Make<KZxToleranceOverrideAttr>(real, KZxReal::EToleranceDisplayType{9}, hole, shaft, Numeric(),
                                              Numeric());
    }
    static Limits Micrometres(const KZxReal& of) {
        // Lengths are in centimetres, so a factor of 1e4 gives micrometres: 0.0025 becomes 25.
        // Rounding to whole numbers allows an exact comparison.
        return {std::lround(of.GetMinTolerance() * 1e4), std::lround(of.GetMaxTolerance() * 1e4)};
    }

    const YlmRef<KZxDesignUnit> unit = Make<KZxDesignUnit>(GuidFromName("Unit"), L"Unit", nullptr);
    // Must stand after the unit and before the real, as members are initialised in this order. It
    // is optional so that a test can bind it to the loaded unit after a reload.
    std::optional<KZxQixDesignUnit> unitInterface{unit};
    const YlmRef<KZxReal> real = Make<KZxReal>(unit->GetFragment(), 2.0, false);
};

// H7 at 5.0 allows 0 to 25 micrometres, so the maximum is 5.0025 and the median lies halfway, at
// 5.00125.
TEST_F(Tolerances, OfAFitFollowTheCommittedValue) {
    Fit(L"H7");
    real->SetValue(5.0);
    EXPECT_EQ(Micrometres(*real), Limits(0, 25));
    EXPECT_NEAR(real->GetMaxValue(), 5.0025, 1e-12);
    EXPECT_NEAR(real->GetMedianValue(), 5.00125, 1e-12);

    // An edited value is pending until the fragment computes. The limits stay at those for 5.0,
    // and move to 35 micrometres for 10.0 only after Compute.
    real->EditValue(10.0, true);
    EXPECT_EQ(Micrometres(*real), Limits(0, 25));
    KZxComputeContext context;
    unit->GetFragment()->Compute(&context);
    EXPECT_EQ(Micrometres(*real), Limits(0, 35));
    real->SetValueType(KZxReal::kMax);
    EXPECT_NEAR(real->GetValue(), 10.0035, 1e-12);

    const std::tuple<const wchar_t*, const wchar_t*, Limits> cases[] = {
        {L"T7", L"", {0, 0}}, {L"Q7", L"", {0, 0}}, {L"", L"g6", {-20, -7}}, {L"F8", L"g6", {20, 53}}};
    for (const auto& [hole, shaft, limits] : cases) {
        Fit(hole, shaft);
        // The real may already be at 2.0 from the previous row, and setting an equal value is no
        // change. Going by way of 5.0 makes sure that the limits are worked out for the new
        // classes.
        real->SetValue(5.0);
        real->SetValue(2.0);
        EXPECT_EQ(Micrometres(*real), limits) << hole << shaft;
    }
}

TEST_F(Tolerances, HaveTheirManagerMadeByTheFirstChangeOfAValue) {
    // The manager is stored with its design unit, so when it comes into being shows in the document.
    real->SetValue(2.0);
    EXPECT_TRUE(segment->Objects<KZxToleranceMgr>().empty());
    real->SetValue(5.0);
    EXPECT_EQ(segment->Objects<KZxToleranceMgr>().size(), 1u);
}

TEST_F(Tolerances, AreStoredAndClonedWithTheirDesignUnit) {
    const YlmRef<KZxToleranceMgr> manager = unit->GetToleranceMgr();
    manager->SetDefaultLinearPrecision(5);
    manager->SetUseTolerance(true);
    manager->AddSetting(Make<KZxToleranceSetting>(KZxToleranceSetting::eOtherValue,
                                                  KZxToleranceSetting::eToleranceType{}, 5, Numeric(0.01)));
    // Without an override the real takes the manager's setting for other values: 0.01 centimetres
    // is 100 micrometres each way.
    EXPECT_EQ(Micrometres(*real), Limits(-100, 100));
    EXPECT_THAT(TokensOf(Fit(L"H7", L"g6")), testing::IsSupersetOf({"u16:9", "\"H7\"", "\"g6\""}));
    real->SetValue(5.0);
    // The clone is destroyed at once. The original must keep its own override, which the limits
    // after the reload confirm.
    delete CloneOf(real, {unit->GetFragment()}).GetTarget();
    Make<KZxReal>(unit->GetFragment(), 1.0, false);

    Reload();
    // The interface was bound to the unit from before the reload, so it is built again on the
    // loaded one.
    unitInterface.emplace(segment->First<KZxDesignUnit>());
    const std::vector<YlmRef<KZxReal>> loaded = segment->Objects<KZxReal>();
    EXPECT_EQ(Micrometres(*loaded[0]), Limits(0, 25));
    // The second real has no override, so its limits show that the manager's setting was stored
    // too.
    EXPECT_EQ(Micrometres(*loaded[1]), Limits(-100, 100));
}

// Writes the document in older layouts and loads each of them. Fields that a layout lacks must
// come back with their defaults, and overrides of revision 0 must be handed to the migrator.
TEST_F(Tolerances, OfOlderRevisionsLoadWithoutTheLaterFields) {
    struct OldFits : YlmSegmentMigrator {
        OldFits() : YlmSegmentMigrator(L"GpxToleranceOverrideAttrMigrator") {}
        // Assigns instead of adding, so the count is that of the latest load and not a sum over
        // the loop.
        void Migrate(YlmSegmentMigrationContextYlmRef* context) override { queued = context->Objects(); }
        std::uint32_t queued = 0;
    } oldFits;
    Fit(L"H7");
    // Read before the change to 7. That 7 is not written by the old layout, so this default is
    // what must come back.
    const std::int16_t defaultPrecision = unit->GetToleranceMgr()->GetDefaultLinearPrecision();
    unit->GetToleranceMgr()->SetDefaultLinearPrecision(7);
    // The order matters: revision n writes the first n managers, so revision 1 has just the
    // external parameters and revision 3 has all three.
    const YlmRefBase managers[] = {unit->GetExternalParamMgr(), unit->GetDeselTableMgr(), unit->GetToleranceMgr()};

    YlmSaveOptions old;
    old.revisions = {{YlmMeta<KZxToleranceMgr>::Get(), 0}, {YlmMeta<KZxToleranceOverrideAttr>::Get(), 0}};
    old.writers[YlmMeta<KZxToleranceMgr>::Get()] = [](const YlmVMeta* object, YlmStream& stream) {
        SaveBaseOnly(object, stream);
        YlmStreamOut(stream, KZxNodes());
    };
    for (const std::uint16_t revision : {0, 1, 2, 3}) {
        old.revisions[YlmMeta<KZxDesignUnit>::Get()] = revision;
        // The revision is captured by value, since the writer outlives its turn of the loop. The
        // last one, for revision 3, is what the final reload uses.
        old.writers[YlmMeta<KZxDesignUnit>::Get()] = [&, revision](const YlmVMeta* object, YlmStream& stream) {
            SaveBaseOnly(object, stream);
            for (const YlmRefBase& manager : std::span(managers, revision))
                stream.Write(manager);
        };
        // An empty failure text means that the load succeeded. Revision 0 is expected to be
        // refused, the later three to load.
        EXPECT_EQ(LoadFailure(Ylm::SaveSegment(*segment, old)).empty(), revision != 0) << revision;
    }
    Reload(old);
    EXPECT_EQ(oldFits.queued, 1u);
    EXPECT_EQ(segment->First<KZxDesignUnit>()->GetToleranceMgr()->GetDefaultLinearPrecision(), defaultPrecision);
    // Asking the unit for its manager must return the stored one, not add a second.
    EXPECT_EQ(segment->Objects<KZxToleranceMgr>().size(), 1u);
}

} // namespace
