/*
 * Implements the test nodes' storage and cloning and a browser that has no tree of its own.
 * Parent, child and order come from the attribute that `InfoOf` finds on a node, so a node without
 * one counts as not shown. `Show` creates that attribute, and the queries walk the fragment's
 * nodes and follow the child lists. For the test nodes, `Load` has to read in the order in which
 * `Save` writes, base part first.
 */
#include <support/GraphHost.h>

#include <vexadil/graph/StopNode.h>

REGISTER_TEST_CLASS(TestState);
REGISTER_TEST_CLASS(TestStateSet);
REGISTER_TEST_CLASS(TestConstraint);
REGISTER_TEST_CLASS(TestContainer);

namespace {

KZxBrowserInfoAttribute* InfoOf(const YlmRef<KZxObject>& object) {
    return GetAttribute<KZxBrowserInfoAttribute>(object).GetTarget();
}

KZxNodes NodesOf(const KZxDependencies& list) {
    KZxNodes nodes;
    for (const KZxDependency& entry : list)
        nodes.push_back(entry.GetNode());
    return nodes;
}

} // namespace

// A target of another class receives just what the base class passes.
void TestState::PassValue(YlmRef<KZxState> target, KZxPassValueDirection direction) const {
    KZxState::PassValue(target, direction);
    if (auto* state = Ylm::Cast<TestState>(target))
        state->value = value;
}

void TestState::Save(YlmStream& stream) const {
    SaveBaseOnly(this, stream);
    stream.Write(value);
}

void TestState::Load(YlmStream& stream) {
    LoadBaseOnly(this, stream);
    stream.Read(value);
}

HqxResult TestState::Clone(TestState* target, YlmCloneCommander* commander) const {
    target->value = value;
    return CloneBaseOnly(this, target, commander);
}

void TestConstraint::GetDependencies(KZxDependencies* dependencies) const {
    KZxDirectedConstraint::GetDependencies(dependencies);
    // Follows whatever the base class has listed, so `inputs` need not start at index 0.
    dependencies->insert(dependencies->end(), inputs.begin(), inputs.end());
}

void TestConstraint::GetDependents(KZxDependencies* dependents) const {
    dependents->insert(dependents->end(), outputs.begin(), outputs.end());
}

HqxResult TestConstraint::Compute(KZxComputeContext* context) {
    // Counted before the callback, which therefore sees its own run included.
    ++computeCount;
    return onCompute ? onCompute(context) : HqxResult();
}

void TestConstraint::Save(YlmStream& stream) const {
    SaveBaseOnly(this, stream);
    YlmStreamOut(stream, inputs);
    YlmStreamOut(stream, outputs);
}

void TestConstraint::Load(YlmStream& stream) {
    LoadBaseOnly(this, stream);
    YlmStreamIn(stream, inputs);
    YlmStreamIn(stream, outputs);
}

void TestConstraint::FixPtrs(YlmMetaContext& context) {
    FixPtrsBaseOnly(this, context);
    // These have to be the same lists that `Load` reads.
    YlmFixPtrs(inputs, context);
    YlmFixPtrs(outputs, context);
}

HqxResult TestConstraint::Clone(TestConstraint* target, YlmCloneCommander* commander) const {
    CloneBaseOnly(this, target, commander);
    YlmCloneElements(inputs, target->inputs, commander);
    YlmCloneElements(outputs, target->outputs, commander);
    return {};
}

YlmRef<KZxBrowserInfoAttribute> TestBrowser::Show(const YlmRef<KZxNode>& node, const YlmRef<KZxObject>& parent) {
    // Showing a node again reuses its attribute and gives it a new chrono id.
    if (!InfoOf(node))
        Ylm::New<KZxBrowserInfoAttribute>(Ylm::SegmentOf(node), node, 0, HqxGUID());
    MakeLastInBrowser(node);
    // A parent that is not shown itself gets no child.
    if (InfoOf(parent))
        InfoOf(parent)->AddChild(node, false);
    return InfoOf(node);
}

void TestBrowser::MakeLastInBrowser(YlmRef<KZxNode> node) {
    if (InfoOf(node))
        InfoOf(node)->SetChronoId(KZxBrowserInfoAttribute::GetNextChronoId(node));
}

void TestBrowser::GetTopLevelBrowserNodes(YlmRef<KZxFragment> fragment, KZxNodes& nodes) {
    KZxNodeSet nested;
    for (const YlmRef<KZxNode>& node : fragment->GetNodes()) {
        if (!InfoOf(node))
            continue;
        nodes.push_back(node);
        for (const YlmRef<KZxNode>& child : InfoOf(node)->GetChildren())
            nested.insert(child);
    }
    // Removal waits for the whole pass, because a child may precede its parent in the fragment.
    // With A (id 5), B (id 3) and C (id 4, below A), the list A, B, C shrinks to A, B and is
    // sorted to B, A.
    std::erase_if(nodes, [&nested](const YlmRef<KZxNode>& node) { return nested.contains(node); });
    std::ranges::stable_sort(nodes, {}, [](const YlmRef<KZxNode>& node) { return node->GetChronoId(); });
}

void TestBrowser::GetAllBrowserNodesInOrderNoDups(YlmRef<KZxFragment> fragment, KZxNodes& nodes) {
    KZxNodeSet met;
    const std::function<void(const KZxNodes&)> visit = [&](const KZxNodes& level) {
        for (const YlmRef<KZxNode>& node : level) {
            // A node already met is not entered again, so a shared child counts once and a cycle
            // ends.
            if (InfoOf(node) && met.insert(node).second)
                visit(InfoOf(node)->GetChildren());
        }
    };
    KZxNodes topLevel;
    GetTopLevelBrowserNodes(fragment, topLevel);
    visit(topLevel);
    // The result takes its order from the way `KZxNodeSet` iterates.
    nodes.assign(met.begin(), met.end());
}

void TestBrowser::GetBrowserChildren(YlmRef<KZxObject> parent, KZxNodes& children) {
    // Without an attribute, `children` stays as the caller passed it.
    if (InfoOf(parent))
        children = InfoOf(parent)->GetChildren();
}

// Searches the child lists of the shown nodes for the first that holds `node`, so a node at top
// level gives null.
YlmRef<KZxNode> TestBrowser::GetBrowserParent(YlmRef<KZxNode> node) {
    for (const YlmRef<KZxNode>& candidate : node->GetFragment()->GetNodes()) {
        if (InfoOf(candidate) && std::ranges::count(InfoOf(candidate)->GetChildren(), node) != 0)
            return candidate;
    }
    return {};
}

YlmRef<KZxStopNode> TestBrowser::GetStopNode(YlmRef<KZxFragment> fragment) {
    for (const YlmRef<KZxNode>& node : fragment->GetNodes()) {
        // The first stop node in the fragment's order is taken.
        if (auto* stopNode = Ylm::Cast<KZxStopNode>(node))
            return stopNode;
    }
    return {};
}

YlmRef<KZxFragment> GraphTest::Subfragment(const YlmRef<KZxFragment>& parent) {
    const YlmRef<KZxFragment> fragment = Make<KZxFragment>();
    parent->AddSubfragment(fragment);
    return fragment;
}

YlmBytes GraphTest::ReloadGraph(const YlmSaveOptions& options) {
    YlmBytes bytes = Reload(options);
    // The old references belong to the segment that `Reload` destroyed. Any other reference that a
    // test holds has to be fetched anew as well.
    container = segment->First<TestContainer>();
    root = container->GetFragment();
    return bytes;
}

KZxNodes InputsOf(const KZxConstraint& constraint) {
    KZxDependencies list;
    constraint.GetDependencies(&list);
    return NodesOf(list);
}

KZxNodes OutputsOf(const KZxConstraint& constraint) {
    KZxDependencies list;
    constraint.GetDependents(&list);
    return NodesOf(list);
}
