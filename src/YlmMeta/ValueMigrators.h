#pragma once

#include <vexadil/expr/ExprTree.h>

#include <Ylm/Migration.h>

class KZxSolver;

/// The queues of old reals. The host's own migrator may take the second.
constexpr std::uint32_t kOldInchRealQueue = 0;
constexpr std::uint32_t kDependentRealQueue = 3;
constexpr std::uint32_t kExportedRealQueue = 6;
/// The queue of old numbers whose unit stood for the document's inch.
constexpr std::uint32_t kOldInchNumberQueue = 0;

/// While it is defined, the inch keeps its old length and so stored values need no correction.
constexpr char kOldInchVariable[] = "R1INCH";

/// Brings the values of reals into line with equations whose numbers were corrected for the exact inch.
class KZxRealValueMigrator : public YlmSegmentMigrator {
public:
    KZxRealValueMigrator();
    void Migrate(YlmSegmentMigrationContextYlmRef* context) override;

private:
    void AddMigratedReal(const YlmRef<KZxReal>& real);
    void AddSolver(const YlmRef<KZxSolver>& solver);
    void ReportOnce(const YlmRefBase& object);
    void Clear();

    KZxReals m_reals;
    std::vector<YlmRef<KZxSolver>> m_solvers;
    bool m_hasReported = false;
};

/// Makes the exported parameters of an old document known to the host's export interface.
class KZxExpParamJWMxStateMigrator : public YlmSegmentMigrator {
public:
    KZxExpParamJWMxStateMigrator();
    void Migrate(YlmSegmentMigrationContextYlmRef* context) override;
};

/// Gives corrected numbers the document's present units in place of its default units.
class KZxExprNumericUnitMigrator : public YlmSegmentMigrator {
public:
    KZxExprNumericUnitMigrator();
    void Migrate(YlmSegmentMigrationContextYlmRef* context) override;
};
