// Saving, loading and cloning every class of the model, and refusing what no save could have written.

#include <support/GraphHost.h>

#include <vexadil/browser/CollectorChild.h>
#include <vexadil/graph/ParamCacheUpdater.h>
#include <vexadil/graph/StateCollector.h>
#include <vexadil/graph/Transform.h>
#include <vexadil/object/AttributeCollector.h>
#include <vexadil/values/Real.h>

using testing::HasSubstr;

namespace {

// Compute returns a default result, as this type is here to be stored and cloned. The constructor
// takes the output first, but the stored order is input, then output: made from `out` (@4) and
// `in` (@3), it reads "@3 @4".
struct Placer : KZxTransformer {
    YLM_DECLARE_CLASS(Placer, KZxTransformer)

    Placer(const YlmRef<KZxTransform>& output = {}, const YlmRef<KZxTransform>& input = {})
        : KZxTransformer({}, output, input) {}
    HqxResult Compute(KZxComputeContext*) override { return {}; }
};
REGISTER_TEST_CLASS(Placer);

// Hands its parameter to the base and adds no field, so the parameter is the one value stored
// after the constraint's own.
struct Cacher : KZxParamCacheUpdater {
    YLM_DECLARE_CLASS(Cacher, KZxParamCacheUpdater)

    explicit Cacher(const YlmRef<KZxScalar>& parameter = {}) : KZxParamCacheUpdater(parameter, {}) {}
    HqxResult Compute(KZxComputeContext*) override { return {}; }
};
REGISTER_TEST_CLASS(Cacher);

/// The tokens in a line, with the containers' tags and codes by name.
std::string Spelled(const Texts& tokens) {
    // The lookup goes by the token's text alone, so a plain number equal to one of these codes
    // would be spelled as a name too. Other tokens pass unchanged.
    const std::map<std::string, std::string> names = {
        {"u32:805306370", "vector"}, {"u32:805306374", "map"}, {"u32:805306376", "set"}, {"u32:2147483648", "of"}};
    std::string line;
    for (const std::string& token : tokens)
        line += (line.empty() ? "" : " ") + (names.contains(token) ? names.at(token) : token);
    return line;
}

class ModelStream : public DocumentTest {
protected:
    static constexpr HqxGUID kGuid{"00000001-0002-0003-0405-060708090A0B"};
};

TEST_F(ModelStream, EveryClassStoresLoadsAndClonesItsFields) {
    // These are @1 to @6.
    YlmRef<KZxReal> a, b;
    YlmRef<KZxTransform> in, out;
    YlmRef<TestStateSet> set;
    YlmRef<TestConstraint> parent;
    const TolkMatrix3d shift = TolkMatrix3d::Translation(7, 8, 9);
    // The translation sits in the last column, and the matrix is written row by row: 7, 8 and 9
    // end the first three rows.
    const std::string matrix = "1 0 0 7 0 1 0 8 0 0 1 9 0 0 0 1";
    const std::string attribute = "@0 u32:0 @0 @0 @0 ";
    const std::string constraint = "@0 u32:512 @0 u32:0 u32:4294967295 ";

    const struct {
        // Making is put off until the loop has created the six helpers. The lambdas capture these
        // by reference and so see the ones of the current round.
        std::function<YlmRefBase()> make;
        std::string stored;
        // A case that gives one text expects the clone to store the same. The others show what a
        // clone gives up, such as the parent constraint, where @6 becomes @0 although the parent
        // is passed to CloneOf.
        std::string cloned = stored;
    } cases[] = {
        {[&] { return Make<KZxTransform>(nullptr, shift); }, "@0 u32:131584 @0 u32:0 " + matrix},
        {[&] { return Make<KZxTransformAdjustor>(nullptr, 3, shift); }, attribute + "u32:3 " + matrix},
        {[&] { return Make<Placer>(out, in); }, constraint + "@3 @4"},
        {[&] { return Make<Cacher>(b); }, constraint + "@2"},
        {[&] {
             const auto collector = Make<KZxStateCollector>(set, nullptr);
             // The null state is stored, as @0 in a list of two, but is dropped on cloning, which
             // leaves a list with @3 alone.
             collector->Add(nullptr);
             collector->Add(in);
             collector->SetBirthday(12);
             return collector;
         },
         "@0 u32:512 @0 u32:0 u32:12 vector u32:2 u32:10 of @0 @3 @5",
         "@0 u32:512 @0 u32:0 u32:12 vector u32:1 u32:10 of @3 @5"},
        {[&] { return Make<KZxBvxAttributeCollector>(nullptr, QixAttribSetRecords{{.set = in.GetTarget()}}); },
         attribute + "vector u32:1 u32:1 of @3", attribute + "vector u32:0"},
        {[&] {
             // A clone of this attribute starts blank: chrono id 0, no children, an empty label
             // and a null GUID. The attribute put on `in` is deleted once the child has been
             // added, and @3 stays in the stored child list.
             const auto info = Make<KZxBrowserInfoAttribute>(nullptr, 7, kGuid);
             Make<KZxBrowserInfoAttribute>(in, 1, kGuid)->SetLabel(L"Child");
             info->AddChild(in, true);
             info->SetLabel(L"Hole");
             delete in->GetAttributeChain().GetTarget();
             return info;
         },
         attribute + "u32:7 vector u32:1 u32:1 of @3 \"Hole\" {00000001-0002-0003-0405-060708090A0B}",
         attribute + "u32:0 vector u32:0 \"\" {00000000-0000-0000-0000-000000000000}"},
        {[&] { return Make<KZxBrowserConsumerAttribute>(nullptr, out); }, attribute + "set u32:1 of @4"},
        {[&] { return Make<KZxDirectFeatureChildAttr>(nullptr, parent, 3); }, attribute + "@6 u16:3",
         attribute + "@0 u16:3"},
        {[&] { return Make<KZxPartitionFeatureChildAttr>(nullptr, parent, 4); }, attribute + "@6 u16:4",
         attribute + "@0 u16:4"},
        {[&] { return Make<KZxBrowserFlangeChildAttribute>(nullptr, parent, b, a); }, attribute + "@6 @2 @1",
         attribute + "@0 @2 @1"},
        {[&] { return Make<KZxBrowserCFlangeChildAttribute>(nullptr, parent, a); }, attribute + "@6 @1",
         attribute + "@0 @1"},
        {[&] { return Make<KZxBrowserClientFeatureChildAttribute>(nullptr, parent, true, false, true); },
         "@0 u32:160 @0 @0 @0 @6", "@0 u32:160 @0 @0 @0 @0"},
    };
    for (const auto& [make, stored, cloned] : cases) {
        // Clearing restarts the numbering, and making the helpers in this fixed order gives them
        // @1 to @6, on which the expected texts rely. Adding or swapping one would shift them all.
        segment->Clear();
        a = Make<KZxReal>();
        b = Make<KZxReal>();
        a->SetName(L"a");
        b->SetName(L"b");
        in = Make<KZxTransform>();
        out = Make<KZxTransform>();
        set = Make<TestStateSet>();
        parent = Make<TestConstraint>();
        const YlmRef<YlmVMeta> object = make().GetTarget();
        EXPECT_EQ(Spelled(TokensOf(object)), stored);
        EXPECT_EQ(Spelled(TokensOf(CloneOf(object, {a, b, in, out, set, parent}))), cloned);
        const YlmBytes bytes = Reload();
        // Saving what has been loaded must give the tokens it was loaded from, so a field lost or
        // changed by loading shows up here.
        EXPECT_EQ(Ylm::DecodeStream(Ylm::SaveSegment(*segment)), Ylm::DecodeStream(bytes)) << stored;
    }
}

TEST_F(ModelStream, AFragmentComesBackWithItsTreeNamesAndCounters) {
    YlmRef<KZxFragment> root = Make<KZxFragment>(), sub = Make<KZxFragment>();
    const YlmRef<KZxScalar> scalar = Make<KZxScalar>(root, L"Width", false, false, false);
    root->AddSubfragment(sub);
    sub->SetProgenitorNode(scalar);
    root->RegisterDocumentVariable(kGuid, scalar);
    root->GetCounter(kGuid);
    root->GetEquationName();
    root->ResetNextDimensionNumber(5);
    root->SetFlag(KZxFragment::kComputing);
    const std::string guid = "{00000001-0002-0003-0405-060708090A0B}";
    // `root`, `sub` and `scalar` are @1, @2 and @3. The five numbers after the names are the
    // counters for variables, dimensions (reset to 5), equations (one taken), node ids (the next
    // is 2) and chrono ids. The map that follows holds the GUID's counter, asked for once.
    EXPECT_EQ(Spelled(TokensOf(root)), "@0 u32:48 @0 vector u32:1 u32:1 of @3 map u32:1 of of \"Width\" @3 "
                                       "u32:0 u32:5 u32:1 u32:2 u32:1 map u32:1 of of " +
                                           guid + " u32:1 map u32:1 of of " + guid +
                                           " @3 @0 vector u32:1 u32:1 of @2 @0");
    EXPECT_FALSE(scalar->IsBehind());

    Reload();
    root = segment->First<KZxFragment>();
    // As when the host clones a fragment from one of its nodes' computes.
    root->SetFlag(KZxFragment::kComputing);
    const YlmRef<KZxFragment> clone = CloneOf(root);
    // The flag is taken off the original alone, so the IsComputing check on the clone shows that
    // cloning did not carry it over.
    root->UnsetFlag(KZxFragment::kComputing);
    for (const YlmRef<KZxFragment>& fragment : {root, clone}) {
        sub = fragment->GetSubfragments().at(0);
        const YlmRef<KZxNode> node = fragment->GetNodes().at(0);
        EXPECT_TRUE(sub->GetParentFragment() == fragment && sub->GetProgenitorNode() == node);
        // `sub` has no such names of its own; the lookup has to climb through the parent link,
        // which must therefore be restored as well.
        EXPECT_TRUE(sub->FindVariable(L"Width") == node && sub->FindDocumentVariable(kGuid) == node);
        EXPECT_EQ(fragment->GetNode(node->GetNodeId(), false), node);
        // The clone was made before these calls, so each of the two fragments counts on by itself:
        // the GUID's counter from 1 to 2, the equation name from the stored 1.
        EXPECT_EQ(fragment->GetCounter(kGuid), 2u);
        EXPECT_EQ(fragment->GetEquationName(), L"e1");
        EXPECT_EQ(fragment->GetDimensionName(), L"d5");
        EXPECT_FALSE(fragment->IsComputing());
    }
}

TEST_F(ModelStream, AChronoConstraintOrdersTheTwoNodesThatItWasStoredWith) {
    const YlmRef<TestState> before = Make<TestState>(nullptr, 1.0), after = Make<TestState>(nullptr, 2.0);
    // The constraint is made without nodes, and the writer below supplies the two it is to order.
    // Their values 1.0 and 2.0 tell them apart after loading.
    Make<KZxChronoConstraint>(nullptr);
    YlmSaveOptions options;
    options.writers[YlmMeta<KZxChronoConstraint>::Get()] = [&](const YlmVMeta* object, YlmStream& stream) {
        SaveBaseOnly(object, stream);
        stream.Write(before);
        stream.Write(after);
    };
    Reload(options);
    // The first reload reads the handwritten fields. The second has the class write them itself,
    // so its own saving is covered too.
    Reload();
    const auto clone = CloneOf(segment->Objects<KZxChronoConstraint>().at(0));
    EXPECT_EQ(Ylm::Cast<TestState>(InputsOf(*clone).at(0))->value, 1.0);
    EXPECT_EQ(Ylm::Cast<TestState>(OutputsOf(*clone).at(0))->value, 2.0);
}

TEST_F(ModelStream, ACachedValueIsStoredUnderProtestAndCutsNoChain) {
    const YlmRef<TestState> state = Make<TestState>();
    // The value is cached while the state is sick, and the state then made healthy. Coming back
    // sick after RestoreValue shows that the cached copy was loaded, not the live value.
    state->SetSick();
    state->CacheValue();
    state->SetHealthy();
    Make<KZxBrowserConsumerAttribute>(state, Make<KZxNode>());
    // The consumer is the node made last. Deleting it before the save leaves its attribute with an
    // empty set, and the attribute must still be found on the chain that also carries the cached
    // value.
    delete segment->Objects<KZxNode>().back().GetTarget();
    Reload();
    EXPECT_EQ(TakeAlerts(), std::vector<std::wstring>(2, L"Part has been saved with pattern cache attributes"));

    TestState* loaded = segment->First<TestState>();
    loaded->RestoreValue();
    EXPECT_TRUE(loaded->IsSick());
    EXPECT_TRUE(GetAttribute<KZxBrowserConsumerAttribute>(loaded)->GetConsumerSet().empty());
}

TEST_F(ModelStream, RefusesAttributeChainsThatLoopMeetOrNestTooDeeply) {
    const YlmRef<KZxObject> owner = Make<KZxObject>();
    const YlmRef<KZxAttribute> first = Make<KZxAttribute>(), second = Make<KZxAttribute>();
    owner->AddAttribute(first);
    owner->AddAttribute(second);
    const auto failureWithHeads = [&](std::map<YlmRefBase, YlmRefBase> heads) {
        YlmSaveOptions options;
        options.writers[YlmMeta<KZxObject>::Get()] = [&](const YlmVMeta* object, YlmStream& stream) {
            SaveBaseOnly(object, stream);
            // An object with no entry in `heads` gets a null reference, and so an empty chain. The
            // links between the attributes are still saved as they are.
            stream.Write(heads[object]);
            stream.Write(0);
        };
        return LoadFailure(Ylm::SaveSegment(*segment, options));
    };
    // `second` follows `first` in the owner's chain and is also the head of the chain of `first`,
    // so two chains meet in it.
    EXPECT_THAT(failureWithHeads({{owner, first}, {first, second}}), HasSubstr("attribute chains loop or meet"));
    // `first` lies in the chain of `second` and links on to `second`, which would then hold
    // itself.
    EXPECT_THAT(failureWithHeads({{second, first}}), HasSubstr("attributes form a loop"));

    YlmSaveOptions ring;
    ring.writers[YlmMeta<KZxAttribute>::Get()] = [&](const YlmVMeta* object, YlmStream& stream) {
        SaveBaseOnly(object, stream);
        // Both attributes name `first` in the last link, so `first` links to itself and a walk
        // along the chain would not end.
        for (const YlmRefBase& link : {YlmRefBase(owner), YlmRefBase(), YlmRefBase(first)})
            stream.Write(link);
    };
    EXPECT_THAT(LoadFailure(Ylm::SaveSegment(*segment, ring)), HasSubstr("attribute chains loop or meet"));

    YlmRef<KZxAttribute> innermost = first;
    for (std::uint32_t depth = 2; depth <= YlmMetaContext::kMaxOwnedDepth; ++depth) {
        // Counting `first` as level 1, the chain is one level short of the limit here and must
        // still load. The attribute added right after reaches the limit, and the same save is
        // refused. With a limit of 4, three levels load and four do not.
        if (depth == YlmMetaContext::kMaxOwnedDepth) {
            EXPECT_EQ(LoadFailure(Ylm::SaveSegment(*segment)), "");
        }
        // The exchange returns the attribute that was innermost and puts the new one in its place,
        // so each step hangs one level deeper.
        const YlmRef<KZxObject> outer = std::exchange(innermost, Make<KZxAttribute>());
        outer->AddAttribute(innermost);
    }
    EXPECT_THAT(LoadFailure(Ylm::SaveSegment(*segment)), HasSubstr("attributes nest too deeply"));
}

TEST_F(ModelStream, RefusesFragmentTreesThatLoopOrNestTooDeeply) {
    // The oldest object is destroyed first after a refusal, and a scalar's destructor looks for the root.
    const YlmRef<KZxScalar> scalar = Make<KZxScalar>(nullptr, L"Width", false, false, false);
    const YlmRef<KZxFragment> first = Make<KZxFragment>(), second = Make<KZxFragment>();
    second->Add(scalar);
    for (const bool asParents : {true, false}) {
        YlmSaveOptions options;
        options.writers[YlmMeta<KZxFragment>::Get()] = [&](const YlmVMeta* object, YlmStream& stream) {
            // Each fragment names the other, either as its parent or as its sub-fragment. The
            // unused direction is null, so each of the two loops is met alone and gives its own
            // message.
            const YlmRefBase none, other = object == first.GetTarget() ? second : first;
            const auto emptyList = [&stream] { YlmStreamOut(stream, KZxNodes()); };
            SaveBaseOnly(object, stream);
            stream.Write(none);
            emptyList();
            emptyList();
            // Five counters, then two empty tables, the parent, the sub-fragments and the
            // progenitor: the fields must follow the order of a normal save, or the load would
            // fail for another reason than the loop.
            for (int counter = 0; counter < 5; ++counter)
                stream.Write(1);
            emptyList();
            emptyList();
            stream.Write(asParents ? other : none);
            YlmStreamOut(stream, std::vector{asParents ? none : other});
            stream.Write(none);
        };
        EXPECT_THAT(LoadFailure(Ylm::SaveSegment(*segment, options)),
                    HasSubstr(asParents ? "parent fragments form a loop" : "sub-fragments form a loop"));
    }

    YlmRef<KZxFragment> lowest = first;
    // Builds a single line of fragments with kMaxOwnedDepth of them below `first`.
    for (std::uint32_t depth = 0; depth < YlmMetaContext::kMaxOwnedDepth; ++depth) {
        const YlmRef<KZxFragment> parent = std::exchange(lowest, Make<KZxFragment>());
        parent->AddSubfragment(lowest);
    }
    EXPECT_THAT(LoadFailure(Ylm::SaveSegment(*segment)), HasSubstr("nest too deeply"));
}

using DamagedModel = GraphTest;

// There is no expectation in the body. Each damaged copy is either refused with an exception or
// loaded, used and torn down, and the test passes by getting through.
TEST_F(DamagedModel, NoChangedByteMakesLoadingOrUsingItUnsafe) {
    const YlmRef<KZxFragment> sub = Subfragment(root);
    const YlmRef<TestConstraint> constraint = Constraint({State()}, {Make<KZxTransform>(sub)});
    browser.Show(constraint)->SetLabel(L"Cut");
    Make<KZxBrowserConsumerAttribute>(constraint, State());
    const YlmBytes good = Ylm::SaveSegment(*segment);
    for (std::size_t position = 0; position < good.size(); ++position) {
        // The masks flip the lowest bit, the second, and the lowest three. An index of 1 becomes
        // 0, 3 or 6, so references are turned to null or to other objects.
        for (const std::uint8_t change : {1, 2, 7}) {
            YlmBytes bytes = good;
            bytes[position] ^= change;
            // Sealing again after the change lets the damage get past the seal and reach the code
            // that reads the fields.
            Ylm::SealStream(bytes);
            YlmSegment target(L"Damaged");
            if (ExceptionOf([&] { Ylm::LoadSegment(target, bytes); }))
                continue;
            for (const YlmRef<KZxNode>& node : target.Objects<KZxNode>()) {
                node->GetDeleteNominees();
                node->GetBrowserLabel();
                // Deleting the nodes one by one also runs the destructors on whatever links the
                // damaged bytes produced.
                delete node.GetTarget();
            }
        }
    }
}

} // namespace
