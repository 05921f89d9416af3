/*
 * Checks the unit systems of a manager and whatever follows the current one: volumes, document
 * defaults and contexts. A new manager brings three built-in systems and a custom one, which is
 * current at first and the only one of them that can be edited. A document default holds no unit
 * of its own but asks the context's current system at each use, so switching or editing that
 * system changes what the same object prints. The last test follows the display settings, which a
 * context copies from its manager.
 */
#include "UnitsTest.h"

namespace {

class Systems : public UnitsTest {
protected:
    std::wstring UnitsOf(const YlmRef<KZxUnitSystem>& system) {
        std::wstring text = system->Name() + L":";
        for (const YlmRef<KZxUnitSimple>& unit : system->Units())
            text += L" " + Text(*unit, 1.0, Mode::UnitsOnly);
        return text;
    }
};

TEST_F(Systems, ANewManagerHasFourAndOwnsThem) {
    std::vector<std::wstring> systems;
    for (const YlmRef<KZxUnitSystem>& system : manager->System()->UnitSystems())
        systems.push_back(UnitsOf(system));
    EXPECT_THAT(systems, testing::ElementsAre(L"CGS: cm g s K rad A mol cd", L"English: in lb s Fah rad A mol cd",
                                              L"Metric: m kg s K rad A mol cd", L"Custom: cm kg s K deg A mol cd"));
    EXPECT_EQ(custom, manager->System()->UnitSystems().back());

    // Custom is in the manager already, and its mass is now listed twice. Deleting the manager
    // must still delete each object once.
    manager->System()->AddCustomUnitSystem(custom);
    custom->AddUnit(custom->Mass());
    delete manager.GetTarget();
    EXPECT_EQ(segment->LiveObjectCount(), 0u);
    // The context notices that its system is gone instead of keeping a dangling reference.
    EXPECT_TRUE(context.CurrentUnitSystem().IsNull());
}

TEST_F(Systems, OnlyACustomOneCanBeEdited) {
    const YlmRef<KZxUnitSimple> foot = Simple(L"ft");
    EXPECT_FALSE(English()->AddUnit(foot) || English()->ReplaceUnit(foot) ||
                 English()->RemoveUnit(English()->Length()) || English()->DeleteAllUnits());

    const YlmRef<KZxUnitSystem> copy = Make<KZxUnitSystemCustom>(English());
    const YlmRef<KZxUnitSimple> inch = copy->Length();
    const YlmRef<KZxUnitSimple> second = copy->Time();
    EXPECT_TRUE(copy->ReplaceUnit(foot) && copy->AddUnit(Simple(L"kg")) && copy->RemoveUnit(second));
    // ReplaceUnit needs a unit of the same family to replace. The copy has none for N, and its
    // time was removed just above.
    EXPECT_FALSE(copy->ReplaceUnit(Simple(L"N")) || copy->ReplaceUnit(Simple(L"h")));
    EXPECT_EQ(UnitsOf(copy), L"English: lb Fah rad A mol cd ft kg");
    // With lb and kg both in the system, the first of the family is used.
    EXPECT_EQ(Factors(*copy->InstanceMass(context, segment)), L"lb");
    EXPECT_EQ(copy->InstanceTime(context, segment), nullptr);

    copy->AddUnit(English()->Time());
    copy->DeleteAllUnits();
    // Only the foot was both in the list and the copy's own. The inch and the second had left the
    // list, and the added time belongs to English.
    EXPECT_TRUE(foot.IsTargetDeleted() && inch.HasTarget() && second.HasTarget() && English()->Time().HasTarget());
}

TEST_F(Systems, AVolumeFollowsTheManagersCurrentLength) {
    // The result follows the manager's current length, not that of the system asked: cm gives
    // cubic mm and in gives cubic inches, but ft gives nothing. Without a manager in the context
    // there is no volume either.
    EXPECT_EQ(Factors(*English()->InstanceVolume(context, segment)), L"mm mm mm");
    custom->ReplaceUnit(Simple(L"in"));
    EXPECT_EQ(Factors(*custom->InstanceVolume(context, segment)), L"in in in");
    EXPECT_EQ(custom->InstanceVolume(KZxUnitContext(nullptr, custom, nullptr, nullptr), segment), nullptr);
    custom->ReplaceUnit(Simple(L"ft"));
    EXPECT_EQ(custom->InstanceVolume(context, segment), nullptr);
}

TEST_F(Systems, ADocumentDefaultFollowsTheCurrentSystem) {
    const KZxLengthDocDef length;
    EXPECT_EQ(Text(length, 2.54), L"2.540");
    manager->System()->SetCurrentUnitSystem(English());
    EXPECT_EQ(Text(length, 2.54), L"1.000");
    EXPECT_EQ(Text(length, 2.54, Mode::UnitsOnly), L"");
    settings.SetIgnoreDocDef(true);
    // Ignoring document defaults makes the unit's word appear, which is otherwise left out.
    EXPECT_EQ(Text(length, 2.54), L"1.000 in");
    EXPECT_EQ(KZxTempDocDef().CoreEvaluate(context, 10.0), 18.0);
    EXPECT_EQ(Text(KZxTempDocDef(), 273.16), L"32.000 Fah");

    // The context's own choice goes before the manager's, where English is still current.
    context.SetCurrentUnitSystem(custom);
    EXPECT_EQ(KZxMassDocDef().Magnitude(context), 1000.0);
    // The system's length is now itself a default that asks the system for its length. The lookup
    // has to end, leaving the value as it is.
    custom->ReplaceUnit(New<KZxLengthDocDef>());
    custom->RemoveUnit(custom->Mass());
    EXPECT_EQ(Text(length, 2.54), L"2.540");
    EXPECT_EQ(KZxMassDocDef().CoreEvaluate(context, 3.0), 3.0);
    EXPECT_EQ(length.DocDefUnitStr(context, true, false), L"");
}

TEST_F(Systems, TheDefaultLengthMigratesThroughTheHostsLookup) {
    const KZxLengthDocDef* length = New<KZxLengthDocDef>();
    const auto migrate = [&] {
        double factor = 1.0;
        bool rebuild = false;
        // Called in a statement of its own, because `rebuild` may only be read after the call has
        // set it.
        const bool migrated = length->MigrateInch(factor, rebuild);
        return std::pair(migrated, rebuild);
    };
    EXPECT_EQ(migrate(), std::pair(false, false));
    KZxUnitManager::OverrideLookupFunction(
        [](YlmRef<YlmIDed> object) { return YlmRef<KZxUnitManager>(Ylm::SegmentOf(object)->First<KZxUnitManager>()); });
    EXPECT_EQ(migrate(), std::pair(false, true));
    manager->System()->SetCurrentUnitSystem(English());
    EXPECT_EQ(migrate(), std::pair(true, true));
    // The lookup function is shared by all managers and would otherwise outlast this test.
    KZxUnitManager::OverrideLookupFunction(nullptr);
}

TEST_F(Systems, AContextCopiesTheDisplaySettingsOnce) {
    Settings& documents = manager->Parser()->DisplaySettings();
    documents.SetGeneralPrecision(5);
    EXPECT_EQ(context.DisplaySettings()->GetGeneralPrecision(), 3);

    KZxUnitContext late(manager, nullptr, nullptr, nullptr);
    EXPECT_EQ(late.DisplaySettings(), nullptr);
    // Null asks for the manager's settings and copies them, here with precision 5. The copy is
    // made once, so going back to null after the change to 7 still gives 5.
    late.SetDisplaySettings(nullptr);
    documents.SetGeneralPrecision(7);
    late.SetDisplaySettings(&documents);
    EXPECT_EQ(late.DisplaySettings(), &documents);
    late.SetDisplaySettings(nullptr);

    context = late;
    // Assignment gave `context` a copy of its own, which this change must not reach.
    late.DisplaySettings()->SetGeneralPrecision(9);
    EXPECT_EQ(context.DisplaySettings()->GetGeneralPrecision(), 5);
    EXPECT_EQ(KZxUnitContext(nullptr).DisplaySettings(), nullptr);
}

} // namespace
