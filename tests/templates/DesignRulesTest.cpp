// Which design unit answers, and which tolerance applies.

#include <support/DesignHost.h>

#include <Hqx/ScopedValue.h>
#include <Qix/Document.h>
#include <Qix/PartDocUtil.h>
#include <Ylm/Transaction.h>

namespace {

using DesignUnits = DesignUnitTest;
using ToleranceRules = DesignUnitTest;

// Each row of the table sets up one situation, and the same object is asked for its unit and its
// segment. The object is first given a unit of its own, so that this unit, the fixture's unit and
// the representation's unit can be told apart.
TEST_F(DesignUnits, AnswerForTheRepresentationThatACallAddresses) {
    struct Document : YlmImplements<QixDocument> {
        using YlmImplements::YlmImplements;
        Kind GetKind() const override { return kind; }
        Kind kind = kPart;
    } document(database.Interfaces());
    struct Parts : YlmImplements<QixPartDocUtil> {
        using YlmImplements::YlmImplements;
        bool IgnoresRepresentations(YlmDatabase*) override { return ignores; }
        YlmRef<KZxDesignUnit> GetDesignUnit(YlmDatabase*, std::uint32_t id) override {
            // Records whether access checks were suspended at the moment of the lookup. Each
            // lookup overwrites the flag, so it tells about the latest one.
            wasUnchecked = YlmPreventAccessChecks::IsActive();
            // Id 1 is the one known representation; another id, such as 2, gives null.
            return id == 1 ? representation : nullptr;
        }
        YlmRef<KZxDesignUnit> representation;
        bool ignores = false, wasUnchecked = false;
    } parts(Ylm::StaticInterfaceSet());
    // The representation lives in a segment of its own, so the segment that is returned also shows
    // which unit was chosen.
    YlmSegment* other = database.CreateSegment(L"Other");
    parts.representation = Ylm::New<KZxDesignUnit>(other, GuidFromName("flat"), L"Flat", nullptr);
    const auto own = Make<KZxDesignUnit>(GuidFromName("own"), L"Own", nullptr);
    units->ResetDesignUnit(own);
    // The call state is set through a static function and would outlast this test, so it is
    // cleared however the test ends.
    const HqxScopeExit leaveCall([] { HqxUtil::SetInAPICall(false); });

    // Outside a call the own unit answers. Inside one, id 0, an assembly, or a part that ignores
    // representations leads to the fixture's unit. Otherwise the lookup decides, and its null for
    // id 2 is passed on without a fallback. The row with id 1 has to stay last, because the checks
    // after the loop run in the state that it leaves.
    const struct {
        bool inCall;
        std::uint32_t id;
        QixDocument::Kind kind;
        bool ignores;
        YlmRef<KZxDesignUnit> expected;
    } cases[] = {
        {false, 0, QixDocument::kPart, false, own},     {true, 0, QixDocument::kPart, false, unit},
        {true, 1, QixDocument::kAssembly, false, unit}, {true, 1, QixDocument::kPart, true, unit},
        {true, 2, QixDocument::kPart, false, nullptr},  {true, 1, QixDocument::kPart, false, parts.representation},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(&each - cases);
        HqxUtil::SetInAPICall(each.inCall, each.id);
        document.kind = each.kind;
        parts.ignores = each.ignores;
        EXPECT_EQ(units->DesignUnit(), each.expected);
        EXPECT_EQ(units->PQSegment(), Ylm::SegmentOf(each.expected));
        // The inner guard ends before the check, and the outer one must still be in force. The
        // fixture's unit then answers in each row, even where the lookup gave null.
        const KZxUsePrimaryPart outer;
        { const KZxUsePrimaryPart inner; }
        EXPECT_EQ(units->DesignUnit(), unit);
    }
    EXPECT_TRUE(parts.wasUnchecked);
    // The loop went through the non-const object, with checks suspended. The const overload finds
    // the same segment but leaves the checks on, so this call must come before the flag is read
    // again.
    EXPECT_EQ(std::as_const(*units).PQSegment(), other);
    EXPECT_FALSE(parts.wasUnchecked);
}

TEST_F(DesignUnits, AreWithheldUntilTheirSegmentIsLoaded) {
    struct Loading : YlmLoadingAgent {
        // Masks the loaded bit out of the state that is asked for and passes the other bits
        // through, so the segment appears not to be loaded although its objects are there.
        std::uint32_t QueryState(std::uint32_t state) const override { return state & ~kLoaded; }
    };
    EXPECT_EQ(units->DesignUnitIfLoaded(), unit);
    segment->SetLoadingAgent(std::make_unique<Loading>());
    EXPECT_EQ(units->DesignUnitIfLoaded(), nullptr);
}

// The override of type 2 allows 0.02 either way, so the minimum of 10.0 reads as 9.98. Both later
// situations must bring back the plain 10.0.
TEST_F(ToleranceRules, ApplyNeitherToAnInternalRealNorWithoutADesignUnit) {
    const auto bore = MakeReal(L"bore", 10.0, mm);
    Override(bore, 2);
    bore->SetValueType(KZxReal::kMin);
    EXPECT_NEAR(bore->GetValue(), 9.98, 1e-12);

    bore->SetInternalParameter(true);
    // The override is still attached while the real is internal; it is just not applied.
    EXPECT_TRUE(bore->GetValue() == 10.0 && !bore->HasTolerance() && bore->HasToleranceOverride());
    // With the flag cleared, the next loss of tolerance can come only from the deletion of the
    // object that supplies the design unit.
    bore->SetInternalParameter(false);
    Ylm::Delete(units);
    EXPECT_TRUE(bore->GetValue() == 10.0 && !bore->HasTolerance() && bore->GetPrecision() == 0);
}

// Types 8, 9 and 11 take their limits from the classes. The hole class goes first: H7 with g6
// gives 0 to 0.0021, and T7, which has no limits at this size, gives zeros without falling back on
// g6. Without a class, type 9 uses the override's own 0.05 and 0.02. Types 7 and 12 use these even
// with a class, and type 2 applies the upper one to both sides.
TEST_F(ToleranceRules, OfAnOverrideDependOnItsTypeAndClasses) {
    const struct {
        std::int32_t type;
        const wchar_t *hole, *shaft;
        double lower, upper;
    } cases[] = {
        {8, L"H7", L"g6", 0, 0.0021}, {11, L"", L"g6", -0.002, -0.0007}, {9, L"T7", L"g6", 0, 0},
        {9, L"", L"q7", 0, 0},        {9, L"", L"", 0.05, 0.02},         {7, L"H7", L"", 0.05, 0.02},
        {12, L"H7", L"", 0.05, 0.02}, {2, L"H7", L"", -0.02, 0.02},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(&each - cases);
        const auto real = Make<KZxReal>(fragment, 1.0, false);
        Override(real, each.type, each.hole, each.shaft);
        // The limits of a class depend on the size, so the value is changed to 2.0 after the
        // override is in place; H7 then gives 21 micrometres.
        real->SetValue(2.0);
        EXPECT_NEAR(real->GetMinTolerance(), each.lower, 1e-12);
        EXPECT_NEAR(real->GetMaxTolerance(), each.upper, 1e-12);
    }
}

TEST_F(ToleranceRules, ComeFromTheFirstSettingWithTheRealsTypeAndPrecision) {
    const auto tolerances = unit->GetToleranceMgr();
    const auto length = MakeReal(L"length", 1, mm), angle = MakeReal(L"angle", 1, degree);
    // A null entry goes in first, and the search has to pass over it.
    tolerances->AddSetting(nullptr);
    AddSetting(KZxToleranceSetting::eOtherValue, 3, 0.5);
    AddSetting(KZxToleranceSetting::eAngularValue, 1, 0.25);
    const auto first = AddSetting(KZxToleranceSetting::eLinearValue, 3, 0.01);
    AddSetting(KZxToleranceSetting::eLinearValue, 3, 0.02);

    // A time is neither a length nor an angle, so the setting for other values applies: 1 + 0.5 =
    // 1.5. The angle takes its own: 1 - 0.25 = 0.75.
    EXPECT_EQ(MakeReal(L"time", 1, second)->GetMaxValue(), 1.5);
    EXPECT_EQ(angle->GetMinValue(), 0.75);
    EXPECT_DOUBLE_EQ(length->GetMinTolerance(), -0.01);
    // The limits can be read while tolerances are switched off; HasTolerance needs the switch as
    // well.
    EXPECT_FALSE(length->HasTolerance());
    tolerances->SetUseTolerance(true);
    // With the first match gone, the next setting of the same type and precision takes over, and
    // 0.01 becomes 0.02.
    tolerances->RemoveSetting(first);
    EXPECT_TRUE(length->HasTolerance());
    EXPECT_DOUBLE_EQ(length->GetMaxTolerance(), 0.02);
    // No setting has precision 2, so there is no fallback to the one for 3.
    length->SetPrecision(2);
    EXPECT_FALSE(length->HasTolerance());
}

TEST_F(ToleranceRules, AreWrittenAsTheyWereTyped) {
    const YlmRef<KZxExprNumeric> numeric = Leaf(0.5, mm);
    numeric->SetPrecision(1);
    const auto setting = AddSetting(KZxToleranceSetting::eLinearValue, 3, 1);
    setting->SetToleranceExpr(numeric.GetTarget());
    // Setting the same expression again must not delete it, although replacing it by null further
    // down does. The setting owns its expression.
    setting->SetToleranceExpr(numeric.GetTarget());
    std::wstring text, withoutManager, absent;
    setting->GetToleranceString(manager, text);
    EXPECT_EQ(text, L"0.5 mm");
    // The text is not compared: without a manager the call just has to return.
    setting->GetToleranceString(nullptr, withoutManager);

    setting->SetToleranceExpr(nullptr);
    EXPECT_TRUE(numeric.IsTargetDeleted());
    setting->GetToleranceString(manager, absent);
    EXPECT_EQ(absent, L"0.0");
}

} // namespace
