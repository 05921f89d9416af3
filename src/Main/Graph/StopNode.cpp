/*
 * Splits the top-level browser nodes of a fragment at a marker node, which is put last in the
 * browser when constructed. GetDependencies reads the nodes from the front up to the marker,
 * GetDependents from the back down to it. Both hand each node they take to CollectBrowserTree,
 * which walks depth first and lets CollectBrowserNode append the node with its companions and
 * return the children to visit next. The output list doubles as state of the walk, because shared
 * nodes are judged by what it already holds.
 */
#include <vexadil/graph/StopNode.h>

#include <Main/Startup/ClassDefinition.h>
#include <vexadil/browser/BrowserUtil.h>
#include <vexadil/graph/Fragment.h>
#include <vexadil/graph/State.h>

#include <Mvx/NameKey.h>
#include <Qix/ClientFeature.h>
#include <Qix/FeatExtLibUtil.h>
#include <Qix/FeatureUtils.h>
#include <Qix/Sketch.h>
#include <Ylm/Segment.h>

#include <algorithm>
#include <unordered_set>

KZX_DEFINE_CLASS(KZxStopNode, "8F41FD24-6EAC-11D2-AB2A-080009DCA332", 0, kYlmConcreteClass);

namespace {

KZxNodes TopLevelNodesOf(const YlmRef<KZxFragment>& fragment) {
    KZxNodes nodes;
    if (fragment.HasTarget())
        KZxBrowserUtil::GetTopLevelBrowserNodes(fragment, nodes);
    return nodes;
}

bool IsListed(const KZxDependencies& list, const YlmRef<KZxNode>& node) {
    // From the back, where a browser parent has just been put.
    return std::any_of(list.rbegin(), list.rend(), [&](const KZxDependency& entry) { return entry.GetNode() == node; });
}

/// A shared node has a top-level place of its own, which decides its side of the marker. A sketch may opt out.
bool GoesWithItsParent(const YlmRef<KZxNode>& shared, const KZxDependencies& list) {
    // A shared node without this interface, or whose sketch declines, is left to its own top-level
    // place.
    auto* sketches = Ylm::FindInterface<QixSketch>(Ylm::InterfaceSet(shared));
    if (!sketches || !sketches->IsCollectedWithParent(shared))
        return false;
    const YlmRef<KZxNode> parent = KZxBrowserUtil::GetBrowserParent(shared);
    // The parent must be listed already, which works because CollectBrowserNode appends a node
    // before its children are visited. If two listed features both show the same sketch, the first
    // visit adds it and the second finds it listed and skips it.
    return parent.HasTarget() && IsListed(list, parent) && !IsListed(list, shared);
}

void AppendProducer(const KZxState& state, const KZxStopNode& stopNode, KZxDependencies& list) {
    for (const YlmRef<KZxNode>& dependency : KZxNodeUtil::DependenciesOf(state)) {
        // Only the first directed constraint counts as the producer. The marker itself is passed
        // over, so it does not become its own dependency.
        if (Ylm::Cast<KZxDirectedConstraint>(dependency) && dependency.GetTarget() != &stopNode) {
            list.emplace_back(dependency);
            return;
        }
    }
}

void AppendClientFeatureCompanion(const YlmRef<KZxNode>& node, KZxDependencies& list) {
    auto* clientFeatures = Ylm::FindInterface<QixClientFeature>(Ylm::InterfaceSet(node));
    if (clientFeatures && clientFeatures->IsClientFeature(node))
        list.emplace_back(clientFeatures->GetStopNodeDependency(node));
}

void AppendLibraryFeatureNodes(const YlmRef<KZxNode>& node, KZxDependencies& list) {
    auto* features = Ylm::FindInterface<QixFeatureUtils>(Ylm::InterfaceSet(node));
    const YlmRef<KZxNode> feature = features ? features->GetLibraryFeature(node) : nullptr;
    // The library interface is looked up only once a feature was found; a miss at any step leaves
    // the list unchanged.
    auto* library = feature.IsNull() ? nullptr : Ylm::FindInterface<QixFeatExtLibUtil>(Ylm::StaticInterfaceSet());
    if (!library)
        return;
    KZxNodeSet nodes;
    library->GetLibraryFeatureNodes(feature, nodes);
    list.insert(list.end(), nodes.begin(), nodes.end());
}

bool IsWalkBarrier(const YlmRef<KZxNode>& child) {
    KZxQixPqKzBridgeUtil* bridge = KZxQixPqKzBridgeUtil::Get();
    // Without a bridge no node is a barrier.
    return bridge && bridge->IsWalkBarrier(child);
}

} // namespace

KZxStopNode::KZxStopNode(YlmRef<KZxFragment> fragment) : KZxDirectedConstraint(fragment) {
    SetComputeLast();
    KZxBrowserUtil::MakeBrowserVisible(YlmRef<KZxNode>(this), nullptr, nullptr, KZxBrowserUtil::kAfter);
    InitializeChronoId();
}

void KZxStopNode::InitializeChronoId() {
    KZxBrowserUtil::MakeLastInBrowser(this);
}

bool KZxStopNode::BuildObjectNameKey(MvxObjectNameKey& key, bool withParents) {
    const std::wstring name = L"End of Part";
    key.SetKey(name);
    key.SetString(name);
    // The key is already filled in at this point, so false means only that adding the parents'
    // keys failed.
    return !withParents || AddParentObjectNameKeys(key);
}

HqxResult KZxStopNode::Compute(KZxComputeContext*) {
    UnsetFlag(kClearedByCompute);
    return {};
}

void KZxStopNode::GetDependencies(KZxDependencies* dependencies) const {
    for (const YlmRef<KZxNode>& node : TopLevelNodesOf(GetFragment())) {
        if (node.GetTarget() == this)
            break;
        const auto* constraint = Ylm::Cast<KZxDirectedConstraint>(node);
        // Sinker constraints before the marker are skipped with everything below them.
        // GetDependents has no such filter.
        if (!constraint || !constraint->IsSinker())
            CollectBrowserTree(node, dependencies);
    }
}

void KZxStopNode::GetDependents(KZxDependencies* dependents) const {
    const KZxNodes nodes = TopLevelNodesOf(GetFragment());
    // Walking from the back lists the last node first: with A, B, marker, C, D the dependents
    // start with D's tree and then C's, while the dependencies are A's tree and then B's.
    for (auto node = nodes.rbegin(); node != nodes.rend() && node->GetTarget() != this; ++node)
        CollectBrowserTree(*node, dependents);
}

void KZxStopNode::CollectBrowserTree(const YlmRef<KZxNode>& top, KZxDependencies* list) const {
    struct Level {
        const KZxNode* parent = nullptr;
        KZxNodes children;
        std::size_t next = 0;
    };
    std::vector<Level> path;
    // A damaged document may list a node below itself.
    std::unordered_set<const KZxNode*> onPath;
    // An empty path marks the node as top-level, which lets a shared node in without asking about
    // its parent. Nodes without children are not pushed, since nothing below them could lead back
    // to them.
    const auto enter = [&](const YlmRef<KZxNode>& node) {
        KZxNodes children = CollectBrowserNode(node, list, path.empty());
        if (children.empty())
            return;
        onPath.insert(node.GetTarget());
        path.push_back({node.GetTarget(), std::move(children)});
    };

    enter(top);
    while (!path.empty()) {
        Level& level = path.back();
        if (level.next == level.children.size()) {
            // Erasing comes before the pop because level refers to the entry being popped. Once
            // off the path a node may be entered again from another branch; only a node below
            // itself is refused.
            onPath.erase(level.parent);
            path.pop_back();
            continue;
        }
        // The child is copied and the index advanced first, since enter may push to path and so
        // invalidate level and the children it refers to.
        const YlmRef<KZxNode> child = level.children[level.next++];
        if (child.HasTarget() && !onPath.contains(child.GetTarget()) && !IsWalkBarrier(child))
            enter(child);
    }
}

KZxNodes KZxStopNode::CollectBrowserNode(const YlmRef<KZxNode>& node, KZxDependencies* list, bool isTopLevel) const {
    if (!node.HasTarget() || (node->IsShared() && !isTopLevel && !GoesWithItsParent(node, *list)))
        return {};
    list->emplace_back(node);
    if (const KZxState* state = Ylm::Cast<KZxState>(node))
        AppendProducer(*state, *this, *list);
    AppendClientFeatureCompanion(node, *list);
    // A body folder is listed with its companion, but its library feature nodes and children are
    // left out.
    if (KZxBrowserUtil::IsBodyFolderNode(node))
        return {};
    AppendLibraryFeatureNodes(node, *list);

    KZxNodes children;
    KZxBrowserUtil::GetBrowserChildren(node, children);
    return children;
}
