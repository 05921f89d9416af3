/*
 * Two tests of the minimum compute, which brings a graph up to date without running every step.
 * The first goes through 600 random rounds. In each it makes one of nine changes, compares the
 * state that the root reports with one worked out node by node, computes, and checks every step's
 * sum. The pools of reals feed the random choices, so they have to follow whatever a round adds or
 * reloads. The second test edits reals from within an event, to show which edits the running
 * compute still takes.
 */
#include "EngineTest.h"

#include <vexadil/object/Events.h>

#include <random>

namespace {

/// Random work on a graph in which every step makes its output one more than the sum of its inputs. A debug build
/// also checks, at each minimum compute, the fragment's stale list against a pass over its table.
class MinimumCompute : public EngineTest {
protected:
    /// One that no step writes.
    YlmRef<KZxReal> AnyFreeReal() { return free[Pick(free.size())]; }
    // Gives 0 to `count` - 1, so `count` must not be zero: a pool has to hold a real before
    // anything is picked from it.
    std::size_t Pick(std::size_t count) { return static_cast<std::size_t>(dice() % count); }

    /// Fed by one or two reals of `fragment`, or of the root.
    void Grow(const YlmRef<KZxFragment>& fragment = {}) {
        const YlmRef<KZxFragment> home = fragment.IsNull() ? root : fragment;
        auto& pool = home == root ? reals : subReals;
        KZxNodes inputs{pool[Pick(pool.size())]};
        if (dice() % 2 == 0)
            inputs.push_back(pool[Pick(pool.size())]);
        // Made after the inputs are picked, the output cannot be among them, so growing never
        // closes a cycle.
        const auto output = Make<KZxReal>(home, 0.0, false);
        Rule(Make<TestConstraint>(home, inputs, KZxNodes{output}));
        pool.push_back(output);
    }

    void Rule(const YlmRef<TestConstraint>& step) {
        // The step stores this function, so it captures the bare target and not a reference by
        // which the step would hold itself. An input listed twice counts twice: a 3 read that way
        // gives 1 + 3 + 3 = 7.
        step->onCompute = [step = step.GetTarget()](KZxComputeContext*) {
            double sum = 1;
            for (const YlmRef<KZxNode>& input : step->inputs)
                sum += Ylm::Cast<KZxReal>(input)->GetValue();
            Ylm::Cast<KZxReal>(step->outputs.front())->SetValue(sum);
            return HqxResult();
        };
    }

    /// A load keeps no rule.
    void Collect() {
        reals.clear();
        free.clear();
        // Filled in a pass of its own: Grow makes an output before its step, so a single pass
        // would meet the real first and take it for free.
        KZxNodeSet written;
        for (const YlmRef<KZxNode>& node : root->GetNodes()) {
            if (auto* step = Ylm::Cast<TestConstraint>(node)) {
                Rule(step);
                written.insert(step->outputs.front());
            }
        }
        for (const YlmRef<KZxNode>& node : root->GetNodes()) {
            if (auto* real = Ylm::Cast<KZxReal>(node)) {
                reals.push_back(real);
                if (!written.contains(node))
                    free.push_back(real);
            }
        }
    }

    /// Whether each step's output follows from its inputs.
    static bool IsComputed(const YlmRef<KZxFragment>& fragment) {
        for (const YlmRef<KZxNode>& node : fragment->GetNodes()) {
            const auto* step = Ylm::Cast<TestConstraint>(node);
            if (!step)
                continue;
            double sum = 1;
            for (const YlmRef<KZxNode>& input : step->inputs)
                sum += Ylm::Cast<KZxReal>(input)->GetValue();
            if (Ylm::Cast<KZxReal>(step->outputs.front())->GetValue() != sum)
                return false;
        }
        return true;
    }

    static KZxFragment::State StateByPass(const YlmRef<KZxFragment>& fragment) {
        KZxFragment::State state = KZxFragment::kStateUpToDate;
        for (const YlmRef<KZxNode>& node : fragment->GetNodes()) {
            if (node.HasTarget() && node->IsEdited())
                return KZxFragment::kStateEdited;
            // Only noted, as a later node may still be edited, and Edited outranks Behind.
            if (node.HasTarget() && node->IsBehind())
                state = KZxFragment::kStateBehind;
        }
        return state;
    }

    std::minstd_rand dice{17};
    std::vector<YlmRef<KZxReal>> reals{Real("first")};
    std::vector<YlmRef<KZxReal>> free{reals};
    std::vector<YlmRef<KZxReal>> subReals;
};

TEST_F(MinimumCompute, FindsEveryStaleNodeThroughAnyChangeToTheTable) {
    const YlmRef<KZxFragment> sub = Subfragment(root);
    subReals.push_back(Make<KZxReal>(sub, 0.0, false));
    for (int i = 0; i < 30; ++i)
        Grow();
    All();

    enum Change { kEdit, kGrow, kDeleteStep, kCloneReal, kListTwice, kCut, kAll, kReload, kSubfragment, kChanges };
    for (int round = 0; round < 600; ++round) {
        // Draws 0 to 8, so kChanges only counts the others; a trace that says change 4 means
        // kListTwice.
        const auto change = static_cast<Change>(dice() % kChanges);
        SCOPED_TRACE(testing::Message() << "round " << round << ", change " << change);
        switch (change) {
        case kEdit:
            for (std::size_t edits = 1 + Pick(3); edits > 0; --edits)
                AnyFreeReal()->EditValue(static_cast<double>(dice() % 100), true);
            break;
        case kGrow:
            if (dice() % 4 == 0)
                free.push_back(reals.emplace_back(Make<KZxReal>(root, 0.0, false)));
            Grow();
            break;
        case kDeleteStep:
            for (const YlmRef<KZxNode>& node : root->GetNodes()) {
                if (Ylm::Cast<TestConstraint>(node) && dice() % 8 == 0) {
                    Ylm::Delete(node);
                    // The loop must end here, since it walks the very table from which a node was
                    // just deleted.
                    break;
                }
            }
            break;
        case kCloneReal: {
            // The clone comes with its source's flags, so joining the table raises no Behind.
            const YlmRef<KZxReal> source = free.emplace_back(reals.emplace_back(Make<KZxReal>(root, 0.0, false)));
            source->EditValue(1, true);
            free.push_back(reals.emplace_back(CloneOf(source, {root})));
            break;
        }
        case kListTwice:
            if (const YlmRef<KZxReal> real = free.back(); real->GetFragment() == root) {
                // Reset leaves the old entry in the table and Add writes a second, so the compute
                // meets the edited real twice before the duplicate goes.
                real->Reset();
                root->Add(real);
                real->EditValue(2, true);
                Minimum();
                root->RemoveDuplicateNodeEntries();
            }
            break;
        case kCut:
            AnyFreeReal()->EditValue(3, true);
            Minimum(root->GetNodes()[Pick(root->GetNodes().size())]);
            // What lies beyond the cut is only pending, and waits for the next edit.
            reals.front()->EditValue(reals.front()->GetValue() + 1, true);
            break;
        case kAll:
            All();
            break;
        case kReload:
            ReloadGraph();
            Collect();
            // Collect fills only the root's pools, so a new sub-fragment with one real keeps Grow
            // from picking out of an empty or outdated one.
            subReals = {Make<KZxReal>(Subfragment(root), 0.0, false)};
            break;
        case kSubfragment:
            Grow(subReals.front()->GetFragment());
            subReals.front()->EditValue(4, true);
            EXPECT_TRUE(subReals.front()->GetFragment()->ComputeMinimum(&context, nullptr).IsOk());
            break;
        case kChanges:
            break;
        }
        // Asked before the compute, while the round's change may still have left nodes stale.
        EXPECT_EQ(root->GetFragmentState(false), StateByPass(root));
        Minimum();
        EXPECT_TRUE(IsComputed(root));
        EXPECT_EQ(root->GetFragmentState(false), KZxFragment::kStateUpToDate);
        TakeLog();
    }
}

TEST_F(MinimumCompute, PostponesEditsBeyondTheCutByTheirPlaceInTheTable) {
    const auto p = Real("p"), x = Real("x"), y = Real("y"), z = Real("z");
    Step("X", {x}, {});
    Step("Y", {y}, {});
    Step("Z", {z}, {});
    All();
    p->EditValue(1, true);
    x->EditValue(2, true);
    z->EditValue(3, true);
    // Hearing x committed, edits one node before it and one after, and adds one.
    YlmRef<KZxReal> w;
    // Declared after `x` and `w`, which its handler refers to, so it is destroyed before them.
    EventLog log(KZxEntityEvent::GetSubject());
    log.onEvent = [&](const YlmEvent& event) {
        // Once `w` exists the handler does nothing, so its edits are made a single time.
        if (event.IsBefore() || static_cast<const KZxEntityEvent&>(event).GetNode() != x.GetTarget() || w.IsNotNull())
            return;
        p->EditValue(4, true);
        y->EditValue(5, true);
        w = Real("w");
        w->EditValue(6, true);
    };

    EXPECT_EQ(Minimum(p), "");
    // p stands before x in the table, so its turn had passed when the handler edited it, and it
    // stays edited. y, z and w stand after x and are committed in this same run, even w, which
    // joined during it.
    EXPECT_TRUE(p->IsEdited());
    for (const auto& [real, value] : {std::pair(x, 2), std::pair(y, 5), std::pair(z, 3), std::pair(w, 6)}) {
        EXPECT_FALSE(real->IsEdited()) << NamesOf(KZxNodes{real});
        EXPECT_EQ(real->GetValue(), value) << NamesOf(KZxNodes{real});
    }
}

} // namespace
