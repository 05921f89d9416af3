/*
 * Saves, clones and reloads units, systems and parser settings, and checks what comes back. Older
 * layouts are imitated by options that lower a class's revision and replace its writer, after
 * which the normal loader has to upgrade the result. Other tests feed the loader broken or hostile
 * structures and expect either a refusal or objects that can still be used. A reload replaces the
 * segment's objects, so the tests fetch them again from the segment afterwards instead of keeping
 * their old references.
 */
#include "UnitsTest.h"

using testing::HasSubstr;

namespace {

// Stands before each list, followed by its count. The kUntyped token comes after the count only if
// the list has elements.
const std::string kList = "u32:805306371";
const std::string kUntyped = "u32:2147483648";

class StoredUnits : public UnitsTest {
protected:
    /// Stores the class's level at that revision, with the fields that `write` gives, or else with today's.
    template <class Level>
    void StoreAs(std::uint16_t revision, std::function<void(const Level&, YlmStream&)> write = {}) {
        options.revisions[YlmMeta<Level>::Get()] = revision;
        if (!write)
            return;
        options.writers[YlmMeta<Level>::Get()] = [write](const YlmVMeta* object, YlmStream& stream) {
            // The base class's fields come first in the stream, so they are written before the
            // replaced level.
            SaveBaseOnly(object, stream);
            write(static_cast<const Level&>(*object), stream);
        };
    }

    void ExpectFootSystem(KZxUnitManager& copy) {
        const YlmRef<KZxUnitSystemManager> systems = copy.System();
        ASSERT_EQ(systems->UnitSystems().size(), 4u);
        EXPECT_EQ(systems->UnitSystems().front()->Name(), L"CGS");
        EXPECT_EQ(systems->CurrentUnitSystem(), systems->CustomUnitSystems().front());
        EXPECT_EQ(systems->CurrentUnitSystem()->Length()->RegisteredIndex(), 3005);
        EXPECT_TRUE(copy.Parser().HasTarget());
    }

    Settings& Stored() { return segment->First<KZxUnitEquationParser>()->DisplaySettings(); }

    YlmSaveOptions options;
};

TEST_F(StoredUnits, AManagerAndACompositeSurviveCloningAndReloading) {
    const YlmRef<KZxUnitSimple> replaced = custom->Length();
    custom->ReplaceUnit(Simple(L"ft"));
    // ReplaceUnit takes the old unit out of the system but leaves it alive. Undeleted, it would
    // keep the last live count from reaching 0.
    Ylm::Delete(replaced);
    const YlmRef<KZxUnitComplex> force = &Expanded(L"kN");
    const std::size_t count = segment->LiveObjectCount();

    const YlmRef<KZxUnitManager> managerClone = CloneOf(manager);
    const YlmRef<KZxUnitComplex> forceClone = CloneOf(force);
    Ylm::Delete(manager);
    Ylm::Delete(force);
    // Clones bring copies of everything their originals own, so once the originals are gone the
    // count is the same as before.
    EXPECT_EQ(segment->LiveObjectCount(), count);
    ExpectFootSystem(*managerClone);
    // 1 kN is 1000 kg m / s s, and the metre counts as 100 in core units, which makes 100000.
    EXPECT_EQ(forceClone->CoreEvaluate(context, 1.0), 100000.0);

    const YlmBytes bytes = Reload();
    EXPECT_EQ(Ylm::SaveSegment(*segment), bytes);
    ExpectFootSystem(*segment->First<KZxUnitManager>());
    EXPECT_EQ(segment->First<KZxUnitComplex>()->CoreEvaluate(context, 1.0), 100000.0);
    delete segment->First<KZxUnitManager>();
    delete segment->First<KZxUnitComplex>();
    EXPECT_EQ(segment->LiveObjectCount(), 0u);
}

TEST_F(StoredUnits, ASystemMayShareAUnitOrHaveLostOne) {
    // Custom's length is now the very object that English owns. With mass listed twice and time
    // deleted, the eight units become nine and then eight again.
    custom->ReplaceUnit(English()->Length());
    custom->AddUnit(custom->Mass());
    Ylm::Delete(custom->Time());
    Reload();
    manager = CloneOf(YlmRef<KZxUnitManager>(segment->First<KZxUnitManager>()));
    delete segment->First<KZxUnitManager>();
    custom = manager->System()->CurrentUnitSystem();
    EXPECT_EQ(custom->Units().size(), 8u);
    // Compares identity, not value: after loading and cloning, both systems must still point to
    // one unit.
    EXPECT_EQ(custom->Length(), English()->Length());
    EXPECT_EQ(custom->Length()->RegisteredIndex(), 3004);
    EXPECT_EQ(custom->Units().back(), custom->Mass());
}

TEST_F(StoredUnits, WritesFieldsInTheirOrder) {
    EXPECT_EQ(TokensOf(manager->Parser()),
              (Texts{"u16:3", "u16:1", "u8:1", "u8:1", "u8:0", "u16:6", "u8:1", "u8:1", "0", "u16:0", "u16:0", "u8:0",
                     "u8:1", "u8:0", "u8:0", "u16:0", "u16:3", "u16:1", "u16:0"}));
    EXPECT_EQ(TokensOf(manager), (Texts{"@2", "@3"}));
    // Objects are numbered from the manager down, each system being followed by its eight units:
    // the systems are 4, 13, 22 and 31. The current system is written first, then the list of
    // custom ones, then the built-in three.
    EXPECT_EQ(TokensOf(manager->System()),
              (Texts{"@31", kList, "u32:1", kUntyped, "@31", kList, "u32:3", kUntyped, "@4", "@13", "@22"}));
    custom->DeleteAllUnits();
    EXPECT_EQ(TokensOf(custom), (Texts{kList, "u32:0", "\"Custom\""}));

    // Numbering starts again with few objects, so the lone factor becomes @1. @0 is the null
    // display override.
    segment->Clear();
    const KZxUnitComplex& area = Unit(L"mm^2");
    // The magnitude belongs to one power of the unit: mm^2 is stored as 0.001 and 2, not as 1e-6.
    EXPECT_EQ(TokensOf(area.LoneFactor()), (Texts{"0.001", "2"}));
    EXPECT_EQ(TokensOf(&area), (Texts{kList, "u32:1", kUntyped, "@1", kList, "u32:0", "u8:0", "@0"}));
}

TEST_F(StoredUnits, RefusesGapsStrangersAndEndlessOverrides) {
    const KZxUnitComplex& unit = Unit(L"m");
    // Writes a unit with one numerator factor, an empty denominator, a flag and a display
    // override, then returns the message with which loading fails. The last call uses the unit's
    // own factor, so that only the override, which is the unit itself, can be refused.
    const auto failureWith = [&](const YlmRefBase& factor, const YlmRefBase& displayOverride) {
        StoreAs<KZxUnitComplex>(1, [&](const KZxUnitComplex&, YlmStream& stream) {
            YlmStreamOut(stream, std::list{factor});
            YlmStreamOut(stream, std::list<YlmRefBase>());
            stream.Write(true);
            stream.Write(displayOverride);
        });
        return LoadFailure(Ylm::SaveSegment(*segment, options));
    };
    EXPECT_THAT(failureWith({}, {}), HasSubstr("null element"));
    EXPECT_THAT(failureWith(manager, {}), HasSubstr("wrong class"));
    EXPECT_THAT(failureWith(custom->Length(), {}), HasSubstr("not its to own"));
    EXPECT_THAT(failureWith(unit.LoneFactor(), &unit), HasSubstr("cycle"));

    // Builds a chain of kMaxOwnedDepth overrides below the first unit, one object too many. Saving
    // must refuse it already, or the data could never be read back.
    KZxUnitComplex* last = &Unit(L"");
    for (std::uint32_t depth = 0; depth < YlmMetaContext::kMaxOwnedDepth; ++depth, last = last->DisplayOverride())
        last->SetDisplayOverride(New<KZxUnitComplex>());
    const std::optional<HqxException> refusal = ExceptionOf([&] { Ylm::SaveSegment(*segment); });
    ASSERT_TRUE(refusal);
    EXPECT_THAT(refusal->what(), HasSubstr("nest too deeply to be loaded again"));
}

TEST_F(StoredUnits, WhateverLoadsFromDamagedBytesCanBeUsed) {
    Expanded(L"kN");
    const YlmBytes good = Ylm::SaveSegment(*segment);
    for (std::size_t position = 0; position < good.size(); ++position) {
        YlmBytes damaged = good;
        // Flipping the two low bits always changes the byte. The stream is sealed again afterwards
        // so that the seal fits the altered bytes and the loader gets to the damaged field.
        damaged[position] ^= 3;
        Ylm::SealStream(damaged);
        YlmSegment loaded(L"Damaged");
        if (ExceptionOf([&] { Ylm::LoadSegment(loaded, damaged); }))
            continue;
        const KZxUnitContext its(loaded.First<KZxUnitManager>());
        std::wstring text;
        for (const YlmRef<KZxUnitComplex>& unit : loaded.Objects<KZxUnitComplex>()) {
            // Nothing is compared here: the test passes if printing neither throws nor crashes,
            // whatever the unit has become.
            unit->ReconstructString(its, text, 1.0, Mode::ValueAndUnits);
            unit->DocDefault(&loaded)->ReconstructString(its, text, 1.0, Mode::ValueAndUnits);
        }
    }
}

TEST_F(StoredUnits, DeletesTheOldUnitsThatNothingHolds) {
    // The systems stay at today's revision, so they do not report what they hold.
    Unit(L"km^2 / h");
    Simple(L"slug");
    StoreAs<KZxUnitComplex>(0);
    StoreAs<KZxUnitSimple>(
        0, [&](const KZxUnitSimple& unit, YlmStream& stream) { stream.Write(unit.Magnitude(context)); });
    Reload(options);
    // Revision 0 of a simple unit holds the magnitude alone, so the square of km^2 is lost and the
    // power is 1 again.
    EXPECT_EQ(Factors(*segment->First<KZxUnitComplex>()), L"km / h");
    EXPECT_EQ(segment->First<KZxUnitSlug>(), nullptr);
    // Eight units in each of four systems remain, plus the km and the h of the complex unit.
    EXPECT_EQ(segment->Objects<KZxUnitSimple>().size(), 4 * 8 + 2u);
}

TEST_F(StoredUnits, AnOldManagerGainsItsCurrentSystemAndThatTheLaterFamilies) {
    segment->Clear();
    custom = Make<KZxUnitSystemCustom>();
    custom->AddUnit(Simple(L"m^2"));
    Make<KZxUnitSystemManager>();
    Simple(L"slug");
    StoreAs<KZxUnitSimple>(1);
    StoreAs<KZxUnitSystem>(0);
    // The old layout is the current system followed by a list, here without custom. Loading must
    // add the current system to the list itself.
    StoreAs<KZxUnitSystemManager>(0, [&](const KZxUnitSystemManager&, YlmStream& stream) {
        stream.Write(custom);
        YlmStreamOut(stream, KZxUnitSystemManager::Systems());
    });
    Reload(options);
    // The writer above reads this member when it runs, so it has to point to the reloaded system
    // before the second reload saves it.
    custom = segment->First<KZxUnitSystem>();
    EXPECT_THAT(segment->First<KZxUnitSystemManager>()->UnitSystems(), testing::ElementsAre(custom));
    EXPECT_EQ(custom->Length()->PartialPower(), 2.0);
    // Two were queued and four are kept, so the stray one goes unnoticed.
    EXPECT_NE(segment->First<KZxUnitSlug>(), nullptr);

    StoreAs<KZxUnitSystem>(1);
    Reload(options);
    std::vector<int> indexes;
    for (const YlmRef<KZxUnitSimple>& unit : segment->First<KZxUnitSystem>()->Units())
        indexes.push_back(unit->RegisteredIndex());
    // The first load added 7002, 8002 and 9002 to the lone length. At revision 1 they are stored
    // already and must not be added twice.
    EXPECT_THAT(indexes, testing::ElementsAre(3002, 7002, 8002, 9002));
    EXPECT_EQ(segment->First<KZxUnitSlug>(), nullptr);
}

TEST_F(StoredUnits, DisplaySettingsLoadFromEveryRevisionAndAuxiliaryVersion) {
    Settings written(5, 4, false, KZxUnit::kFeetAndInches, KZxUnit::kDegreesMinutesSeconds, KZxUnit::kZeroHidden, false,
                     2, false, false, true, 0.5, true, false, true, 7, 8, 9);
    written.SetScientificNotation(true);
    const struct {
        std::uint16_t revision, auxVersion;
        std::size_t fields;
    } cases[] = {{4, 22, 19}, {4, 20, 17}, {4, 21, 17}, {3, 22, 18}, {2, 22, 16}, {1, 22, 15}, {0, 22, 14}};
    // Each older layout is a beginning of the `fields` array: 14 fields at revision 0, then the
    // scientific flag, then the zero display, then the two measure precisions. Whatever a layout
    // lacks must come back as the default set in `expected`.
    for (const auto& each : cases) {
        Stored() = written;
        // Set on the stored settings but not on `written`, so the comparison expects it not to
        // survive the reload.
        Stored().SetForceScientific(true);
        // Keeps a case from inheriting the writer and revision of another, which a revision 4 case
        // would not overwrite.
        options = {};
        options.auxDataVersion = each.auxVersion;
        if (each.revision < 4) {
            StoreAs<KZxUnitEquationParser>(each.revision, [&](const KZxUnitEquationParser&, YlmStream& stream) {
                using Short = std::int16_t;
                // The variant keeps each value's type, because the type decides the width written:
                // a Short takes 16 bits, a bool 8.
                const std::variant<Short, bool, double> fields[] = {
                    Short(5), Short(4), false, false, true, Short(2), false,    false,    0.5,
                    Short(2), Short(1), true,  false, true, true,     Short(2), Short(7), Short(8)};
                for (const auto& field : std::span(fields, each.fields))
                    std::visit([&](auto value) { stream.Write(value); }, field);
            });
        }
        // The parser is the second object in the stream, after the manager.
        EXPECT_EQ(Ylm::DecodeStream(Reload(options))[1].tokens.size(), each.fields);

        Settings expected = written;
        expected.SetDecimalDelimiter();
        expected.SetScientificNotation(each.revision >= 1);
        expected.SetZeroValueDisplay(each.revision >= 2 ? KZxUnit::kZeroHidden : KZxUnit::kZeroAsAnyValue);
        // At auxiliary version 21 the parser has 17 fields, as at 20, yet the measure precisions
        // are kept. Below that they fall back to the first two settings, 5 and 4.
        const bool hasMeasures = each.revision >= 3 && each.auxVersion >= 21;
        expected.SetMeasureLenPrecision(hasMeasures ? 7 : 5);
        expected.SetMeasureAngPrecision(hasMeasures ? 8 : 4);
        expected.SetMeasureDualUnit(each.revision == 4 ? 9 : 0);
        expected.SetCompressUnits(each.revision < 4);
        EXPECT_TRUE(Stored() == expected) << each.revision << ", " << each.auxVersion;
    }
}

} // namespace
