/*
 * Offers helpers that combine the flags of dependencies, clear the behind flag over a collection
 * and fetch the direct neighbours of a node from its fragment. The two neighbour queries share one
 * template and differ just in the fragment method they call.
 */
#include <vexadil/graph/Fragment.h>
#include <vexadil/graph/StopNode.h>

namespace {

template <class Nodes>
void UnsetBehind(const Nodes& nodes) {
    for (const YlmRef<KZxNode>& node : nodes) {
        if (node.HasTarget())
            node->UnsetFlag(KZxNode::kBehind);
    }
}

// Without a fragment the set is empty and the query is not run. Unless keepGone is set, references
// to nodes that no longer exist are taken out.
template <class Query>
KZxNodeSet NeighboursOf(const KZxNode& node, bool keepGone, Query query) {
    KZxNodeSet neighbours;
    if (const YlmRef<KZxFragment> fragment = node.GetFragment(); fragment.HasTarget())
        query(*fragment, &neighbours);
    if (!keepGone)
        neighbours.remove_if([](const YlmRef<KZxNode>& neighbour) { return !neighbour.HasTarget(); });
    return neighbours;
}

} // namespace

std::uint32_t KZxNodeUtil::GetDependencyFlags(const KZxDependencies& dependencies, std::uint32_t mask) {
    std::uint32_t flags = 0;
    for (const KZxDependency& dependency : dependencies) {
        if (const KZxNode* node = dependency.GetNode().GetTarget())
            flags |= node->GetFlags() & mask;
    }
    // Health is a level, not a set of independent bits, so OR would blend two levels into a third:
    // 1 and 2 would give 3. The blended bits are therefore replaced by the worst single level.
    if ((flags & KZxObject::kHealthMask) == 0)
        return flags;
    return (flags & ~KZxObject::kHealthMask) | GetDependencyHealthFlags(dependencies);
}

// A missing node counts as comatose, and an empty list as healthy.
std::uint32_t KZxNodeUtil::GetDependencyHealthFlags(const KZxDependencies& dependencies) {
    std::uint32_t worst = KZxObject::kHealthy;
    for (const KZxDependency& dependency : dependencies) {
        const KZxNode* node = dependency.GetNode().GetTarget();
        worst = std::max(worst, node ? node->GetHealth() : KZxObject::kComatose);
    }
    return worst;
}

void KZxNodeUtil::UnsetBehindFlag(const KZxNodeSet& nodes) {
    UnsetBehind(nodes);
}

void KZxNodeUtil::UnsetBehindFlag(const KZxNodes& nodes) {
    UnsetBehind(nodes);
}

KZxNodeSet KZxNodeUtil::DependenciesOf(const KZxNode& node, KZxEdgeFilter filter, bool keepGone) {
    return NeighboursOf(node, keepGone, [&](KZxFragment& fragment, KZxNodeSet* found) {
        fragment.GetImmediateDependencies(YlmRef<KZxNode>(&node), found, filter, true);
    });
}

KZxNodeSet KZxNodeUtil::DependentsOf(const KZxNode& node, KZxEdgeFilter filter, bool keepGone) {
    return NeighboursOf(node, keepGone, [&](KZxFragment& fragment, KZxNodeSet* found) {
        fragment.GetImmediateDependents(YlmRef<KZxNode>(&node), found, filter, true);
    });
}

bool KZxNodeUtil::AvoidsStopNodes(YlmRef<KZxNode> predecessor, YlmRef<KZxNode> successor) {
    return !Ylm::Cast<KZxStopNode>(predecessor) && !Ylm::Cast<KZxStopNode>(successor);
}

// The code packs two numbers: its last digit is the shift, the rest the first bit to move. Code 52
// with value 0x61 keeps bit 0, moves bits 5 and up by 2, and gives 0x181.
void ChangeBitLayout(std::uint32_t code, std::uint32_t value, std::uint32_t& result) {
    const std::uint32_t position = code / 10;
    // Shifting a 32-bit value by 32 or more is undefined, so from position 32 on nothing moves.
    const std::uint32_t moving = position < 32 ? ~0u << position : 0;
    result = (value & ~moving) | (value & moving) << code % 10;
}
