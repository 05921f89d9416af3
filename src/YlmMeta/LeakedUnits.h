#pragma once

#include <Ylm/Migration.h>

#include <set>

class KZxUnitSimple;

/// The old simple units of a segment, and those of them that an old compound unit or unit system holds.
class KZxDeleteLeakedUnitsContext : public YlmSegmentMigrationContextYlmRef {
public:
    using YlmSegmentMigrationContextYlmRef::YlmSegmentMigrationContextYlmRef;

    /// That of the object's segment. Null unless it is being loaded.
    static KZxDeleteLeakedUnitsContext* Of(const YlmVMeta* object);

    void AddUnit(const YlmRef<KZxUnitSimple>& unit);
    const std::set<YlmRefBase>& UnitsToKeep() const { return m_unitsToKeep; }

private:
    std::set<YlmRefBase> m_unitsToKeep;
};

/// Old releases left simple units behind that nothing holds. This deletes them.
class KZxDeleteLeakedUnitsMigrator : public YlmSegmentMigrator {
public:
    static constexpr const wchar_t* kKey = L"KZxDeleteLeakedUnitsMigrator";

    KZxDeleteLeakedUnitsMigrator() : YlmSegmentMigrator(kKey) {}

    void Migrate(YlmSegmentMigrationContextYlmRef* context) override;
    std::unique_ptr<YlmSegmentMigrationContextYlmRef> AllocateContext(YlmSegment* segment) override;
};
