/*
 * Clones nodes and whole fragments and checks what the copies take along: ids, membership of a
 * fragment, a cached value, creation events and attribute sets. CloneInto drives a clone commander
 * by hand to put a copy outside a fragment and in a chosen segment, while the inherited CloneOf
 * serves where a fragment is kept. The fixture makes three states before each test body, so they
 * hold node ids 1 to 3 and the expected new ids count on from 4.
 */
#include <support/GraphHost.h>

#include <vexadil/browser/MvxObject.h>
#include <vexadil/graph/Transform.h>
#include <vexadil/object/AttributeCollector.h>
#include <vexadil/object/Events.h>

#include <Ojx/CloneContext.h>

using testing::ElementsAre;
using testing::IsEmpty;

namespace {

class ModelClone : public GraphTest {
protected:
    /// A clone without a fragment.
    YlmRef<KZxNode> CloneInto(YlmSegment* target, const YlmRef<KZxNode>& node) {
        YlmCloneCommander commander;
        commander.Add(node);
        // Mapping the fragment to null keeps the clone from joining it, and mapping the segment
        // sends the clone to `target`. Both mappings must be in place before CloneObjects runs.
        commander.Map(node->GetFragment(), nullptr);
        commander.Map(Ylm::SegmentOf(node), target);
        commander.CloneObjects();
        return commander.CloneOf(node);
    }

    const KZxNodes states = {State(), State(), State()};
};

TEST_F(ModelClone, AWholeFragmentListsEachNodeOnceUnderItsOldIdOrANewOne) {
    OjxCloneContext keeping(true), renumbering(false);
    KZxSheetMetalParameterCloneContext rejoining(true);
    // The keeping and rejoining contexts retain 1, 2, 3. A renumbering context, or none at all,
    // hands out 4, 5, 6, the ids after those in use.
    const std::pair<YlmCloneContext*, std::vector<std::uint32_t>> cases[] = {
        {&keeping, {1, 2, 3}}, {&rejoining, {1, 2, 3}}, {&renumbering, {4, 5, 6}}, {nullptr, {4, 5, 6}}};
    for (const auto& [context, ids] : cases) {
        // Starting from a node makes it join the fragment before the fragment's own turn has come.
        for (const YlmRef<KZxFragment>& clone :
             {CloneOf(container, {}, context)->GetFragment(), CloneOf(states[0], {}, context)->GetFragment()}) {
            EXPECT_EQ(IdsOf(clone->GetNodes()), ids);
            for (const YlmRef<KZxNode>& node : clone->GetNodes())
                EXPECT_TRUE(node->GetFragment() == clone && clone->GetNode(node->GetNodeId(), false) == node);
            EXPECT_TRUE(clone->GetNode(0, false).IsNull());
        }
    }
}

TEST_F(ModelClone, ANodeJoinsItsFragmentWithAChainOfItsOwnAndIsAnnounced) {
    const YlmRef<KZxTransform> transform = Make<KZxTransform>(root, TolkMatrix3d::Scaling(2));
    transform->CacheValue();
    transform->Clear();
    EventLog log(KZxEntityEvent::GetSubject());
    const YlmRef<KZxTransform> clone = CloneOf(transform, {root});
    EXPECT_THAT(log.heard, IsEmpty()) << "a transform has no object type of its own";
    // With the original gone, the scaling by 2 can come only from the cached value on the clone's
    // own chain.
    delete transform.GetTarget();
    clone->RestoreValue();
    EXPECT_EQ(clone->GetTransform(true), TolkMatrix3d::Scaling(2));

    CloneOf(states[0], {root});
    // The deleted transform had id 4, its clone has 5 and the clone of the state has 6.
    EXPECT_THAT(IdsOf(root->GetNodes()), ElementsAre(1, 2, 3, 5, 6));
    segment->SetEventMuted(true);
    CloneOf(states[0], {root});
    Ylm::Delete(CloneInto(Ylm::TemplateSegment(), states[0]));
    // One clone of a state is heard. The clone in the muted segment and the one in the template
    // segment add nothing.
    EXPECT_THAT(log.heard, ElementsAre("1<", "1>"));
}

TEST_F(ModelClone, AttributeSetsFollowANodeThroughATemplate) {
    struct Host : YlmImplements<QixAttribHost>, QixAttribManager {
        using YlmImplements::YlmImplements;
        bool IsCopyingEnabled() const override { return true; }
        QixAttribManager* GetManager() override { return this; }
        bool HasAttribSets(const MvxPathedObject& object) override {
            return object.Object()->KZxObj()->ObjectRef() == owner;
        }
        std::int32_t ExtractAttribSets(const MvxPathedObject&, YlmSegment*, QixAttribSetRecords& copies,
                                       bool) override {
            copies.push_back({.set = &set});
            log.push_back("extract");
            return 0;
        }
        // Comparing the address shows that the record handed out on extraction is the one that
        // comes back from the template copy.
        void AttachAttribSets(const MvxPathedObject&, const QixAttribSetRecords& sets, QixAttribSetRecords&) override {
            log.push_back(sets.at(0).set == &set ? "attach" : "attach a stranger");
        }
        void CopyAttribSets(const MvxPathedObject&, const MvxPathedObject&, std::wstring&, QixAttribCopyInfo&,
                            QixAttribSetRecords&, bool) override {
            log.push_back("copy");
        }
        YlmRef<KZxNode> owner;
        KZxObject set;
        Texts log;
    } host(database.Interfaces());
    host.owner = states[0];

    // states[1] has no sets and logs nothing. states[0] then gives "copy" within the segment,
    // "extract" on the way into the template and "attach" on the way out.
    CloneInto(segment, states[1]);
    CloneInto(segment, states[0]);
    const YlmRef<KZxNode> inTemplate = CloneInto(Ylm::TemplateSegment(), states[0]);
    CloneInto(segment, inTemplate);
    Ylm::Delete(inTemplate);
    KZxNode::EnableBvxAttributesCloning(false);
    CloneInto(segment, states[0]);
    // The switch belongs to the class rather than to one node, so leaving it off would reach into
    // later tests of the same process.
    KZxNode::EnableBvxAttributesCloning(true);
    EXPECT_THAT(host.log, ElementsAre("copy", "extract", "attach"));
}

} // namespace
