#pragma once

#include <vexadil/graph/Fragment.h>

#include <optional>

/// What a fragment's computes keep from one to the next. Neither stored nor cloned.
struct KZxFragment::ComputeMemo {
    /// The node table as a set; null once the table has changed.
    std::shared_ptr<const KZxNodeSet> snapshot;
    /// Of the running computes, the innermost first; each may still have to take the table as it stood at its start.
    TableAtStart* tablesAtStart = nullptr;
    std::uint64_t tableVersion = 0; ///< Counts the changes to the table.
    /// While a full map pass reads the table in place: the copy to go on with, which the table's next change takes
    /// first.
    std::optional<KZxNodes>* tableOfMapPass = nullptr;

    bool tracksStaleNodes = false;
    std::uint32_t nextOrdinal = 1;
    /// While tracking: the nodes that have turned stale since the last minimum compute, and those that were still stale
    /// then. It may hold repeats, and nodes that are stale no longer or lie in another fragment.
    KZxNodes staleNodes;
};
