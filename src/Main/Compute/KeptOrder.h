#pragma once

#include <vexadil/graph/Fragment.h>

#include <cstdint>
#include <vector>

/// What a root's sort cache was sorted from, so that nodes added since can be placed into it.
///
/// With the first-in-first-out queue the order is the order in which nodes become due: the nodes without predecessors
/// in table order, then, for each node in order, those that its placing made due, in the order in which its successors
/// are read. So a node goes right among those that its last-placed predecessor makes due, and a node that nothing
/// depends on yet can be put there without moving any other. Held only while the cache is such an order.
struct KZxFragment::KeptOrder {
    /// By position in the cache: the position of the node whose placing made it due, or -1 for a node without
    /// predecessors. Never falls along the cache.
    std::vector<std::int32_t> dueAfter;
    const KZxDependencyMap* successors = nullptr;
    const KZxDependencyMap* predecessors = nullptr;
    /// The maps' reshape counts and sizes at the sort: the pairs listed since are all that came.
    std::uint64_t successorReshapes = 0;
    std::uint64_t predecessorReshapes = 0;
    std::size_t successorPairs = 0;
    std::size_t predecessorPairs = 0;
    std::size_t listed = 0; ///< The table's size.
    YlmRef<KZxNode> lastListed;
    /// The nodes that pairs dropped since led into, which must be placed again with all that depend on them.
    KZxNodes bereft;

    /// Whether these are the maps that it was kept from, with pairs listed since and none changed.
    bool IsOfMaps(const KZxDependencyMap* successorMap, const KZxDependencyMap* predecessorMap) const;
};
