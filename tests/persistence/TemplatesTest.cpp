// Templates and their arguments, and the node kinds of the engine.

#include <support/SolverHost.h>

#include <vexadil/graph/Group.h>
#include <vexadil/graph/Instance.h>
#include <vexadil/graph/StopNode.h>
#include <vexadil/values/Real.h>

#include <Ojx/GuidHolder.h>

namespace {

using testing::ElementsAre;

// A group without members. It exists so that the revision test at the end has a KZxGroup level in
// its stream.
struct StoredGroup : KZxGroup {
    YLM_DECLARE_CLASS(StoredGroup, KZxGroup)
    void GetMembers(KZxNodes&) const override {}
};
REGISTER_TEST_CLASS(StoredGroup);

const HqxGUID kOther = GuidFromName("other");

// The graph is a container with one returned argument, whose formal state lies inside it, and an
// instance of the separate template adder that works on that same state.
class StoredTemplates : public GraphTest {
protected:
    StoredTemplates() {
        container->SetIcon(3);
        container->SetCategory(7);
        container->AddArg(argument);
        container->SetNameTable(Make<OjxNameTable>());
        container->AssociateWith(kOther, 5);
        Make<KZxTemplateArgInfo>(argument, HqxStringResource(0x601300D2), L"What it is");
        // The adder gets its one argument before it is instanced, and index 0 below is that
        // argument: the instance works on formal, the container's own formal state.
        adder->AddArg(Make<KZxTemplateArg>(YlmMeta<TestState>::Get(), Vexadil::kInputArg, nullptr, nullptr));
        instance = Make<KZxInstance>(root, adder);
        instance->SetState(0, formal);
    }

    /// The last fields with which the object is stored, each index as "@".
    Texts LastTokens(const YlmRefBase& object, std::size_t count) {
        Texts tokens = TokensOf(object);
        // Object indices and GUIDs are cut down to "@" and "{}", since the tests do not compare
        // their exact values; for example "@12" becomes "@". An empty token stays as it is,
        // because token[0] of an empty string is the terminator.
        for (std::string& token : tokens)
            token = token[0] == '@' ? "@" : token[0] == '{' ? "{}" : token;
        return {tokens.end() - count, tokens.end()};
    }

    /// Stores the argument with another type.
    YlmSaveOptions ArgumentsOfType(const HqxGUID& type, std::uint16_t revision) {
        YlmSaveOptions options;
        options.revisions[YlmMeta<KZxTemplateArg>::Get()] = revision;
        // Replaces only the fields of the argument's own level: the base is saved as usual, then
        // come the type and two null references in place of the formal and the default. The type
        // is captured by value, because the returned options outlive the parameter.
        options.writers[YlmMeta<KZxTemplateArg>::Get()] = [type](const YlmVMeta* object, YlmStream& stream) {
            SaveBaseOnly(object, stream);
            stream.Write(type);
            stream.Write(YlmRefBase());
            stream.Write(YlmRefBase());
        };
        return options;
    }

    YlmRef<TestState> formal = State();
    YlmRef<KZxTemplateArg> argument =
        Make<KZxTemplateArg>(YlmMeta<TestState>::Get(), Vexadil::kReturnedArg, formal, Make<TestState>(nullptr, 1.5));
    YlmRef<KZxTemplate> adder = Make<KZxPrimitiveTemplate>(nullptr, GuidFromName("adder"), L"Add", 0);
    YlmRef<KZxInstance> instance;
};

TEST_F(StoredTemplates, WriteTheirFieldsInOrder) {
    EXPECT_THAT(LastTokens(container, 12), ElementsAre("{}", "\"Container\"", "u32:805306370", "u32:1", "u32:1",
                                                       "u32:2147483648", "@", "u32:0", "u32:3", "u32:7", "@", "@"));
    EXPECT_THAT(LastTokens(argument, 4), ElementsAre("u32:16", "{}", "@", "@"));
    EXPECT_THAT(LastTokens(argument->GetAttributeChain(), 2), ElementsAre("\"Object\"", "\"What it is\""));
}

TEST_F(StoredTemplates, ComeBackFromAStream) {
    const HqxGUID guid = container->GetGuid();
    ReloadGraph();
    EXPECT_EQ(std::tuple(container->GetGuid(), container->GetIcon(), container->GetCategory()),
              std::tuple(guid, 3u, 7u));
    EXPECT_TRUE(container->GetNameTable().HasTarget() && container->IsAssociatedWith(kOther, 0));

    // The reload made new objects, so argument and instance, which still name the earlier ones,
    // are looked up again before use.
    argument = container->GetArgs().at(0);
    EXPECT_TRUE(argument->IsReturned() && argument->GetType() == YlmMeta<TestState>::Get());
    EXPECT_EQ(Ylm::Cast<TestState>(argument->GetDefault())->value, 1.5);
    EXPECT_EQ(argument->FirstAttribute<KZxTemplateArgInfo>()->GetName(), L"Object");

    instance = segment->First<KZxInstance>();
    EXPECT_EQ(instance->GetTemplate().GetTarget(), segment->First<KZxPrimitiveTemplate>());
    EXPECT_EQ(instance->GetStates(), KZxStates{argument->GetFormal()});
}

TEST_F(StoredTemplates, ThatAreEmbeddedRegisterThemselvesWhenLoaded) {
    YlmTemplateMgr& manager = *YlmTemplateMgr::Get();
    // The flag has to be in the stream when it is loaded, so it is set before the reload. The
    // adder goes without it and serves as the counterexample: the manager must not find it.
    container->SetFlag(KZxTemplate::kEmbedded);
    ReloadGraph();
    EXPECT_EQ(manager.Find(container->GetGuid()), container);
    EXPECT_EQ(container->GetInfo(), nullptr);
    EXPECT_EQ(manager.Find(GuidFromName("adder")), nullptr);
}

TEST_F(StoredTemplates, AreClonedWithTheirPartsButNotWhatTheyInstance) {
    const auto clone = CloneOf(container);
    EXPECT_NE(clone->GetGuid(), container->GetGuid());
    EXPECT_EQ(std::tuple(clone->GetName(), clone->GetIcon(), clone->GetCategory()), std::tuple(L"Container", 3u, 7u));
    EXPECT_TRUE(clone->GetNameTable().IsNull() && clone->IsAssociatedWith(kOther, 5));
    const auto clonedArgument = clone->GetArgs().at(0);
    EXPECT_EQ(clonedArgument->GetFormal()->GetFragment(), clone->GetFragment());
    EXPECT_EQ(clonedArgument->FirstAttribute<KZxTemplateArgInfo>()->GetName(), L"Object");

    const auto clonedInstance = YlmRef<KZxInstance>::DownCastFrom(clone->GetFragment()->GetNodes().at(1));
    EXPECT_EQ(clonedInstance->GetTemplate(), adder);
    EXPECT_EQ(clonedInstance->GetStates(), KZxStates{clonedArgument->GetFormal()});
    // The copied instance counts as a use of adder by the clone, although adder itself was not
    // copied.
    EXPECT_EQ(YlmTemplateRefHelper::UseCount(adder, clone), 1);

    EXPECT_EQ(CloneOf(Make<KZxInstance>(nullptr, adder))->GetTemplate(), adder);
    // Formal and default are shared with this clone instead of being copied, so deleting the clone
    // must leave the argument its default.
    Ylm::Delete(CloneOf(argument, {formal, argument->GetDefault()}));
    EXPECT_TRUE(argument->HasDefault());
}

TEST_F(StoredTemplates, ACloneThatSharesAPartLeavesItToTheSource) {
    // The first pass shares the fragment and the second the argument; deleting the clone must take
    // neither away from the container.
    for (const std::vector<YlmRefBase>& shared :
         {std::vector<YlmRefBase>{container->GetFragment()}, std::vector<YlmRefBase>{argument}}) {
        Ylm::Delete(CloneOf(container, shared));
        EXPECT_TRUE(container->GetFragment().HasTarget() && argument.HasTarget());
        EXPECT_EQ(container->GetArgs().at(0), argument);
    }
}

TEST_F(StoredTemplates, OfTheFirstRevisionFindTheirNameTableAgain) {
    YlmSaveOptions options;
    options.revisions = {{YlmMeta<KZxTemplate>::Get(), 1}, {YlmMeta<KZxComplexTemplate>::Get(), 1}};
    options.writers[YlmMeta<KZxTemplate>::Get()] = [](const YlmVMeta* object, YlmStream& stream) {
        Ylm::Cast<KZxTemplate>(object)->Save(stream);
        stream.Write(YlmRefBase(object));
    };
    // This level holds the fragment but no name table, so the table reaches the stream only as an
    // object of its own, with nothing at this level pointing to it.
    options.writers[YlmMeta<KZxComplexTemplate>::Get()] = [](const YlmVMeta* object, YlmStream& stream) {
        SaveBaseOnly(object, stream);
        stream.Write(Ylm::Cast<KZxComplexTemplate>(object)->GetFragment());
    };
    const YlmBytes bytes = Ylm::SaveSegment(*segment, options);
    segment->Clear();
    // The callback runs when the objects already exist in the segment. It files the table under a
    // key made from the segment and the template's GUID, and the loaded template has to find it
    // there.
    Ylm::LoadSegment(*segment, bytes, [](YlmSegment& loading) {
        const OjxExtendedGUID key = OjxMakeExtendedGUID(&loading, loading.First<TestContainer>()->GetGuid());
        OjxGuidHolderForTransactingSeg().SetNameTable(key, loading.First<OjxNameTable>());
    });

    container = segment->First<TestContainer>();
    EXPECT_TRUE(container->GetNameTable().HasTarget());
    EXPECT_EQ(container->GetArgs().at(0)->GetFormal()->GetFragment(), container->GetFragment());
}

TEST_F(StoredTemplates, TurnOldValueTypesIntoRealsAndKeepUnknownOnes) {
    ReloadGraph(ArgumentsOfType(HqxGUID("90874D30-D1F8-11D0-BCCA-080009DC6306"), 1));
    EXPECT_EQ(container->GetArgs().at(0)->GetType(), YlmMeta<KZxReal>::Get());

    // An unknown type loads as null, yet its GUID has to be kept: saving again must give the same
    // decoded stream as the one loaded.
    const YlmBytes stored = ReloadGraph(ArgumentsOfType(kOther, 2));
    EXPECT_EQ(container->GetArgs().at(0)->GetType(), nullptr);
    EXPECT_EQ(Ylm::DecodeStream(Ylm::SaveSegment(*segment)), Ylm::DecodeStream(stored));
}

TEST_F(StoredTemplates, AndEngineNodesOfRevisionZeroAreRefused) {
    // The fixture has no group or relation, and a level's revision can only be refused if some
    // object in the stream has that level.
    Make<StoredGroup>();
    Make<TestRelation>(root);
    const std::pair<YlmMetaType*, const char*> cases[] = {
        {YlmMeta<KZxTemplate>::Get(), "metaTemplate line 156"},
        {YlmMeta<KZxComplexTemplate>::Get(), "metaTemplate line 396"},
        {YlmMeta<KZxTemplateArg>::Get(), "metaTemplateArg line 99"},
        {YlmMeta<KZxInstance>::Get(), "metaInstance line 116"},
        {YlmMeta<KZxGroup>::Get(), "metaGroup line 74"},
        {YlmMeta<KZxUndirectedConstraint>::Get(), "metaUConstraint line 82"},
    };
    for (const auto& [type, origin] : cases) {
        // Fresh options for each case lower one level at a time, so the failure has to name that
        // level.
        YlmSaveOptions options;
        options.revisions[type] = 0;
        EXPECT_THAT(LoadFailure(Ylm::SaveSegment(*segment, options)),
                    testing::HasSubstr(std::string("0xE00203ED, YlmMeta\\") + origin));
    }
}

TEST_F(GraphTest, SolversAndStopNodesSurviveSavingAndCloning) {
    Make<TestSolver>(root)->AddConstraint(Make<TestRelation>(root));
    // Cleared before saving, the setting is on again after the load.
    Make<KZxStopNode>(root)->UnsetComputeLast();
    ReloadGraph();
    EXPECT_TRUE(segment->First<KZxStopNode>()->IsComputeLast());

    const YlmRef<TestRelation> loaded = segment->First<TestRelation>();
    const auto clone = CloneOf(loaded, {root});
    EXPECT_NE(clone->GetSolver(), loaded->GetSolver());
    EXPECT_EQ(clone->GetSolver()->NumberOfUses(), 1);
}

} // namespace
