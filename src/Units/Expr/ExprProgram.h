#pragma once

#include <vexadil/expr/ExprTree.h>

#include <atomic>
#include <cstdint>
#include <vector>

/// A subtree's evaluation as a flat list of steps, in the order in which the nodes evaluate, each taking its operands'
/// values from a stack. Numbers are folded in; parameters are read, and the host is called, at each run, so a run
/// gives every value, failure and call that evaluating the nodes one by one gives. It reads no unit of a node.
///
/// It points into the subtree, so it is current only while no node that it reads has changed or gone: see
/// `KZxExprTree::NoteEdit`. A lookup or a host's function may change the tree while a run calls it; the run then goes
/// on from the node it reached, node by node, as an evaluation of the nodes would, and reads no step after it.
class KZxExprProgram {
public:
    /// Compiles the subtree under `root`.
    explicit KZxExprProgram(KZxExprTree& root);
    KZxExprProgram(const KZxExprProgram&) = delete;
    KZxExprProgram& operator=(const KZxExprProgram&) = delete;
    ~KZxExprProgram();

    /// The current program of an operator's subtree, which it keeps in `program`, made on its second evaluation; null
    /// where the subtree is better evaluated node by node. A built-in call asks only for other than the evaluation in
    /// units.
    static const KZxExprProgram* Of(KZxExprTree& root, bool& wasEvaluated, KZxExprProgramOwner& program) {
        if (!program || !program->IsCurrent())
            return Renew(root, wasEvaluated, program);
        return program->m_cells == 0 ? nullptr : program.get();
    }

    /// The program that `Of` would give, where it gives one without any work; null otherwise.
    static const KZxExprProgram* IfReady(const KZxExprProgramOwner& program) {
        return program && program->IsCurrent() && program->m_cells != 0 ? program.get() : nullptr;
    }

    bool Run(double& result, KZxCoreEvaluateCtx* context) const;

    /// Makes every program stale.
    static void NoteEdit() { s_edits.fetch_add(1, std::memory_order_relaxed); }

private:
    enum class Code : std::uint8_t;
    enum class Source : std::uint8_t;
    struct Step;
    struct Link;
    class Builder;
    class Machine;

    static const KZxExprProgram* Renew(KZxExprTree& root, bool& wasEvaluated, KZxExprProgramOwner& program);
    bool IsCurrent() const { return m_edition == s_edits.load(std::memory_order_relaxed); }
    /// Runs the steps with `cells` for their stack, which holds `m_cells` values.
    bool RunOn(double* cells, double& result, KZxCoreEvaluateCtx* context) const;

    /// Edits of nodes that some program reads, so far.
    static constinit inline std::atomic<std::uint64_t> s_edits = 0;

    std::vector<Step> m_steps; ///< None for a tree that is better evaluated node by node.
    std::vector<Link> m_links; ///< One a step, read only once a call has changed the tree.
    std::uint64_t m_edition = s_edits.load(std::memory_order_relaxed);
    std::uint32_t m_cells = 0; ///< The most values on the stack at once; 0 without steps.
    /// A program that runs is not replaced: a parameter's lookup may evaluate the same tree again.
    mutable std::uint32_t m_runs = 0;
};
