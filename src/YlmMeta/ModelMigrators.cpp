/*
 * Repairs old documents in four independent steps. Each constructor names the queue of objects
 * that its migrator takes, and `Migrate` then handles that queue. The two fragment repairs take
 * the same one.
 */
#include <YlmMeta/ModelMigrators.h>

#include <vexadil/graph/Fragment.h>
#include <vexadil/graph/Transform.h>

#include <Qix/Export.h>

namespace {

// A null context gives no calls, and objects of another class are passed over. The action may be a
// member function or a callable that takes the object.
template <class T, class Action>
void ForEachQueued(const YlmSegmentMigrationContextYlmRef* context, Action action) {
    for (std::uint32_t position = 0; context && position < context->Objects(); ++position) {
        if (T* object = Ylm::Cast<T>(context->Object(position)))
            std::invoke(action, *object);
    }
}

/// A query that fails proves nothing.
bool IsLeaked(const YlmRef<KZxNode>& transform) {
    // A transform without a fragment is not counted as leaked, as there is nothing to ask. One set
    // serves both queries, since the second runs only if the first left it empty.
    const YlmRef<KZxFragment> fragment = transform->GetFragment();
    KZxNodeSet neighbours;
    return fragment.HasTarget() &&
           !fragment->GetImmediateDependencies(transform, &neighbours, nullptr, true).IsError() && neighbours.empty() &&
           !fragment->GetImmediateDependents(transform, &neighbours, nullptr, true).IsError() && neighbours.empty();
}

} // namespace

KZxDeleteBadEntriesFragmentMigrator::KZxDeleteBadEntriesFragmentMigrator()
    : YlmSegmentMigrator(L"KZxDeleteBadEntriesFragmentMigrator") {
    TakeQueue<KZxFragment>(KZxFragment::kRepairQueue);
}

void KZxDeleteBadEntriesFragmentMigrator::Migrate(YlmSegmentMigrationContextYlmRef* context) {
    ForEachQueued<KZxFragment>(context, &KZxFragment::RemoveBogusMapEntries);
}

KZxRemoveDuplicateNodeEntriesFragmentMigrator::KZxRemoveDuplicateNodeEntriesFragmentMigrator()
    : YlmSegmentMigrator(L"KZxRemoveDuplicateNodeEntriesFragmentMigrator") {
    TakeQueue<KZxFragment>(KZxFragment::kRepairQueue);
}

void KZxRemoveDuplicateNodeEntriesFragmentMigrator::Migrate(YlmSegmentMigrationContextYlmRef* context) {
    ForEachQueued<KZxFragment>(context, &KZxFragment::RemoveDuplicateNodeEntries);
}

KZxExportStatusMigrator::KZxExportStatusMigrator() : YlmSegmentMigrator(L"KZxExportStatusMigrator") {
    TakeQueue<KZxNode>(KZxNode::kExportStatusQueue);
}

void KZxExportStatusMigrator::Migrate(YlmSegmentMigrationContextYlmRef* context) {
    // Without a host that offers the interface the nodes stay as they are.
    if (auto* host = Ylm::FindInterface<QixExport>(Ylm::StaticInterfaceSet()); host && context)
        host->MigrateExportStatus(context->Queue());
}

KZxRemoveLeakedTransforms::KZxRemoveLeakedTransforms() : YlmSegmentMigrator(L"KZxRemoveLeakedTransforms") {
    TakeQueue<KZxTransform>(KZxTransform::kLeakCheckQueue);
}

void KZxRemoveLeakedTransforms::Migrate(YlmSegmentMigrationContextYlmRef* context) {
    // Deleting at once would have the maps rebuilt for every transform.
    KZxNodeSet leaked;
    ForEachQueued<KZxTransform>(context, [&leaked](const KZxTransform& transform) {
        if (IsLeaked(&transform))
            leaked.insert(&transform);
    });
    // All verdicts are in by now, so deleting one transform cannot make another count as leaked in
    // the same run.
    for (const YlmRef<KZxNode>& transform : leaked)
        Ylm::Delete(transform);
}
