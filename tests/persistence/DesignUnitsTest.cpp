// Design units and tolerances.

#include <support/DesignHost.h>

#include <vexadil/attributes/ParamFolders.h>
#include <vexadil/tables/TableManager.h>

#include <Ojx/CloneContext.h>
#include <Ylm/Migration.h>

namespace {

using testing::ElementsAre;

// A design unit whose four managers exist before it is stored, with one tolerance setting and one
// fit. Its values differ from what a loader fills in by itself (4 and 2 against the default
// precisions 3 and 1), so a lost field shows up as a wrong number.
class StoredDesignUnits : public DesignUnitTest {
protected:
    StoredDesignUnits() {
        tolerances->SetDefaultLinearPrecision(4);
        tolerances->SetDefaultAngularPrecision(2);
        tolerances->SetUseTolerance(true);
        tolerances->SetExportParams(true);
    }

    /// The last fields with which the object is stored, each index as "@".
    Texts LastTokens(const YlmRefBase& object, std::size_t count) {
        // Indices depend on where objects end up in the stream, so they are reduced to a bare mark
        // before the comparison. The count must not exceed the number of tokens.
        Texts tokens = TokensOf(object);
        for (std::string& token : tokens)
            token = token[0] == '@' ? "@" : token;
        return {tokens.end() - count, tokens.end()};
    }
    /// A manager that is not made by the request was loaded.
    std::size_t ManagersMadeOnRequest(KZxDesignUnit& loaded) {
        // Counts live objects around the four requests. A loaded manager is merely returned, while
        // one that has to be made adds one object.
        const std::size_t before = Ylm::SegmentOf(&loaded)->LiveObjectCount();
        loaded.GetExternalParamMgr();
        loaded.GetDeselTableMgr();
        loaded.GetToleranceMgr();
        loaded.GetCustomParamMgr();
        return Ylm::SegmentOf(&loaded)->LiveObjectCount() - before;
    }

    YlmRef<KZxToleranceMgr> tolerances = unit->GetToleranceMgr();
    // Asking for the managers here creates them. Their order is also the order in which the tests
    // of older revisions write them, and tolerances has to be declared first because it is used in
    // this list.
    const std::vector<YlmRefBase> managers = {unit->GetExternalParamMgr(), unit->GetDeselTableMgr(), tolerances,
                                              unit->GetCustomParamMgr()};
    // Applies at precision 4, the default linear precision set above. The depth of 1 has no
    // tolerance of its own, so its maximum becomes 1 + 0.25 = 1.25.
    YlmRef<KZxToleranceSetting> setting = AddSetting(KZxToleranceSetting::eLinearValue, 4, 0.25);
    YlmRef<KZxReal> bore = MakeReal(L"bore", 2, mm), depth = MakeReal(L"depth", 1, mm);
    YlmRef<KZxToleranceOverrideAttr> fit = Override(bore, 9, L"H7", L"g6");
};

TEST_F(StoredDesignUnits, WriteTheirFieldsInOrder) {
    EXPECT_THAT(LastTokens(tolerances, 5), ElementsAre("@", "u16:4", "u16:2", "u8:1", "u8:1"));
    EXPECT_THAT(LastTokens(setting, 4), ElementsAre("u16:1", "u16:9029", "u16:4", "@"));
    EXPECT_THAT(LastTokens(fit, 5), ElementsAre("u16:9", "\"H7\"", "\"g6\"", "@", "@"));
}

TEST_F(StoredDesignUnits, KeepTheirTolerancesThroughASaveAndAClone) {
    // One expression serves as both tolerances, so the shared reference has to survive. Both
    // limits of the gap are then 1 + 0.5, and so is the median of 1.5.
    KZxExprNumeric* shared = Leaf(0.5, cm);
    Make<KZxToleranceOverrideAttr>(MakeReal(L"gap", 1, mm), KZxReal::kDefaultTolerance, L"", L"", shared, shared);
    const auto check = [this](const YlmRef<KZxDesignUnit>& copy) {
        // Serves the copy to the queries made below, so it has to live until the end of the check.
        const KZxQixDesignUnit serving(copy);
        const auto real = [&copy](const wchar_t* name) {
            return YlmRef<KZxReal>::DownCastFrom(copy->GetFragment()->FindVariable(name));
        };
        EXPECT_EQ(copy->GetPQSegment(), segment);
        EXPECT_EQ(ManagersMadeOnRequest(*copy), 0u);
        EXPECT_TRUE(copy->IsLinked() && copy->GetToleranceMgr()->GetExportParams() && real(L"depth")->HasTolerance());
        EXPECT_DOUBLE_EQ(real(L"depth")->GetMaxValue(), 1.25);
        EXPECT_DOUBLE_EQ(real(L"gap")->GetMedianValue(), 1.5);
        EXPECT_DOUBLE_EQ(real(L"bore")->GetMinTolerance(), 0.05);
        EXPECT_EQ(real(L"bore")->GetShaftSym(), L"g6");
        // The tolerance of a fit follows the size. At 5, which is 50 mm, H7 allows 0.025 mm, or
        // 0.0025 in centimetres.
        real(L"bore")->SetValue(5);
        EXPECT_NEAR(real(L"bore")->GetMaxTolerance(), 0.0025, 1e-12);
    };
    OjxCloneContext keepingIds(true);
    const auto clone = CloneOf(unit, {}, &keepingIds);
    // The clone must own its settings and not share those of the original.
    EXPECT_NE(clone->GetToleranceMgr()->GetSettings(), tolerances->GetSettings());
    // Checked before the reload, which replaces the objects in the segment. The check changes the
    // bore of the clone, not that of the original.
    check(clone);
    Reload();
    check(segment->First<KZxDesignUnit>());
}

TEST_F(StoredDesignUnits, OfOlderRevisionsMakeTheManagersThatTheyLack) {
    for (std::uint16_t revision = 0; revision <= 4; ++revision) {
        YlmSaveOptions options;
        // Revision n stores the first n managers. With revision 1 just the first is loaded and the
        // other three are made on request; revision 0 is refused outright.
        options.revisions[unit->GetMeta()] = revision;
        options.writers[unit->GetMeta()] = [&](const YlmVMeta* object, YlmStream& stream) {
            SaveBaseOnly(object, stream);
            for (std::size_t i = 0; i < revision; ++i)
                stream.Write(managers[i]);
        };
        const YlmBytes bytes = Ylm::SaveSegment(*segment, options);
        if (revision == 0) {
            EXPECT_THAT(LoadFailure(bytes), testing::HasSubstr("0xE00203ED, YlmMeta\\metaDesignUnit line 97"));
            continue;
        }
        // Loads into a segment of its own, so the original stays intact for the next revision.
        YlmSegment loaded(L"Loaded");
        Ylm::LoadSegment(loaded, bytes);
        EXPECT_EQ(loaded.First<KZxDesignUnit>()->GetPQSegment(), &loaded);
        EXPECT_EQ(ManagersMadeOnRequest(*loaded.First<KZxDesignUnit>()), 4u - revision);
    }
}

TEST_F(StoredDesignUnits, OldTolerancesGetDefaultsAndOldFitsGoToTheHostsMigrator) {
    // Registers under the key that the loader looks for and just counts the objects it is handed.
    struct Migrator : YlmSegmentMigrator {
        using YlmSegmentMigrator::YlmSegmentMigrator;
        void Migrate(YlmSegmentMigrationContextYlmRef* context) override { queued += context->Objects(); }
        std::uint32_t queued = 0;
    } migrator(L"GpxToleranceOverrideAttrMigrator");
    // A second override without fit symbols. One object is queued at revision 0, so this one is
    // not sent to the migrator.
    Override(depth, 2);
    for (const std::uint16_t revision : {0, 1}) {
        YlmSaveOptions options;
        options.revisions = {{tolerances->GetMeta(), revision}, {fit->GetMeta(), revision}};
        // Revision 0 ends after the settings, and the loader fills in 3, 1 and false. Revision 1
        // adds 5, 6 and true, which differ from both the defaults and the fixture. Neither holds
        // the export flag, so it loads as false.
        options.writers[tolerances->GetMeta()] = [&](const YlmVMeta* object, YlmStream& stream) {
            SaveBaseOnly(object, stream);
            YlmStreamOut(stream, tolerances->GetSettings());
            if (revision == 1) {
                stream.Write(std::int16_t{5});
                stream.Write(std::int16_t{6});
                stream.Write(true);
            }
        };
        YlmSegment loaded(L"Loaded");
        Ylm::LoadSegment(loaded, Ylm::SaveSegment(*segment, options));
        const KZxToleranceMgr& old = *loaded.First<KZxToleranceMgr>();
        EXPECT_TRUE(old.GetSettings().at(0).HasTarget() && !old.GetExportParams());
        EXPECT_EQ(std::tuple(old.GetDefaultLinearPrecision(), old.GetDefaultAngularPrecision(), old.GetUseTolerance()),
                  revision == 0 ? std::tuple(3, 1, false) : std::tuple(5, 6, true));
        // Reading the count also resets it, so the second round starts from zero.
        EXPECT_EQ(std::exchange(migrator.queued, 0), revision == 0 ? 1u : 0u);
    }
}

} // namespace
