#pragma once

#include <vexadil/graph/Constraint.h>

#include <set>
#include <vector>

class KZxSolver;
class KZxUndirectedConstraint;

/// No factory is offered by every constraint of a group, or the chosen one produced nothing.
constexpr HqxResTypeBase kKZxNoCommonSolver = 0xE01300CA;

/// Makes solvers of one kind. Factories are the host's, and are compared by address.
class VEXADIL_API KZxSolverFactory {
public:
    virtual YlmRef<KZxSolver> ProduceSolver(YlmRef<KZxFragment> fragment) = 0;

protected:
    ~KZxSolverFactory() = default;
};

class KZxSolverFactories : public std::vector<KZxSolverFactory*> {
public:
    using vector::vector;
};

class KZxUndirectedConstraints : public std::vector<YlmRef<KZxUndirectedConstraint>> {
public:
    using vector::vector;
};

class KZxUndirectedConstraintSet : public std::set<YlmRef<KZxUndirectedConstraint>> {
public:
    using set::set;
};

/// Relates states without saying which it computes. Constraints that share dependents form a group, which the map
/// update hands to one solver.
class VEXADIL_API KZxUndirectedConstraint : public KZxConstraint {
    YLM_DECLARE_CLASS(KZxUndirectedConstraint, KZxConstraint)

    KZxUndirectedConstraint() = default;
    explicit KZxUndirectedConstraint(const YlmRef<KZxFragment>& fragment) : KZxConstraint(fragment) {}
    explicit KZxUndirectedConstraint(const YlmStream* stream) : KZxConstraint(stream) {}

    bool IsUndirectedConstraint() const override { return true; }
    /// Appends the factories that can solve this constraint, the most preferred first.
    virtual void GetSolverFactories(KZxSolverFactories* factories) = 0;
    /// An equation that reads a state of a group joins it when its results lead back into that group.
    virtual bool IsAnEquation() const { return false; }

    /// For the solver to call: the library never does.
    void SetSolver(YlmRef<KZxSolver> solver) { m_solver = std::move(solver); }
    YlmRef<KZxSolver> GetSolver() const { return m_solver; }

    void Save(YlmStream& stream) const;
    void Load(YlmStream& stream);
    void LoadMigrate(YlmStream& stream);
    void FixPtrs(YlmMetaContext& context);
    void FixPtrsMigrate(YlmMetaContext& context);
    HqxResult Clone(KZxUndirectedConstraint* target, YlmCloneCommander* commander) const;

private:
    YlmRef<KZxSolver> m_solver;
};

/// Computes for a whole group of undirected constraints.
class VEXADIL_API KZxSolver : public KZxDirectedConstraint {
    YLM_DECLARE_CLASS(KZxSolver, KZxDirectedConstraint)

    KZxSolver() = default;
    explicit KZxSolver(const YlmRef<KZxFragment>& fragment) : KZxDirectedConstraint(fragment) {}
    explicit KZxSolver(const YlmStream* stream) : KZxDirectedConstraint(stream) {}

    bool IsPurgeable(const KZxNodeSet& /*deleted*/, KZxNodeSet* /*purged*/) const override { return false; }
    void GetDependencies(KZxDependencies* dependencies) const override = 0;
    /// A sick or comatose solver makes its states sick. It passes no suppression on.
    void PropagateHealthAndSuppressionToDependents() override;

    /// Both only mark the solver edited. An override also calls `SetSolver` and counts the use.
    virtual bool AddConstraint(YlmRef<KZxUndirectedConstraint> constraint);
    virtual bool RemoveConstraint(YlmRef<KZxUndirectedConstraint> constraint);
    /// The solver has lost its group. It may delete itself.
    virtual void Disband() = 0;
    virtual KZxSolverFactory* GetFactory() = 0;
    /// True says that the solver has itself added what it will change to the nodes of a minimum compute.
    virtual bool MarkMinimumRealSetAsEdited(KZxNodeSet& /*nodes*/) { return false; }
    virtual bool DataValid() { return true; }

    int NumberOfUses() const { return m_useCount; }

    void Save(YlmStream& stream) const;
    void Load(YlmStream& stream);
    HqxResult Clone(KZxSolver* target, YlmCloneCommander* commander) const;

protected:
    void AddUse();
    /// Deletes the solver when that was its last use.
    void RemoveUse();

private:
    std::int32_t m_useCount = 0;
};

/// Brackets solver negotiation, so that the host's classes can tell that they are inside one. What the scopes have
/// noted is forgotten when the outermost ends.
class VEXADIL_API BlockRecursiveSolverNegotiation {
public:
    BlockRecursiveSolverNegotiation();
    /// No negotiation starts from that constraint.
    explicit BlockRecursiveSolverNegotiation(YlmRef<KZxUndirectedConstraint> linearDimension);
    ~BlockRecursiveSolverNegotiation();
    BlockRecursiveSolverNegotiation(const BlockRecursiveSolverNegotiation&) = delete;
    BlockRecursiveSolverNegotiation& operator=(const BlockRecursiveSolverNegotiation&) = delete;

    static void AddConstraint(YlmRef<KZxUndirectedConstraint> constraint);
    static bool HasConstraint(YlmRef<KZxUndirectedConstraint> constraint);
    static bool IsAddLinearDimension();
    static bool IsLinearDimension(YlmRef<KZxUndirectedConstraint> constraint);
    static bool IsRecursing();

private:
    static std::int32_t m_iRecursionLevel;
};

/// A flag for the host's classes to read: the library negotiates regardless. The scopes do not nest.
class VEXADIL_API KZxSuppressSolverNegotiation {
public:
    KZxSuppressSolverNegotiation() { c_bSuppressSolverNegotiation = true; }
    ~KZxSuppressSolverNegotiation() { c_bSuppressSolverNegotiation = false; }
    KZxSuppressSolverNegotiation(const KZxSuppressSolverNegotiation&) = delete;
    KZxSuppressSolverNegotiation& operator=(const KZxSuppressSolverNegotiation&) = delete;

    static bool SuppressSolverNegotiation() { return c_bSuppressSolverNegotiation; }

private:
    static bool c_bSuppressSolverNegotiation;
};
