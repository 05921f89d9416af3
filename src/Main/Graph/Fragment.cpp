// A fragment's life and its place in the tree.

#include <vexadil/graph/Fragment.h>

#include <Main/Compute/ComputeMemo.h>
#include <Main/Compute/KeptOrder.h>
#include <Main/Startup/ClassDefinition.h>

#include <Ojx/FeatureTag.h>
#include <Ylm/Notifier.h>

KZX_DEFINE_CLASS(KZxFragment, "90874D63-D1F8-11D0-BCCA-080009DC6306", 4, kYlmConcreteClass);

KZxFragment::KZxFragment(YlmRef<KZxComplexTemplate> container) : m_container(std::move(container)) {}

KZxFragment::KZxFragment(const YlmStream* stream) : KZxObject(stream) {}

// The flag goes up first, so that code reached from the notifications below can tell the fragment
// is going. The parent is told last, and only if there is one.
KZxFragment::~KZxFragment() {
    SetFlag(kDestructing);
    // By position, since observers and destructors may change the table.
    for (std::size_t position = 0; position < m_nodes.size(); ++position) {
        // A copy, since a reference into the table could dangle once an observer changes it.
        const YlmRef<KZxNode> node = m_nodes[position];
        if (!node.HasTarget())
            continue;
        // Observers are told while the node still exists.
        Ylm::NotifyOfDelete(node);
        Ylm::Delete(node);
    }
    if (!IsRoot())
        m_parent->RemoveSubfragment(this);
}

// Follows the parent links, so these must never form a ring, which AddSubfragment guards against.
KZxFragment& KZxFragment::Root() const {
    auto* root = const_cast<KZxFragment*>(this);
    while (!root->IsRoot())
        root = root->m_parent.GetTarget();
    return *root;
}

// Marking the root as well lets a check there notice a change at any depth. Fragments in between
// are not marked.
void KZxFragment::FlagChange(std::uint32_t flags) {
    Root().SetFlag(flags);
    SetFlag(flags);
}

std::vector<YlmRef<KZxFragment>> KZxFragment::Descendants() const {
    // A fragment that has moved is still listed by its former parent, so it can be met twice.
    HqxSequentialSet<YlmRef<KZxFragment>> met;
    // Pushed in reverse, so the first sub-fragment is on top. For A, holding A1, and then B, the
    // visits go A, A1, B.
    std::vector<YlmRef<KZxFragment>> waiting(m_subfragments.rbegin(), m_subfragments.rend());
    while (!waiting.empty()) {
        const YlmRef<KZxFragment> next = std::move(waiting.back());
        waiting.pop_back();
        // A fragment met before is not expanded again, which also ends the walk if the lists form
        // a ring.
        if (next.HasTarget() && met.insert(next).second)
            waiting.insert(waiting.end(), next->m_subfragments.rbegin(), next->m_subfragments.rend());
    }
    return met.Set();
}

HqxResult KZxFragment::AddSubfragment(YlmRef<KZxFragment> subfragment) {
    if (!subfragment.HasTarget() || std::ranges::count(m_subfragments, subfragment) != 0)
        return {};
    // Starts at this fragment, so it refuses both the fragment itself and its ancestors.
    for (const KZxFragment* above = this; above; above = above->m_parent.GetTarget()) {
        if (above == subfragment.GetTarget())
            return {};
    }
    // Parent links and sub-fragment lists can disagree after a move, so the lists are searched
    // downwards too.
    if (std::ranges::count(subfragment->Descendants(), YlmRef<KZxFragment>(this)) != 0)
        return {};
    // Must come before the push, which moves the reference away.
    subfragment->m_parent = this;
    m_subfragments.push_back(std::move(subfragment));
    // No incremental queue shows the nodes that come, or go, with a sub-fragment.
    Root().m_needsFullMapPass = true;
    return {};
}

HqxResult KZxFragment::RemoveSubfragment(YlmRef<KZxFragment> subfragment) {
    if (const auto found = std::ranges::find(m_subfragments, subfragment); found != m_subfragments.end()) {
        m_subfragments.erase(found);
        Root().m_needsFullMapPass = true;
    }
    return {};
}

// The walk starts at the root, whichever fragment is asked. A tag of three elements takes three
// steps with includeLast and two without; the test for an empty tag keeps 0 - 1 from wrapping.
YlmRef<KZxFragment> KZxFragment::GetLeafFragment(const OjxFeatureTag& tag, bool includeLast, bool option) const {
    YlmRef<KZxFragment> current = &Root();
    const std::size_t steps = includeLast || tag.empty() ? tag.size() : tag.size() - 1;
    for (const OjxFeatureIdentifier& element : std::span(tag).first(steps)) {
        const YlmRef<KZxNode> node = current->GetNode(element.NodeId(), true);
        if (!node.HasTarget())
            return {};
        YlmRef<KZxFragment> nested;
        bool flag = false;
        // A node that nests nothing leaves the walk where it is, whereas one that claims a nested
        // fragment but yields none ends it empty-handed.
        if (!node->HasNestedFragmentForNaming(nested, flag, option))
            continue;
        if (!nested.HasTarget())
            return {};
        current = nested;
    }
    return current;
}

YlmRef<KZxNode> KZxFragment::GetNode(const OjxFeatureTag& tag) const {
    if (tag.empty())
        return {};
    const YlmRef<KZxFragment> leaf = GetLeafFragment(tag, false, true);
    return leaf.HasTarget() ? leaf->GetNode(tag.back().NodeId(), true) : nullptr;
}

void KZxFragment::GetNodesRecursive(KZxNodes& nodes) const {
    if (IsRoot())
        nodes = m_nodes;
    for (const YlmRef<KZxFragment>& below : Descendants())
        nodes.insert(nodes.end(), below->m_nodes.begin(), below->m_nodes.end());
}

// Works on a copy of the table, so a predicate that adds or removes nodes does not disturb the
// loop. Matches are appended to what the caller's list already holds.
void KZxFragment::SearchForNodes(KZxNodePredicate predicate, KZxNodes* found, bool recursive) const {
    KZxNodes candidates;
    if (recursive)
        GetNodesRecursive(candidates);
    else
        candidates = m_nodes;
    for (const YlmRef<KZxNode>& node : candidates) {
        if (node.HasTarget() && predicate(node))
            found->push_back(node);
    }
}

void KZxFragment::ClearComplexTemplateStateValues() {
    // By position, and over a copy of the sub-fragments below, because clearing a value may change
    // either list.
    for (std::size_t position = 0; position < m_nodes.size(); ++position) {
        if (KZxNode* node = m_nodes[position].GetTarget())
            node->ClearComplexTemplateStateValue();
    }
    for (const YlmRef<KZxFragment>& subfragment : std::vector(m_subfragments)) {
        if (subfragment.HasTarget())
            subfragment->ClearComplexTemplateStateValues();
    }
}
