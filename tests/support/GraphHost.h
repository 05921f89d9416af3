#pragma once

// What a test needs to build a graph: simple nodes, a container, a browser and a fixture that holds them.

#include <support/Host.h>
#include <support/IdleBrowser.h>

#include <vexadil/browser/BrowserInfo.h>
#include <vexadil/graph/Constraint.h>
#include <vexadil/graph/Fragment.h>
#include <vexadil/graph/State.h>
#include <vexadil/templates/ComplexTemplate.h>

/// Lets a failed expectation name nodes by their ids.
template <class T>
void PrintTo(const YlmRef<T>& reference, std::ostream* out) {
    if (const auto* node = Ylm::Cast<KZxNode>(reference))
        *out << "node " << node->GetNodeId();
    else
        *out << (reference.IsNull() ? "null" : "object #" + std::to_string(reference.Serial()));
}

/// A state with a number, and an object type of its own.
struct TestState : KZxState {
    YLM_DECLARE_CLASS(TestState, KZxState)

    static constexpr std::uint32_t kObjectType = 0x7E57;

    explicit TestState(const YlmRef<KZxFragment>& fragment = {}, double value = 0.0)
        : KZxState(fragment), value(value) {}

    std::uint32_t GetObjectType() const override { return kObjectType; }
    void PassValue(YlmRef<KZxState> target, KZxPassValueDirection direction) const override;

    void Save(YlmStream& stream) const;
    void Load(YlmStream& stream);
    HqxResult Clone(TestState* target, YlmCloneCommander* commander) const;

    double value = 0.0;
};

/// Lists what it is given.
struct TestStateSet : KZxStateSet {
    YLM_DECLARE_CLASS(TestStateSet, KZxStateSet)

    explicit TestStateSet(const YlmRef<KZxFragment>& fragment = {}) : KZxStateSet(fragment) {}

    void AddState(YlmRef<KZxState> state) override { members.push_back(state); }
    void Clear() override { members.clear(); }

    KZxStates members;
};

/// A directed constraint with the edges that it is given. It may sink.
struct TestConstraint : KZxDirectedConstraint {
    YLM_DECLARE_CLASS(TestConstraint, KZxDirectedConstraint)

    explicit TestConstraint(const YlmRef<KZxFragment>& fragment = {}, KZxNodes inputs = {}, KZxNodes outputs = {})
        : KZxDirectedConstraint(fragment), inputs(std::move(inputs)), outputs(std::move(outputs)) {}

    void GetDependencies(KZxDependencies* dependencies) const override;
    void GetDependents(KZxDependencies* dependents) const override;
    HqxResult Compute(KZxComputeContext* context) override;

    void Save(YlmStream& stream) const;
    void Load(YlmStream& stream);
    void FixPtrs(YlmMetaContext& context);
    HqxResult Clone(TestConstraint* target, YlmCloneCommander* commander) const;

    KZxNodes inputs;
    KZxNodes outputs;
    /// Neither of these is stored or cloned.
    std::function<HqxResult(KZxComputeContext*)> onCompute;
    int computeCount = 0;
};

/// Notes the nodes that report being edited or behind.
struct TestContainer : KZxComplexTemplate {
    YLM_DECLARE_CLASS(TestContainer, KZxComplexTemplate)

    explicit TestContainer(std::uint32_t kind = 0)
        : KZxComplexTemplate(HqxGUID(HqxGUID::kUnique), L"Container", nullptr, kind) {}
    explicit TestContainer(const YlmStream* stream) : KZxComplexTemplate(stream) {}

    void OnNodeStateChange(YlmRef<KZxNode> node) override { changedNodes.push_back(node); }

    KZxNodes changedNodes;
};

/// A working browser that keeps its tree in the nodes' browser information, so that it survives a save.
/// It tells no fragment of what it moves. A node goes last, whatever sibling is named.
class TestBrowser : public IdleBrowser {
public:
    /// Puts the node last, at top level or below a node that is in the browser.
    YlmRef<KZxBrowserInfoAttribute> Show(const YlmRef<KZxNode>& node, const YlmRef<KZxObject>& parent = {});

    using IdleBrowser::GetBrowserChildren;
    using IdleBrowser::GetTopLevelBrowserNodes;
    using IdleBrowser::MakeBrowserVisible;
    YlmRef<KZxBrowserInfoAttribute> MakeBrowserVisible(YlmRef<KZxNode> node, YlmRef<KZxObject> parent,
                                                       YlmRef<KZxObject>, EInsertionLocationType) override {
        return Show(node, parent);
    }
    void MakeLastInBrowser(YlmRef<KZxNode> node) override;
    void GetTopLevelBrowserNodes(YlmRef<KZxFragment> fragment, KZxNodes& nodes) override;
    void GetAllBrowserNodesInOrderNoDups(YlmRef<KZxFragment> fragment, KZxNodes& nodes) override;
    void GetBrowserChildren(YlmRef<KZxObject> parent, KZxNodes& children) override;
    YlmRef<KZxNode> GetBrowserParent(YlmRef<KZxNode> node) override;
    YlmRef<KZxStopNode> GetStopNode(YlmRef<KZxFragment> fragment) override;
    bool IsBodyFolderNode(YlmRef<KZxNode> node) override { return bodyFolders.contains(node); }

    KZxNodeSet bodyFolders;
};

/// A document with a browser and one container, whose fragment is `root`.
class GraphTest : public DocumentTest {
protected:
    YlmRef<TestState> State(double value = 0.0) { return Make<TestState>(root, value); }
    YlmRef<TestConstraint> Constraint(KZxNodes inputs, KZxNodes outputs) {
        return Make<TestConstraint>(root, std::move(inputs), std::move(outputs));
    }
    /// A new fragment without a container, listed by `parent`.
    YlmRef<KZxFragment> Subfragment(const YlmRef<KZxFragment>& parent);
    /// As `Reload`, and picks up the loaded container and its fragment.
    YlmBytes ReloadGraph(const YlmSaveOptions& options = {});

    TestBrowser browser;
    YlmRef<TestContainer> container = Make<TestContainer>();
    YlmRef<KZxFragment> root = container->GetFragment();
};

/// 0 for an entry without a target.
template <class Nodes>
std::vector<std::uint32_t> IdsOf(const Nodes& nodes) {
    std::vector<std::uint32_t> ids;
    for (const auto& node : nodes)
        ids.push_back(node.HasTarget() ? node->GetNodeId() : 0);
    return ids;
}

KZxNodes InputsOf(const KZxConstraint& constraint);
KZxNodes OutputsOf(const KZxConstraint& constraint);
