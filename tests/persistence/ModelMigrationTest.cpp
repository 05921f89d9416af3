/*
 * Saves a graph as older revisions would have stored it, loads it back and checks what was
 * refused, repaired or queued for a migrator. StoreAs and StoreRootAs collect revision numbers and
 * replacement writers in `old`, and LoadOld hands them over for one reload. Because that empties
 * `old`, a test that loads in a loop must set up its revisions again in each round. Objects are
 * replaced by a reload, so tests look them up afresh through `root` or `segment` afterwards.
 */
#include <support/GraphHost.h>

#include <vexadil/browser/CollectorChild.h>
#include <vexadil/graph/StateCollector.h>
#include <vexadil/graph/Transform.h>
#include <vexadil/values/Scalar.h>

#include <Qix/Document.h>
#include <Qix/Export.h>
#include <Ylm/Migration.h>

using testing::ElementsAre;

namespace {

// Answering true sets these nodes apart from those made by State(), which the export test expects
// to be left out.
struct Exportable : TestState {
    YLM_DECLARE_CLASS(Exportable, TestState)

    bool IsExportable() const override { return true; }
};
REGISTER_TEST_CLASS(Exportable);

struct Document : YlmImplements<QixDocument> {
    using YlmImplements::YlmImplements;
    Kind GetKind() const override { return kind; }

    Kind kind = kPart;
};

/// Counts what reaches the queues that no migrator of the library takes.
struct HostMigrator : YlmSegmentMigrator {
    HostMigrator() : YlmSegmentMigrator(L"Host") {
        TakeQueue<KZxNode>(3);
        TakeQueue<KZxStateCollector>(0);
        TakeQueue<KZxBrowserCFlangeChildAttribute>(0);
    }
    // The count runs on over several loads, so a second expectation includes what the first load
    // queued.
    void Migrate(YlmSegmentMigrationContextYlmRef* context) override { queued += context->Objects(); }

    std::uint32_t queued = 0;
};

class ModelMigration : public GraphTest {
protected:
    /// Has `Level` stored at an old revision; with `fields`, in place of its present ones.
    template <class Level>
    void StoreAs(std::uint16_t revision, std::function<void(YlmStream&)> fields = {}) {
        old.revisions[YlmMeta<Level>::Get()] = revision;
        if (fields) {
            // The writer runs later, during the save, so it holds its own copy of `fields`.
            // SaveBaseOnly has already written the base levels; `fields` must supply this level's
            // values alone, in the order that revision is read.
            old.writers[YlmMeta<Level>::Get()] = [fields](const YlmVMeta* object, YlmStream& stream) {
                SaveBaseOnly(object, stream);
                fields(stream);
            };
        }
    }
    void StoreRootAs(std::uint16_t revision, const KZxNodes& table,
                     const std::map<std::wstring, YlmRefBase>& names = {}) {
        StoreAs<KZxFragment>(revision, [=, this](YlmStream& stream) {
            const KZxNodes none;
            stream.Write(container);
            YlmStreamOut(stream, table);
            YlmStreamOut(stream, names);
            // Four distinct numbers make it visible which counter each one is loaded into: 11 and
            // 12 number variables and dimensions, 13 and 14 are the next node id and chrono id.
            for (const std::int32_t counter : {11, 12, 13, 14})
                stream.Write(counter);
            YlmStreamOut(stream, none);
            if (revision >= 1)
                YlmStreamOut(stream, none);
            // Later revisions only append: revision 1 adds a second list, revision 2 a reference,
            // a list and another reference. The older fields keep their places.
            if (revision >= 2) {
                stream.Write(YlmRefBase());
                YlmStreamOut(stream, none);
                stream.Write(YlmRefBase());
            }
        });
    }
    // Exchanging leaves `old` empty, so no revision or writer leaks into the next load.
    void LoadOld() { ReloadGraph(std::exchange(old, {})); }

    YlmSaveOptions old;
};

TEST_F(ModelMigration, RefusesTheRevisionsThatAreTooOld) {
    // A shown constraint with a state puts an object of each level listed below into the segment.
    // A level that no object has would not be read, and its refusal not seen.
    browser.Show(Constraint({State()}, {}));
    const struct {
        YlmMetaType* level;
        std::uint16_t revision;
        std::string source;
        std::int32_t line;
    } cases[] = {
        {YlmMeta<KZxObject>::Get(), 0, "YlmMeta\\metaObject", 83},
        {YlmMeta<KZxAttribute>::Get(), 0, "YlmMeta\\metaObject", 251},
        {YlmMeta<KZxNode>::Get(), 0, "YlmMeta\\metaNode", 183},
        {YlmMeta<KZxConstraint>::Get(), 0, "YlmMeta\\metaConstraint", 82},
        {YlmMeta<KZxDirectedConstraint>::Get(), 0, "YlmMeta\\metaConstraint", 179},
        {YlmMeta<KZxState>::Get(), 1, "YlmMeta\\metaState", 80},
    };
    for (const auto& [level, revision, source, line] : cases) {
        // Assigning the whole map makes one level old at a time, so the failure must come from
        // that level.
        old.revisions = {{level, revision}};
        YlmSegment target(L"Old");
        const auto failure = ExceptionOf([&] { Ylm::LoadSegment(target, Ylm::SaveSegment(*segment, old)); });
        ASSERT_TRUE(failure) << source;
        EXPECT_EQ(failure->Code(), 0xE00203ED);
        EXPECT_EQ(failure->File(), source);
        EXPECT_EQ(failure->Line(), line);
    }
}

// At node revision 1 the bits 0x80 and 0x100 move to 0x2 and 0x4, whose old contents are dropped:
// 0x84 loads as 0x2. When both are set the higher wins, so 0x182 loads as 0x4, while 0x46 keeps
// just 0x40. Node revision 2 leaves 0x186 alone, and object revision 1 reduces 0x6 to 0x4.
TEST_F(ModelMigration, MovesOldHealthBits) {
    const struct {
        std::uint16_t objectRevision, nodeRevision;
        std::uint32_t stored, loaded;
    } cases[] = {{2, 1, 0x84, 0x2}, {2, 1, 0x182, 0x4}, {2, 1, 0x46, 0x40}, {2, 2, 0x186, 0x186}, {1, 4, 0x6, 0x4}};
    State();
    for (const auto& [objectRevision, nodeRevision, stored, loaded] : cases) {
        // The node still carries the flags loaded in the previous round, and SetFlag would add to
        // them.
        root->GetNodes()[0]->ClearFlags();
        root->GetNodes()[0]->SetFlag(stored);
        StoreAs<KZxObject>(objectRevision);
        StoreAs<KZxNode>(nodeRevision);
        LoadOld();
        EXPECT_EQ(root->GetNodes()[0]->GetFlags(), loaded) << stored;
    }
}

TEST_F(ModelMigration, FindsTheBirthdayWhereItUsedToBe) {
    // The 3 must not come back: in both rounds KZxConstraint is stored without fields. The value
    // is then 8, written by the directed level at revision 2, or -1 when revision 1 has none to
    // offer.
    Constraint({}, {})->SetBirthday(3);
    for (const std::int32_t birthday : {8, -1}) {
        StoreAs<KZxConstraint>(1, [](YlmStream&) {});
        if (birthday == -1)
            StoreAs<KZxDirectedConstraint>(1);
        else
            StoreAs<KZxDirectedConstraint>(2, [birthday](YlmStream& stream) { stream.Write(birthday); });
        LoadOld();
        EXPECT_EQ(segment->First<KZxConstraint>()->GetBirthday(), birthday);
    }
}

TEST_F(ModelMigration, ReadsEveryFragmentRevisionAndRepairsTheOlderOnes) {
    State();
    Make<KZxScalar>(root, L"Length", false, false, false);
    for (const std::uint16_t revision : {0, 1, 2, 3}) {
        const YlmRef<KZxNode> a = root->GetNode(1, false), b = root->GetNode(2, false);
        const auto stranger = YlmRef<KZxNode>::UpCastFrom(container);
        // The null entry and the container posing as a node are dropped at every revision, the
        // repeated node 1 only below revision 3. "d1" names a node called "Length" and goes with
        // the repair; "d2" names a state, which is no variable, and is not found either way.
        StoreRootAs(revision, {a, b, nullptr, a, stranger}, {{L"Length", b}, {L"d1", b}, {L"d2", a}});
        LoadOld();

        const bool isRepaired = revision < 3;
        EXPECT_EQ(IdsOf(root->GetNodes()), (isRepaired ? std::vector{1u, 2u} : std::vector{1u, 2u, 1u}));
        EXPECT_EQ(root->FindVariable(L"d1").IsNull(), isRepaired);
        EXPECT_TRUE(root->FindVariable(L"Length") == root->GetNode(2, false) && root->FindVariable(L"d2").IsNull());
        // The stored 11 and 12 show up in the first two names. The equation counter is not among
        // the four stored, so it starts at 0.
        EXPECT_EQ(root->DefaultVariableName() + root->GetDimensionName() + root->GetEquationName(), L"KZxVar11d12e0");
        EXPECT_TRUE(root->QueryNextNodeId() == 13 && root->QueryNextChronoId() == 14);
    }
}

TEST_F(ModelMigration, DeletesOldTransformsThatNothingReadsOrWrites) {
    const YlmRef<KZxNode> read = Make<KZxTransform>(root), written = Make<KZxTransform>(root);
    const YlmRef<KZxNode> constraint = Constraint({read}, {written}), leaked = Make<KZxTransform>(root);
    // `leaked` has id 4 and no constraint uses it. Listing it twice checks that its deletion copes
    // with a repeated entry, leaving ids 1, 2, 3 and two transforms.
    StoreRootAs(2, {read, leaked, written, constraint, leaked});
    StoreAs<KZxTransform>(0);
    LoadOld();
    EXPECT_THAT(IdsOf(root->GetNodes()), ElementsAre(1, 2, 3));
    EXPECT_EQ(segment->Objects<KZxTransform>().size(), 2u);
}

TEST_F(ModelMigration, HandsTheExportableNodesOfAnOldPartToTheHostTogether) {
    struct Host : YlmImplements<QixExport> {
        using YlmImplements::YlmImplements;
        void MigrateExportStatus(const std::vector<YlmRef<YlmIDed>>& nodes) override { calls.push_back(nodes.size()); }
        std::vector<std::size_t> calls;
    } host(Ylm::StaticInterfaceSet());
    Document document(database.Interfaces());
    Make<Exportable>();
    Make<Exportable>();
    State();
    for (const QixDocument::Kind kind : {QixDocument::kPart, QixDocument::kPresentation}) {
        document.kind = kind;
        StoreAs<KZxNode>(3);
        LoadOld();
    }
    // A single call with 2 means that both nodes came together, that the plain state was left out,
    // and that the presentation caused no call.
    EXPECT_THAT(host.calls, ElementsAre(2));
}

TEST_F(ModelMigration, QueuesWhatOnlyTheHostCanRepair) {
    HostMigrator migrator;
    Document document(database.Interfaces());
    document.kind = QixDocument::kPresentation;
    // A reference to an object that exists nowhere, under a fresh GUID, plays the fragment that
    // cannot be found.
    const YlmRef<KZxFragment> lost =
        YlmRef<KZxFragment>::UpCastFrom(YlmRefBase::MakeAbsent(YlmTargetState::kBogus, HqxGUID(HqxGUID::kUnique), 1));
    const YlmRef<TestState> state = State();
    Make<KZxStateCollector>(nullptr, root)->Add(state);
    Make<KZxBrowserCFlangeChildAttribute>(state, nullptr, nullptr);
    StoreAs<KZxStateCollector>(0);
    StoreAs<KZxBrowserCFlangeChildAttribute>(0);
    StoreAs<KZxNode>(2);
    LoadOld();
    EXPECT_EQ(migrator.queued, 2u);
    EXPECT_THAT(IdsOf(segment->First<KZxStateCollector>()->States()), ElementsAre(1));

    // Only KZxNode is old in this second load. Its nodes name the absent fragment and id 1, and
    // two more objects are queued on top of the first two.
    StoreAs<KZxNode>(2, [&lost](YlmStream& stream) {
        stream.Write(lost);
        stream.Write(1);
    });
    LoadOld();
    EXPECT_EQ(migrator.queued, 4u);
}

TEST_F(ModelMigration, ReadsOldBrowserAttributes) {
    const YlmRef<KZxNode> node = State();
    browser.Show(node);
    // The three switches are the opposite of those written below, so the loaded flags show which
    // source won. 0x1A0 is 0xA0 from true, false, true, plus 0x100 for the suppression, which is
    // kept with the object's flags.
    Make<KZxBrowserClientFeatureChildAttribute>(node, nullptr, false, true, false)->SetSuppressedByClientFeature(true);
    StoreAs<KZxBrowserInfoAttribute>(0, [&node](YlmStream& stream) {
        stream.Write(7);
        YlmStreamOut(stream, KZxNodes{node});
        stream.Write(std::wstring(L"Hole"));
    });
    StoreAs<KZxBrowserClientFeatureChildAttribute>(0, [](YlmStream& stream) {
        for (const bool isOn : {true, false, true})
            stream.Write(isOn);
    });
    LoadOld();

    const auto* info = segment->First<KZxBrowserInfoAttribute>();
    EXPECT_TRUE(info->GetChronoId() == 7 && info->GetLabel() == L"Hole" && info->GetRepresentationGuid().IsNull());
    EXPECT_EQ(info->GetChildren(), root->GetNodes());
    EXPECT_EQ(segment->First<KZxBrowserClientFeatureChildAttribute>()->GetFlags(), 0x1A0u);
}

} // namespace
