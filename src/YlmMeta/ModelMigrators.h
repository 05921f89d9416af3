#pragma once

#include <Ylm/Migration.h>

/// Takes stale names out of old fragments.
class KZxDeleteBadEntriesFragmentMigrator : public YlmSegmentMigrator {
public:
    KZxDeleteBadEntriesFragmentMigrator();
    void Migrate(YlmSegmentMigrationContextYlmRef* context) override;
};

class KZxRemoveDuplicateNodeEntriesFragmentMigrator : public YlmSegmentMigrator {
public:
    KZxRemoveDuplicateNodeEntriesFragmentMigrator();
    void Migrate(YlmSegmentMigrationContextYlmRef* context) override;
};

/// Hands the exportable nodes of an old document to the host.
class KZxExportStatusMigrator : public YlmSegmentMigrator {
public:
    KZxExportStatusMigrator();
    void Migrate(YlmSegmentMigrationContextYlmRef* context) override;
};

/// Deletes the old transforms that nothing reads or writes.
class KZxRemoveLeakedTransforms : public YlmSegmentMigrator {
public:
    KZxRemoveLeakedTransforms();
    void Migrate(YlmSegmentMigrationContextYlmRef* context) override;
};
