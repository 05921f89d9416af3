/*
 * Checks the class registry and the storing of whole documents. One part compares the registered
 * classes with a kept listing and sends a fresh object of each concrete class through clone, save
 * and load. The other builds a small design unit with an unfinished edit, and verifies it after a
 * reload, from a kept file, as a clone and as a damaged stream. Both parts judge a load by saving
 * again and comparing the decoded streams, so a loader that silently alters data is noticed.
 */
#include <support/Equations.h>

#include <vexadil/Library.h>
#include <vexadil/templates/DesignUnit.h>
#include <vexadil/values/SimpleValues.h>

#include <Hqx/String.h>
#include <Ojx/CloneContext.h>
#include <Ylm/Migration.h>

#include <fstream>
#include <sstream>

using testing::ElementsAre;

namespace {

// Opened as binary so that the bytes arrive unchanged. A file that can't be opened gives an empty
// string, which then fails the caller's comparison.
std::string Fixture(const std::string& name) {
    std::ifstream file(FIXTURES + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), {}};
}

std::vector<YlmMetaType*> LibraryClasses() {
    std::vector<YlmMetaType*> classes = YlmMetaType::Registered();
    // Other libraries and the tests may register classes as well. Those are dropped, and the order
    // of registration is kept.
    std::erase_if(classes, [](const YlmMetaType* meta) { return meta->GetLibraryID() != *GetLibraryGuid(); });
    return classes;
}

TEST(Registry, HoldsEveryClassWithItsIdentityInOrder) {
    std::ostringstream listing;
    for (const YlmMetaType* meta : LibraryClasses()) {
        // Hexadecimal output stays switched on after the flags are written, so each class has to
        // switch back to decimal for its revision.
        listing << Hqx::MakeNarrowString(meta->GetName() + L' ' + meta->GetID().ToString()) << ' ' << std::dec
                << meta->GetRevID() << " 0x" << std::hex << std::uppercase << meta->GetFlags() << ' '
                << Hqx::MakeNarrowString(meta->GetBase()->GetName()) << '\n';
    }
    EXPECT_EQ(listing.str(), Fixture("classes.txt"));

    for (const wchar_t* key :
         {L"KZxDeleteBadEntriesFragmentMigrator", L"KZxRemoveDuplicateNodeEntriesFragmentMigrator",
          L"KZxDeleteLeakedUnitsMigrator", L"KZxExportStatusMigrator", L"KZxRemoveLeakedTransforms",
          L"KZxRealValueMigrator", L"KZxExpParamJWMxStateMigrator", L"KZxExprNumericUnitMigrator"})
        EXPECT_TRUE(YlmSegmentMigrator::Get(key)) << key;
}

/// The fields of each family are filled and compared in its own test. This one sees that no class was forgotten.
TEST_F(DocumentTest, EveryConcreteClassIsClonedAndLoadedAsItself) {
    for (const YlmMetaType* meta : LibraryClasses()) {
        // The flag for making new objects is masked out, so concrete classes are taken with or
        // without it and the rest are skipped.
        if ((meta->GetFlags() & ~kYlmMakesNew) != kYlmConcreteClass)
            continue;
        SCOPED_TRACE(Hqx::MakeNarrowString(meta->GetName()));
        // Empties the segment first, so that the object found after the reload belongs to this
        // class and not to the one before.
        segment->Clear();
        const YlmRef<YlmVMeta> object = meta->New(segment);
        ASSERT_TRUE(object.HasTarget() && object->GetMeta() == meta);
        EXPECT_EQ(CloneOf(object)->GetMeta(), meta);
        // An operator without operands is rightly refused.
        if (Ylm::Cast<KZxExprTree>(object))
            continue;
        // The first load may repair, as by giving a nameless real a name. The second must change nothing.
        Reload();
        const YlmBytes bytes = Reload();
        EXPECT_EQ(segment->First<YlmVMeta>()->GetMeta(), meta);
        EXPECT_EQ(Ylm::DecodeStream(Ylm::SaveSegment(*segment)), Ylm::DecodeStream(bytes));
        // Repairs may have raised alerts, which must not be carried over to the next class.
        TakeAlerts();
    }
}

/// A design unit with d0 = 2.5, d1 = d0 * 2 and the integer "Count".
class StoredDesignUnit : public DocumentTest {
protected:
    StoredDesignUnit() {
        KZxExprTree* tree = nullptr;
        KZxParserResult result;
        // The parser hands the tree back through its argument, and it then becomes the root of d1.
        // The equation refers to d0, so d0 has to exist by now.
        KZxUnitEquationParser::ParseExpression(fragment, L"d0 * 2", tree, d0->GetUnitType(), result,
                                               KZxUnitContext(nullptr), false);
        d1->SetRoot(tree);
        Make<KZxInt>(fragment, std::wstring(L"Count"), 3, false, false);
        // Left uncommitted on purpose: the stored unit holds the value 2.5 together with the
        // pending 4.0.
        d0->EditValue(4.0, true);
    }

    static std::vector<std::uint32_t> Ids(const KZxFragment& of) {
        std::vector<std::uint32_t> ids;
        for (const YlmRef<KZxNode>& node : of.GetNodes())
            ids.push_back(node->GetNodeId());
        return ids;
    }

    // A failed evaluation gives NaN, which equals nothing, so the comparison in the caller fails.
    static double RootValue(const KZxReal& real) {
        double value = 0.0;
        return real.GetRoot()->CoreEvaluate(value, nullptr) ? value : NAN;
    }

    void ExpectLoadedWhole(const YlmBytes& bytes) {
        KZxDesignUnit& loaded = *segment->First<KZxDesignUnit>();
        const KZxFragment& nodes = *loaded.GetFragment();
        EXPECT_THAT(Ids(nodes), ElementsAre(1, 2, 3));
        EXPECT_EQ(nodes.QueryNextNodeId(), 4u);
        EXPECT_EQ(loaded.GetPQSegment(), segment);
        // Saves before the commit below, since the commit changes the document.
        EXPECT_EQ(Ylm::DecodeStream(Ylm::SaveSegment(*segment)), Ylm::DecodeStream(bytes));

        KZxReal& first = *Ylm::Cast<KZxReal>(nodes.FindVariable(L"d0"));
        const KZxReal& second = *Ylm::Cast<KZxReal>(nodes.FindVariable(L"d1"));
        EXPECT_TRUE(first.GetValue() == 2.5 && first.IsEdited() && !first.IsBehind());
        EXPECT_EQ(RootValue(second), 5.0);
        // Before the commit the root of d1 gives 2.5 * 2 = 5, afterwards 4 * 2 = 8. The loaded
        // equation is thus tied to the loaded d0, and the pending value came along.
        first.CommitPendingValue();
        EXPECT_EQ(RootValue(second), 8.0);
    }

    // The declaration order matters: each initialiser uses the members above it, and the two reals
    // get their names and the node ids 1 and 2 in this order.
    const YlmRef<KZxDesignUnit> unit = Make<KZxDesignUnit>(GuidFromName("Unit"), std::wstring(L"Unit"), nullptr);
    const YlmRef<KZxFragment> fragment = unit->GetFragment();
    const YlmRef<KZxReal> d0 = Make<KZxReal>(fragment, 2.5, false), d1 = Make<KZxReal>(fragment, 0.0, false);
};

TEST_F(StoredDesignUnit, ComesBackWithItsPendingEdit) {
    ExpectLoadedWhole(Reload());
}

TEST_F(StoredDesignUnit, StillLoadsFromTheKeptFile) {
    const std::string file = Fixture("unit.ylm");
    const YlmBytes bytes(file.begin(), file.end());
    // Deletes the objects of the fixture, so its handles can't be used from here on.
    segment->Clear();
    Ylm::LoadSegment(*segment, bytes);
    ExpectLoadedWhole(bytes);
}

TEST_F(StoredDesignUnit, IsClonedInPartOrWhole) {
    for (const bool keep : {true, false}) {
        OjxCloneContext context(keep);
        const YlmRef<KZxDesignUnit> clone = CloneOf(unit, {}, &context);
        // Without kept ids the clone continues from the next free id, so 1, 2, 3 become 4, 5, 6.
        // The guid is new in both cases.
        EXPECT_EQ(Ids(*clone->GetFragment()), keep ? (std::vector{1u, 2u, 3u}) : (std::vector{4u, 5u, 6u}));
        EXPECT_NE(clone->GetGuid(), unit->GetGuid());
        EXPECT_TRUE(!keep || clone->GetFragment()->FindVariable(L"d1")->GetNodeId() == 2);
    }
    // The fragment and d0 are named as shared, so d2 joins the same fragment and reads the same
    // d0. With d1 deleted and d0 set to 3, its own equation gives 6.
    const YlmRef<KZxReal> d2 = CloneOf(d1, {fragment, d0});
    delete d1.GetTarget();
    d0->SetValue(3.0);
    EXPECT_TRUE(d2->GetName() == L"d2" && d2->GetNodeId() == 4 && RootValue(*d2) == 6.0);
}

TEST_F(StoredDesignUnit, IsRefusedWhenDamaged) {
    const YlmBytes good = Ylm::SaveSegment(*segment);
    for (std::size_t length = 0; length < good.size(); ++length) {
        YlmBytes cut(good.begin(), good.begin() + length);
        // The shortened stream is sealed again, so the refusal has to come from its content and
        // not from an outdated seal.
        Ylm::SealStream(cut);
        ASSERT_NE(LoadFailure(cut), "") << length;
    }

    YlmSaveOptions hugeTable, fragmentAsRoot;
    // Announces a table of 4294967295 entries and writes none. The loader must reject the count
    // itself.
    hugeTable.writers[YlmMeta<KZxFragment>::Get()] = [&](const YlmVMeta* object, YlmStream& stream) {
        SaveBaseOnly(object, stream);
        stream.Write(unit);
        stream.Write(YlmTypeCode{kYlmVectorTag});
        stream.Write(0xFFFFFFFF);
    };
    fragmentAsRoot.writers[YlmMeta<KZxReal>::Get()] = [&](const YlmVMeta* object, YlmStream& stream) {
        SaveBaseOnly(object, stream);
        stream._WriteHelper(Ylm::Cast<KZxReal>(object)->GetUnitType());
        // Puts the fragment where the root expression belongs. The other fields are well formed,
        // so the class of the reference is the one thing to refuse.
        stream.Write(fragment);
        stream.Write(0.0);
        stream.Write(0.0);
        stream.Write(std::int16_t{0});
        stream.Write(std::int16_t{0});
    };
    EXPECT_THAT(LoadFailure(Ylm::SaveSegment(*segment, hugeTable)), testing::HasSubstr("a count of 4294967295"));
    EXPECT_THAT(LoadFailure(Ylm::SaveSegment(*segment, fragmentAsRoot)), testing::HasSubstr("wrong class"));
}

} // namespace
