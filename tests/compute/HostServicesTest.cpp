// What a compute asks of and tells the host: its container, its interfaces and its component.

#include "EngineTest.h"

#include <vexadil/compute/ComputeObserver.h>
#include <vexadil/compute/Interrupter.h>
#include <vexadil/object/Events.h>

#include <JWMx/Component.h>
#include <Qix/3daUtils.h>
#include <Qix/Assembly.h>
#include <Qix/ClientFeature.h>
#include <Qix/DeleteUtil.h>
#include <Qix/DrawingOptions.h>
#include <Qix/Presentation.h>
#include <Qix/ProgressUtil.h>
#include <Qix/TranscriptRegistrationUtil.h>

namespace {

using HostServices = Diamond;

// Excludes nothing while excluded is null. The state GUID has to match the one given to AddState
// in the component test, or that state would not be the assembly's.
struct Assembly : YlmImplements<QixAssembly> {
    using YlmImplements::YlmImplements;
    YlmRef<KZxFragment> GetExcludedSubfragment() override { return excluded; }
    HqxGUID GetStateGuid() override { return GuidFromName("state"); }
    YlmRef<KZxFragment> excluded;
};

TEST_F(HostServices, LetsTheContainerShapeEachCompute) {
    struct Container : KZxComplexTemplate {
        using KZxComplexTemplate::KZxComplexTemplate;
        // Called for a full compute: taking S out here is why All() logs only B A R.
        void PrepareForComputeAll(KZxComputeContext*, KZxNodeSet& nodes) override { nodes.erase(dropped); }
        void AddAllEditedNodesAndBelow(KZxNodeSet& nodes) override { nodes.insert(dropped); }
        bool PrepareForUpdate(KZxComputeContext*, KZxNodeSet&, bool isFeatureManagement) override {
            return isFeatureManagement;
        }
        void SetBrepRolledBack(KZxComputeContext*, bool rolledBack) override { heard += rolledBack ? "R" : "r"; }
        void PrepareForMultiStageCompute(KZxComputeContext*, const KZxNodeSet& source, KZxNodeSet& passSet, KZxNodeSet&,
                                         bool flag) override {
            // The pass set is the override's to fill; this one passes on the whole source, so
            // nothing is held over for another stage.
            passSet = source;
            heard += flag ? "P" : "p";
        }
        void CleanUpForMultiStageCompute(KZxNodeSet&, KZxNodeSet&) override { heard += "c"; }
        YlmRef<KZxNode> dropped;
        std::string heard;
    };
    // The fixture's container gives up the fragment, so that this one can take its place as the
    // host.
    const auto host = Make<Container>(HqxGUID(), L"Host", container->DisconnectFragment(), 0);
    host->dropped = S;
    EXPECT_EQ(All(), "B A R");
    // No constraint reads r, so marking it edited runs nothing by itself. The S in the next log
    // comes from AddAllEditedNodesAndBelow.
    r->MarkEdited(false);
    context.SetFeatureManagementOperation(true);
    EXPECT_EQ(Minimum(), "S");
    root->ComputeSetNoSort({A}, &context);
    // The log spans all three computes. Preparation is heard twice, first with its flag set and
    // then without, and the cleanup three times.
    EXPECT_EQ(host->heard, "PcpcRc");
}

TEST_F(HostServices, HandsDeletedNodesOverAtTheEnd) {
    // Only logs what it is handed and deletes nothing, which is why S can run again in each round
    // below.
    struct Deleter : YlmImplements<QixDeleteUtil> {
        using YlmImplements::YlmImplements;
        void DeleteNodes(const KZxNodeSet& nodes) override { heard += std::to_string(nodes.size()); }
        void DeleteNodesFirstStage(const KZxNodeSet&, bool, KZxNodeSet&, KZxComputeContext*) override { heard += "a"; }
        void DeleteNodesSecondStage(const KZxNodeSet&, bool, KZxNodeSet&, KZxComputeContext*) override { heard += "b"; }
        std::string heard;
    } deleter(database.Interfaces());

    All();
    // The rounds log "2", "ab" and "ab". In the second, passing true for S is enough for two
    // stages, although s follows with false. In the third both pass false, yet the deletion is
    // still staged, so the mode outlasts the compute that asked for it.
    for (const bool deleteMode : {false, true, false}) {
        Act(A, [&] {
            Recompute().AddToDeletedNodes(S, deleteMode);
            Recompute().AddToDeletedNodes(s, false);
            return HqxResult();
        });
        EXPECT_EQ(All(), "B A S R");
    }
    EXPECT_EQ(deleter.heard, "2abab");
}

TEST_F(HostServices, ComputesAClientFeaturesCompanionAndLeavesItsSuppressionAlone) {
    struct Features : YlmImplements<QixClientFeature> {
        using YlmImplements::YlmImplements;
        bool IsClientFeature(const YlmRef<KZxNode>& node) override { return node == feature; }
        bool SkipSuppressionUpdate(const YlmRef<KZxNode>&) override { return false; }
        YlmRef<KZxNode> GetStopNodeDependency(const YlmRef<KZxNode>&) override { return companion; }
        YlmRef<KZxNode> feature, companion;
    } features(database.Interfaces());
    features.feature = R;
    features.companion = S;
    All();
    // Nothing above R is suppressed, so an ordinary node would have this lifted by the next
    // compute. As a client feature R keeps it and does not run, though a is edited. S has no
    // edited input and runs only as R's companion.
    R->SetIndirectlySuppressed();
    a->MarkEdited(false);
    EXPECT_EQ(Minimum(), "S");
}

TEST_F(HostServices, AnnouncesDependentsInOtherFragments) {
    const auto sub = Subfragment(root);
    const auto inner = Make<TestState>(sub);
    Step("I", {r}, {inner}, {}, sub);
    Step("O", {inner}, {});
    EventLog toSub(sub), toRoot(root);

    root->ComputeMinimum(&context, nullptr);
    EXPECT_EQ(toSub.heard, Texts{"0<"});
    const auto subContainer = Make<KZxComplexTemplate>(HqxGUID(), L"Sub", sub, 0);
    sub->Compute(&context);
    EXPECT_EQ(toRoot.heard, Texts{"0<"});
}

TEST_F(HostServices, LeavesSomeSubfragmentsOutOfTheState) {
    struct Annotations : YlmImplements<Qix3daUtils> {
        using YlmImplements::YlmImplements;
        bool IsExcludedFragment(const YlmRef<KZxFragment>& fragment) override { return fragment == excluded; }
        YlmRef<KZxFragment> excluded;
    } annotations(database.Interfaces());
    Assembly assembly(database.Interfaces());
    All();
    const auto sub = Subfragment(root);
    sub->SetProgenitorNode(A);
    // The edited state lies two levels below root. Asking with false does not look there and
    // reports up to date; asking with true does, so leaving out sub must also leave out what is
    // nested in it.
    Make<TestState>(Subfragment(sub))->MarkEdited(false);
    EXPECT_EQ(root->GetFragmentState(false), KZxFragment::kStateUpToDate);

    // Four separate reasons to leave out sub: it is detached, its progenitor A is suppressed, the
    // assembly excludes it, or the annotations do. Each is switched off again before the next, and
    // the edit must then show, so no reason can hide behind another.
    const std::function<void(bool)> exclusions[] = {
        [&](bool on) { on ? sub->SetDetached() : sub->UnsetDetached(); },
        [&](bool on) { on ? A->SetDirectlySuppressed() : A->SetUnsuppressed(); },
        [&](bool on) { assembly.excluded = on ? sub : nullptr; },
        [&](bool on) { annotations.excluded = on ? sub : nullptr; },
    };
    for (const auto& exclude : exclusions) {
        exclude(true);
        EXPECT_EQ(root->GetFragmentState(true), KZxFragment::kStateUpToDate);
        exclude(false);
        EXPECT_EQ(root->GetFragmentState(true), KZxFragment::kStateEdited);
    }
}

TEST_F(HostServices, TellsTheComponentWhenNoEditIsLeft) {
    Assembly assembly(database.Interfaces());
    JWMxComponent component(&database);
    auto& pending = component.AddNotificationField(16);
    auto& pendingInState = component.AddState(GuidFromName("state"), L"Open", JWMx::PosRep()).AddNotificationField(16);
    auto& attributes = component.AddNotificationField(27);
    // Both flags start out true, so that the compute has to clear them itself for the later check
    // to hold.
    pending.LocalPartOfCumulativeBool(true);
    pendingInState.LocalPartOfCumulativeBool(true);

    // Computing A alone does not take up the edit of q, so pending stays true. Nor has a node set
    // the attribute flag yet, so that GUID stays null.
    q->EditValue(1, true);
    root->ComputeSetNoSort({A}, &context);
    EXPECT_TRUE(pending.CumulativeBool() && attributes.LocalGuid().IsNull());

    Act(A, [&] {
        root->SetFlag(KZxFragment::kUpdatedAttributes);
        return HqxResult();
    });
    All();
    // The full compute takes up q, which clears both flags, and the flag that A raised gives the
    // attributes a GUID.
    EXPECT_FALSE(pending.CumulativeBool() || pendingInState.CumulativeBool() || attributes.LocalGuid().IsNull());

    struct Presentation : YlmImplements<QixPresentation> {
        using YlmImplements::YlmImplements;
        JWMxInstance* GetInstance(const YlmRef<KZxFragment>&) override { return &instance; }
        // The null entry stands for a fragment without a component and has to be passed over on
        // the way to follower.
        std::vector<JWMxComponent*> GetComponents(const YlmRef<KZxFragment>&) override { return {nullptr, follower}; }
        // Declared before instance, so that it is already constructed when instance receives its
        // address.
        JWMxComponent presented{nullptr};
        JWMxInstance instance{&presented};
        JWMxComponent* follower = nullptr;
    } presentation(database.Interfaces());
    presentation.follower = &component;
    presentation.presented.AddNotificationField(16).InheritedPartOfCumulativeBool(true);
    // No edit is left here either, but pending turns true again: the follower takes the value from
    // the presented component, where it is inherited.
    All();
    EXPECT_TRUE(pending.CumulativeBool());
}

TEST_F(HostServices, ArmsTheInterrupterOnceUnlessTheDrawingOptionsDecline) {
    struct Progress : YlmImplements<QixProgressUtil> {
        using YlmImplements::YlmImplements;
        void SetInterruptible(bool isInterruptible) override { heard += isInterruptible ? "+" : "-"; }
        std::string heard;
    } progress(Ylm::StaticInterfaceSet());
    // A computes S from within the outer compute, yet only one plus and one minus are heard: the
    // nested compute does not arm the interrupter again.
    Act(A, [&] { return root->ComputeSetNoSort({S}, &context); });
    All();
    EXPECT_EQ(progress.heard, "+-");

    struct Options : YlmImplements<QixDrawingOptions> {
        using YlmImplements::YlmImplements;
        bool DisablesComputeInterrupt() override { return true; }
    } options(database.Interfaces());
    All();
    // The log has not grown, as the options declined for this compute.
    EXPECT_EQ(progress.heard, "+-");

    const KZxFragmentUtil::KZxFragmentInterrupter timed(1);
    // Waits until the time is up, so that the compute meets an interrupter that has already run
    // out. It fails before its first node even though the options still decline.
    while (!timed.TimedOut()) {
    }
    EXPECT_EQ(All(), "failed");
}

TEST_F(HostServices, RecoversFromAProgressDisplayThatThrows) {
    struct Progress : YlmImplements<QixProgressUtil> {
        using YlmImplements::YlmImplements;
        void SetInterruptible(bool isInterruptible) override {
            heard += isInterruptible ? "+" : "-";
            // Compares the whole log, so each setting of throwsAt throws at one point only: after
            // "+" the log grows to "++" and no longer matches.
            if (heard == throwsAt)
                throw std::runtime_error("host");
        }
        std::string heard, throwsAt;
    } progress(Ylm::StaticInterfaceSet());

    // Throwing while being armed lets the exception out of the compute, but no interrupter stays
    // behind and the next compute runs in full.
    progress.throwsAt = "+";
    EXPECT_THROW(All(), std::runtime_error);
    EXPECT_EQ(KZxFragmentUtil::KZxFragmentInterrupter::GetFragmentInterrupter(), nullptr);
    EXPECT_EQ(All(), "B A S R");
    EXPECT_EQ(progress.heard, "++-");

    // The log must start empty again, or "+-" could never match it. This time the throw comes on
    // disarming, after the nodes have run, and the compute still succeeds.
    progress.heard.clear();
    progress.throwsAt = "+-";
    EXPECT_EQ(All(), "B A S R");
    EXPECT_EQ(KZxFragmentUtil::KZxFragmentInterrupter::GetFragmentInterrupter(), nullptr);
    EXPECT_EQ(All(), "B A S R");
    EXPECT_EQ(progress.heard, "+-+-");
}

TEST_F(HostServices, RegistersCollectedObjectsWhenTheContextDies) {
    struct Transcript : YlmImplements<QixTranscriptRegistrationUtil> {
        using YlmImplements::YlmImplements;
        // Logs a null object, which NamesOf shows as "?", to mark where a registration begins.
        HqxResult BeginRegistration() override { return RegisterObject(nullptr); }
        HqxResult RegisterObject(const YlmRef<YlmIDed>& object) override {
            heard.push_back(YlmRef<KZxNode>::DownCastFrom(object));
            // Failing each time shows that one refused object does not keep the following ones
            // from being offered.
            return Failure();
        }
        KZxNodes heard;
    } transcript(Ylm::StaticInterfaceSet());
    {
        KZxComputeContext own;
        auto* collecting = new KZxTranscriptRegComputeCtxAttrib;
        auto* dropped = new KZxAssociativeImportComputeAttr;
        own.AddAttributeAtEnd(dropped);
        own.AddAttributeAtEnd(collecting);
        // Goes in front of the other two. It collects nothing, and as only one "?" is heard, it
        // begins no registration of its own.
        own.AddAttribute(new KZxTranscriptRegComputeCtxAttrib);
        // Deleting an attribute also unlinks it from the context, so collecting now follows the
        // front one directly.
        delete dropped;
        EXPECT_EQ(own.GetNextAttribute(own.GetAttribute()), collecting);
        // The lookup goes by exact type: the common base class finds nothing, although attributes
        // derived from it are present.
        EXPECT_EQ(own.GetAttribute(typeid(KZxComputeContextAttribute)), nullptr);
        for (const YlmRef<KZxNode>& node : KZxNodes{A, p, A})
            collecting->AddObjectToRegister(node);
    }
    // Checked only after the block, since the end of own sets off the registration. The objects
    // come in the order they were added, and A twice, as duplicates are kept.
    EXPECT_EQ(NamesOf(transcript.heard), "? A p A");
}

TEST_F(HostServices, KeepsAStackOfClientFeatureContexts) {
    KZxIsClientFeatureCompute::PushCFComputeContext(&context);
    // A null push does not hide the context beneath it, but it gets a pop of its own. The stack is
    // reached through static calls, so it has to be left empty for other tests.
    KZxIsClientFeatureCompute::PushCFComputeContext(nullptr);
    EXPECT_EQ(KZxIsClientFeatureCompute::GetCFComputeContext(), &context);
    KZxIsClientFeatureCompute::PopCFComputeContext();
    KZxIsClientFeatureCompute::PopCFComputeContext();
    EXPECT_EQ(KZxIsClientFeatureCompute::GetCFComputeContext(), nullptr);
}

} // namespace
