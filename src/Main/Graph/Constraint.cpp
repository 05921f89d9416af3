/*
 * Gives graph constraints their shared behaviour: they collect health from the nodes they read and
 * hand health and suppression on to the nodes they write. Nearly all of it rests on two questions,
 * GetDependencies and GetDependents, whose answers are gathered into short-lived lists borrowed
 * from a common pool. Health has to be settled before suppression, since suppression is passed on
 * only where something is already comatose. Directed constraints add sinkers, which read a stop
 * node, and a rule for when a constraint may be purged.
 */
#include <vexadil/graph/Constraint.h>

#include <vexadil/browser/BrowserUtil.h>
#include <vexadil/compute/ComputeContext.h>
#include <vexadil/graph/Fragment.h>
#include <vexadil/graph/State.h>
#include <vexadil/graph/StopNode.h>
#include <vexadil/object/Events.h>
#include <vexadil/object/Visitor.h>

#include <Main/Compute/HealthManagement.h>
#include <Main/Startup/ClassDefinition.h>

#include <array>

KZX_DEFINE_CLASS(KZxConstraint, "90874D69-D1F8-11D0-BCCA-080009DC6306", 2, kYlmAbstractClass);
KZX_DEFINE_CLASS(KZxDirectedConstraint, "90874D70-D1F8-11D0-BCCA-080009DC6306", 3, kYlmAbstractClass);
KZX_DEFINE_CLASS(KZxChronoConstraint, "90874D58-D1F8-11D0-BCCA-080009DC6306", 0, kYlmConcreteClass);

namespace {

/// Lends one of a few dependency lists whose storage is kept, so that a compute asks constraints for their edges
/// without allocating once the lists have grown. Lists are lent and given back in nesting order, as a constraint
/// answering may ask again; deeper than the spares go, a list of its own serves.
class SpareDependencies {
public:
    // The first list lent is number 0, and a nested request gets number 1. With all eight out, a
    // ninth request leaves m_list at m_own and the count untouched.
    SpareDependencies() {
        if (Spares& spares = TheSpares(); spares.lent < spares.lists.size())
            m_list = &spares.lists[spares.lent++];
    }
    // A copy would give the same list back twice, and its pointer might lead into the other
    // object's m_own.
    SpareDependencies(const SpareDependencies&) = delete;
    SpareDependencies& operator=(const SpareDependencies&) = delete;
    // Lowering the count frees the list lent last, which is this one only while objects die in
    // reverse order of creation. Otherwise a list still in use would be lent again. The list is
    // emptied here so that the next borrower starts with no edges.
    ~SpareDependencies() {
        if (m_list == &m_own)
            return;
        m_list->clear();
        --TheSpares().lent;
    }

    KZxDependencies& operator*() const { return *m_list; }

private:
    struct Spares {
        std::array<KZxDependencies, 8> lists;
        std::size_t lent = 0;
    };
    /// Never destroyed, so that a host's static objects may still ask constraints as the process ends.
    static Spares& TheSpares() {
        static Spares& spares = *new Spares;
        return spares;
    }

    KZxDependencies m_own;
    KZxDependencies* m_list = &m_own;
};

/// What a constraint reads or writes, in a spare list.
class EdgeList {
public:
    enum Side { kInputs, kOutputs };

    EdgeList(const KZxConstraint& constraint, Side side) {
        side == kInputs ? constraint.GetDependencies(&*m_list) : constraint.GetDependents(&*m_list);
    }

    const KZxDependencies& operator*() const { return *m_list; }
    KZxDependencies::const_iterator begin() const { return (*m_list).begin(); }
    KZxDependencies::const_iterator end() const { return (*m_list).end(); }

private:
    SpareDependencies m_list;
};

// The braces build the result directly in the caller's place, which is needed because an EdgeList
// can be neither copied nor moved.
EdgeList InputsOf(const KZxConstraint& constraint) {
    return {constraint, EdgeList::kInputs};
}

EdgeList OutputsOf(const KZxConstraint& constraint) {
    return {constraint, EdgeList::kOutputs};
}

// The flag is set before the event goes out, so observers already find the node suppressed. A node
// outside a fragment has no container to report to and changes silently.
void SuppressIndirectly(KZxNode& node) {
    node.SetIndirectlySuppressed();
    if (const YlmRef<KZxFragment> fragment = node.GetFragment(); fragment.HasTarget()) {
        const KZxNodeEvent event(fragment->GetContainer(), &node, node.GetMeta(), KZxNodeEvent::kChanged);
        YlmNotifier::NotifyOf(event, kYlmAfter);
    }
}

} // namespace

// Without a filter the caller's list is filled directly. With one, the edges go to a borrowed list
// first, and those the filter accepts are appended to what the caller already holds.
void KZxConstraint::GetFilteredDependencies(KZxDependencies* dependencies, KZxEdgeFilter filter) const {
    if (!filter)
        return GetDependencies(dependencies);
    for (const KZxDependency& input : InputsOf(*this)) {
        if (filter(input.GetNode(), this))
            dependencies->push_back(input);
    }
}

std::uint32_t KZxConstraint::GetDependencyFlags(std::uint32_t mask) const {
    // The temporary EdgeList lives until the whole expression ends, so the list stays lent
    // throughout the call.
    return KZxNodeUtil::GetDependencyFlags(*InputsOf(*this), mask);
}

void KZxConstraint::SetDependentFlags(std::uint32_t flags) {
    for (const KZxDependency& output : OutputsOf(*this)) {
        if (KZxNode* node = output.GetNode().GetTarget())
            node->SetFlag(flags);
    }
}

std::uint32_t KZxConstraint::GetInputHealthStatus() const {
    return KZxNodeUtil::GetDependencyHealthFlags(*InputsOf(*this));
}

std::uint32_t KZxConstraint::GetHealthFlags() const {
    return GetInputHealthStatus();
}

// The two bits are tested separately, so both calls are made if both are set. Nothing is cleared:
// a value with neither bit changes nothing.
void KZxConstraint::SetHealthFlags(std::uint32_t health) {
    if (health & kComatose)
        SetComatose();
    if (health & kSick)
        SetSick();
}

void KZxConstraint::PropagateHealthToSelf() {
    if (const std::uint32_t health = GetInputHealthStatus(); health != kHealthy)
        SetHealthFlags(health);
}

// The inputs' status must be exactly kComatose, so any further bit in it, such as kSick, stops
// suppression here. After that, a single input that is both comatose and suppressed is enough.
void KZxConstraint::PropagateSuppressionToSelf() {
    if (IsDirectlySuppressed() || GetInputHealthStatus() != kComatose)
        return;
    const auto isSuppressedAndComatose = [](const KZxDependency& input) {
        const KZxNode* node = input.GetNode().GetTarget();
        return node && node->IsComatose() && !node->IsUnsuppressed();
    };
    if (const EdgeList inputs = InputsOf(*this); std::ranges::any_of(*inputs, isSuppressedAndComatose))
        SuppressIndirectly(*this);
}

void KZxConstraint::PropagateHealthAndSuppressionToDependents() {
    if (!TransferHealthToDependents() || IsHealthy() || IsDead())
        return;
    // Sick takes precedence: if the constraint is sick, its states become sick and no suppression
    // is passed on.
    const bool isSick = IsSick();
    for (const KZxDependency& output : OutputsOf(*this)) {
        if (auto* state = Ylm::Cast<KZxState>(output.GetNode()))
            isSick ? state->SetSick() : state->SetComatose();
    }
    if (isSick || IsUnsuppressed())
        return;
    // A second pass, because it looks for the comatose mark that the first has just set. It covers
    // nodes of all kinds, not just states, including those that were comatose beforehand.
    for (const KZxDependency& output : OutputsOf(*this)) {
        if (KZxNode* node = output.GetNode().GetTarget(); node && node->IsComatose())
            SuppressIndirectly(*node);
    }
}

void KZxConstraint::Accept(KZxNodeVisitorVexadil* visitor) {
    KZxNode::Accept(visitor);
    visitor->Visit(this);
}

void KZxConstraint::Dump_Attributes(YlmDumpAttrs& attributes) {
    KZxNode::Dump_Attributes(attributes);
    attributes.AddAttr(L"Birthday", m_birthday);
    DumpFlags(attributes,
              {{kRedundant, L"Redundant"}, {kSinker, L"Sinker"}, {kSinkerComputedIfEdited, L"SinkerComputedIfEdited"}});
}

// The check keeps the context to one such attribute, however many constraints ask for it.
void KZxDirectedConstraint::AddComputeContextAttribute(KZxComputeContext* context) {
    if (!context->GetAttribute<KZxComputeStateHealthMgmtAttribute>())
        context->AddAttribute(new KZxComputeStateHealthMgmtAttribute);
}

void KZxDirectedConstraint::SetSinkerFlag(bool computeOnlyIfEdited) {
    SetFlag(computeOnlyIfEdited ? kSinker | kSinkerComputedIfEdited : kSinker);
}

// Only a sinker inside a fragment has an input here, namely the first stop node found among the
// top-level nodes. In other cases the list is left as it came.
void KZxDirectedConstraint::GetDependencies(KZxDependencies* dependencies) const {
    if (!IsSinker() || !GetFragment().HasTarget())
        return;
    KZxNodes topLevel;
    KZxBrowserUtil::GetTopLevelBrowserNodes(GetFragment(), topLevel);
    const auto isStopNode = [](const YlmRef<KZxNode>& node) { return Ylm::Cast<KZxStopNode>(node) != nullptr; };
    if (const auto stopNode = std::ranges::find_if(topLevel, isStopNode); stopNode != topLevel.end())
        dependencies->emplace_back(*stopNode);
}

// Each dependent must already be leaving, be a stop node, or be a state that is purgeable in its
// turn. With no dependents at all the answer is true.
bool KZxDirectedConstraint::IsPurgeable(const KZxNodeSet& deleted, KZxNodeSet* purged) const {
    if (!purged)
        return KZxNode::IsPurgeable(deleted, nullptr);
    // A dependent that is gone is neither a state nor a stop node, so it keeps the constraint.
    return std::ranges::all_of(KZxNodeUtil::DependentsOf(*this, nullptr, true), [&](const YlmRef<KZxNode>& dependent) {
        // Tested before the recursion, so a node already in either set is not examined again.
        if (purged->contains(dependent) || deleted.contains(dependent) || Ylm::Cast<KZxStopNode>(dependent))
            return true;
        const auto* state = Ylm::Cast<KZxState>(dependent);
        return state && state->IsPurgeable(deleted, purged);
    });
}

// The base goes first, so the visitor is called from the most general type to the most specific.
void KZxDirectedConstraint::Accept(KZxNodeVisitorVexadil* visitor) {
    KZxConstraint::Accept(visitor);
    visitor->Visit(this);
}

void KZxDirectedConstraint::Dump_Attributes(YlmDumpAttrs& attributes) {
    KZxConstraint::Dump_Attributes(attributes);
    DumpFlags(attributes, {{kComputePending, L"ComputePending"}});
}
