#include "EngineTest.h"

#include <vexadil/graph/IncrementalMapUpdate.h>
#include <vexadil/graph/StopNode.h>

#include <bit>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <random>
#include <sstream>

// Random edits, each followed by a minimum compute, against what a host would get from scratch: the order that the
// fragment keeps against a full sort over the same maps, and the values and flags against a fresh copy of the document
// computed in full. VEXADIL_KEPT_ORDER_SEEDS sets how many models are drawn, VEXADIL_KEPT_ORDER_FIRST_SEED the first.

namespace {

using Incremental = KZxFragmentIncrementalMapUpdate;

const Origin kCycleFound(kKZxEndlessCompute, 3559);

std::uint32_t FromEnvironment(const char* name, std::uint32_t fallback) {
    const char* text = std::getenv(name);
    return text && *text ? static_cast<std::uint32_t>(std::strtoul(text, nullptr, 10)) : fallback;
}

/// A constraint sets its first output, when that is a real, from its inputs, and falls sick on some values. One whose
/// first output is null only declares the rest, so that no real has two writers whose order would decide its value.
void FollowRules(const YlmRef<KZxFragment>& fragment) {
    const auto rule = [](TestConstraint& step) {
        KZxReal* output = step.outputs.empty() ? nullptr : Ylm::Cast<KZxReal>(step.outputs.front());
        if (!output)
            return HqxResult();
        double value = 1;
        double weight = 1;
        for (const YlmRef<KZxNode>& input : step.inputs) {
            if (const auto* real = Ylm::Cast<KZxReal>(input))
                value += weight * real->GetValue();
            weight += 0.5;
        }
        output->SetValue(std::fmod(value, 1e6));
        if (static_cast<std::int64_t>(value) % 29 != 0)
            return HqxResult();
        step.SetSick();
        return Failure();
    };
    for (const YlmRef<KZxNode>& node : fragment->GetNodes()) {
        if (auto* step = Ylm::Cast<TestConstraint>(node))
            step->onCompute = [step, rule](KZxComputeContext*) { return rule(*step); };
    }
    for (const YlmRef<KZxFragment>& subfragment : fragment->GetSubfragments())
        FollowRules(subfragment);
}

/// What a host sees of a node: its value, bit for bit, and its health and compute flags. Not whether a constraint is
/// pending: only the minimum compute marks that, and a held-back constraint keeps it.
struct Seen {
    std::uint64_t value = 0;
    std::uint32_t flags = 0;
    bool operator==(const Seen&) const = default;
};
using Picture = std::map<std::uint32_t, Seen>;

Picture PictureOf(const KZxFragment& fragment) {
    constexpr std::uint32_t kShown =
        KZxObject::kHealthMask | KZxNode::kEdited | KZxNode::kBehind | KZxNode::kSuppressionMask;
    Picture picture;
    const auto take = [&](const KZxFragment& each) {
        for (const YlmRef<KZxNode>& node : each.GetNodes()) {
            if (!node.HasTarget())
                continue;
            const auto* real = Ylm::Cast<KZxReal>(node);
            picture[node->GetNodeId()] = {real ? std::bit_cast<std::uint64_t>(real->GetValue()) : 0,
                                          node->GetFlags() & kShown};
        }
    };
    take(fragment);
    for (const YlmRef<KZxFragment>& subfragment : fragment.GetSubfragments())
        take(*subfragment);
    return picture;
}

/// Empty when they agree, else the first nodes that differ.
std::string Differences(const Picture& kept, const Picture& fresh) {
    std::ostringstream text;
    int shown = 0;
    for (auto [id, seen] : kept) {
        const auto other = fresh.find(id);
        if (other != fresh.end() && other->second == seen)
            continue;
        text << "node " << id << ": value " << std::bit_cast<double>(seen.value) << " flags " << std::hex << seen.flags
             << std::dec;
        if (other == fresh.end())
            text << ", not in the copy; ";
        else
            text << ", in the copy " << std::bit_cast<double>(other->second.value) << " flags " << std::hex
                 << other->second.flags << std::dec << "; ";
        if (++shown == 5)
            break;
    }
    if (kept.size() != fresh.size())
        text << kept.size() << " nodes against " << fresh.size();
    return text.str();
}

/// The outcome of a compute or a sort as a host sees it: the code and line of an exception, or of a failed result.
struct Outcome {
    bool threw = false;
    Origin origin;
    std::vector<std::uint32_t> order;
    bool operator==(const Outcome&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Outcome& outcome) {
    out << (outcome.threw ? "threw " : "returned ") << std::hex << outcome.origin.first << std::dec << " line "
        << outcome.origin.second << ", order";
    for (const std::uint32_t id : outcome.order)
        out << ' ' << id;
    return out;
}

Outcome OutcomeOf(const std::function<HqxResult()>& action) {
    Outcome outcome;
    const auto exception = ExceptionOf([&] {
        if (const HqxResult result = action(); !result.IsOk())
            outcome.origin = OriginOf(result);
    });
    if (exception) {
        outcome.threw = true;
        outcome.origin = OriginOf(exception);
    }
    return outcome;
}

Outcome SortedIn(const YlmRef<KZxFragment>& fragment) {
    std::vector<std::uint32_t> order;
    Outcome outcome = OutcomeOf([&] {
        KZxNodeSet sorted;
        const HqxResult result = fragment->GetAllNodesSorted(&sorted);
        order = IdsOf(sorted);
        return result;
    });
    if (!outcome.threw)
        outcome.order = std::move(order);
    return outcome;
}

class KeptOrder : public EngineTest {
protected:
    enum Edit {
        kGrow,           ///< A real or state, then a constraint that reads earlier nodes and writes it.
        kGrowWriterLast, ///< The same, with the new node joining the table after its writer.
        kFree,           ///< A node with no writer.
        kWriteExisting,  ///< A constraint that declares an existing node as an output.
        kChange,         ///< A constraint reads other nodes now, and may have lost some.
        kAppend,         ///< A constraint reads or writes one node more.
        kDelete,
        kEditValue,
        kReAdd, ///< A node leaves the table and joins it again at its end, keeping its id.
        kListTwice,
        kSubfragment,
        kStopNode,
        kTieBreaker, ///< A host's ready set, for the one compute.
        kCycle,
        kEdits
    };
    static constexpr std::uint32_t kWeights[kEdits] = {30, 8, 7, 4, 6, 5, 5, 15, 3, 3, 3, 1, 3, 1};
    static constexpr const char* kNames[kEdits] = {
        "grow",   "grow-writer-last", "free", "write-existing", "change", "append", "delete", "edit",
        "re-add", "list-twice",       "sub",  "stop",           "tie",    "cycle"};

    std::size_t Pick(std::size_t count) { return static_cast<std::size_t>(m_dice() % count); }
    bool OneIn(std::uint32_t count) { return m_dice() % count == 0; }
    Edit Draw() {
        std::uint32_t total = 0;
        for (const std::uint32_t weight : kWeights)
            total += weight;
        std::uint32_t roll = m_dice() % total;
        int edit = 0;
        while (roll >= kWeights[edit])
            roll -= kWeights[edit++];
        return static_cast<Edit>(edit);
    }

    template <class T, class... Arguments>
    YlmRef<T> New(Arguments&&... arguments) {
        // Objects made in between, as a parsed equation makes them, leave the nodes' serials too far apart for an
        // array to span.
        for (std::size_t i = 0, between = m_scatters ? Pick(120) : 0; i < between; ++i)
            Ylm::Delete(Ylm::New<KZxReal>(m_segment, YlmRef<KZxFragment>(), 0.0, false));
        return Ylm::New<T>(m_segment, std::forward<Arguments>(arguments)...);
    }
    YlmRef<KZxNode> NewValue(const YlmRef<KZxFragment>& fragment) {
        if (OneIn(5))
            return New<TestState>(fragment, 0.0);
        return New<KZxReal>(fragment, static_cast<double>(Pick(10)), false);
    }

    /// Live reals and states of the root, oldest first.
    KZxNodes Values() const {
        KZxNodes values;
        for (const YlmRef<KZxNode>& node : m_root->GetNodes()) {
            if (node.HasTarget() && !node->IsConstraint())
                values.push_back(node);
        }
        return values;
    }
    std::vector<YlmRef<TestConstraint>> Steps() const {
        std::vector<YlmRef<TestConstraint>> steps;
        for (const YlmRef<KZxNode>& node : m_root->GetNodes()) {
            if (auto* step = Ylm::Cast<TestConstraint>(node))
                steps.emplace_back(step);
        }
        return steps;
    }
    /// The minimum compute heals every node that it takes up, whatever wrote it, where a full one lets the writer
    /// decide again: so no node has two writers, and one with a writer is neither edited nor made stale alone.
    KZxNodes Unwritten() const {
        KZxNodeSet written;
        for (const YlmRef<KZxFragment>& fragment : {m_root, m_sub})
            for (const YlmRef<KZxNode>& node : fragment->GetNodes()) {
                if (const auto* step = Ylm::Cast<TestConstraint>(node))
                    for (const YlmRef<KZxNode>& output : step->outputs)
                        written.insert(output);
            }
        KZxNodes unwritten;
        for (const YlmRef<KZxNode>& node : Values()) {
            if (!written.contains(node))
                unwritten.push_back(node);
        }
        return unwritten;
    }
    std::vector<YlmRef<KZxReal>> FreeReals() const {
        std::vector<YlmRef<KZxReal>> free;
        for (const YlmRef<KZxNode>& node : Unwritten()) {
            if (auto* real = Ylm::Cast<KZxReal>(node))
                free.emplace_back(real);
        }
        return free;
    }
    void MarkWritersBehind(const YlmRef<KZxNode>& node) {
        for (const YlmRef<TestConstraint>& step : Steps()) {
            if (std::ranges::count(step->outputs, node) != 0)
                step->MarkBehind();
        }
    }

    /// One to three of the first `count` values, now and then one of the sub-fragment's. Not one that a root
    /// constraint sets: the minimum compute leaves it to the host to take a change on through another fragment.
    KZxNodes Inputs(const KZxNodes& values, std::size_t count) {
        KZxNodes inputs;
        for (std::size_t n = 1 + Pick(3); n > 0 && count > 0; --n)
            inputs.push_back(values[Pick(count)]);
        if (OneIn(12) && !m_sub->GetNodes().empty()) {
            const YlmRef<KZxNode> other = m_sub->GetNodes()[Pick(m_sub->GetNodes().size())];
            const auto setsIt = [&](const YlmRef<TestConstraint>& step) {
                return !step->outputs.empty() && step->outputs.front() == other;
            };
            if (other.HasTarget() && std::ranges::none_of(Steps(), setsIt))
                inputs.push_back(other);
        }
        return inputs;
    }

    /// Shown in the browser now and then; a stop node that gains a dependent by it is told so.
    YlmRef<TestConstraint> Writer(KZxNodes inputs, KZxNodes outputs) {
        const auto step = New<TestConstraint>(m_root, std::move(inputs), std::move(outputs));
        if (OneIn(4)) {
            browser.Show(step);
            if (m_stop.HasTarget())
                m_root->DependencyChange(m_stop, true);
        }
        return step;
    }

    YlmRef<KZxNode> Grow(bool isListTwice) {
        const KZxNodes values = Values();
        const YlmRef<KZxNode> output = NewValue(m_root);
        KZxNodes inputs = Inputs(values, values.size());
        if (isListTwice && !inputs.empty())
            inputs.insert(inputs.begin() + static_cast<std::ptrdiff_t>(Pick(inputs.size())),
                          inputs[Pick(inputs.size())]);
        return Writer(inputs, {output});
    }

    /// Returns the node whose removal undoes the edit, should it close a cycle.
    YlmRef<KZxNode> Apply(Edit edit) {
        const KZxNodes values = Values();
        const auto steps = Steps();
        switch (edit) {
        case kGrow:
            return Grow(false);
        case kListTwice:
            return Grow(true);
        case kGrowWriterLast: {
            const YlmRef<KZxNode> output = New<KZxReal>(YlmRef<KZxFragment>(), 0.0, false);
            const auto step = Writer(Inputs(values, values.size()), {output});
            m_root->Add(output);
            return step;
        }
        case kFree:
            NewValue(m_root);
            return {};
        case kWriteExisting: {
            const KZxNodes unwritten = Unwritten();
            if (unwritten.empty())
                return {};
            return Writer(Inputs(values, values.size()), {nullptr, unwritten[Pick(unwritten.size())]});
        }
        case kChange:
        case kAppend: {
            if (steps.empty())
                return {};
            const YlmRef<TestConstraint> step = steps[Pick(steps.size())];
            // Read only nodes older than the output, so that a cycle stays rare.
            const YlmRef<KZxNode> output = step->outputs.empty() ? YlmRef<KZxNode>() : step->outputs.front();
            const auto older = static_cast<std::size_t>(std::ranges::find(values, output) - values.begin());
            if (edit == kChange)
                step->inputs = Inputs(values, std::max<std::size_t>(older, 1));
            else if (const KZxNodes unwritten = Unwritten(); OneIn(3) && !unwritten.empty())
                step->outputs.push_back(unwritten[Pick(unwritten.size())]);
            else
                step->inputs.push_back(values[Pick(std::max<std::size_t>(older, 1))]);
            m_root->DependencyChange(step, edit == kAppend);
            step->MarkBehind();
            return step;
        }
        case kDelete: {
            const auto& table = m_root->GetNodes();
            const YlmRef<KZxNode> doomed = table[Pick(table.size())];
            if (!doomed.HasTarget() || values.size() < 3)
                return {};
            Delete(doomed);
            return {};
        }
        case kEditValue: {
            const auto free = FreeReals();
            for (std::size_t edits = 1 + Pick(3); edits > 0 && !free.empty(); --edits)
                free[Pick(free.size())]->EditValue(static_cast<double>(Pick(100)) / 4, true);
            return {};
        }
        case kReAdd: {
            const auto& table = m_root->GetNodes();
            const YlmRef<KZxNode> node = table[Pick(table.size())];
            if (!node.HasTarget())
                return {};
            m_root->Remove(node);
            m_root->AddNodeWithoutChangingID(node);
            MarkWritersBehind(node);
            return {};
        }
        case kSubfragment: {
            KZxNodes inputs = Inputs(values, values.size());
            const YlmRef<KZxNode> output = NewValue(m_sub);
            if (OneIn(2))
                return New<TestConstraint>(m_sub, inputs, KZxNodes{output});
            // A root constraint that writes the sub-fragment's node.
            return Writer(inputs, {output});
        }
        case kStopNode:
            if (m_stop.HasTarget())
                return Grow(false);
            m_stop = New<KZxStopNode>(m_root);
            browser.Show(m_stop);
            return m_stop;
        case kTieBreaker:
            m_root->SetTieBreakerFunctionObject(&m_stepTieBreaker);
            return Grow(false);
        case kCycle: {
            // Writes an input of a constraint from that constraint's output.
            for (std::size_t i = 0, start = Pick(steps.size() + 1); i < steps.size(); ++i) {
                const YlmRef<TestConstraint>& step = steps[(start + i) % steps.size()];
                const auto inRoot = [&](const KZxNodes& nodes) {
                    return !nodes.empty() && nodes.front().HasTarget() && nodes.front()->GetFragment() == m_root;
                };
                if (inRoot(step->inputs) && inRoot(step->outputs))
                    return Writer({step->outputs.front()}, {nullptr, step->inputs.front()});
            }
            return {};
        }
        case kEdits:
            break;
        }
        return {};
    }

    /// Deletes the node as a host would: the constraints that read or write it compute again.
    void Delete(const YlmRef<KZxNode>& doomed) {
        for (const YlmRef<KZxFragment>& fragment : {m_root, m_sub})
            for (const YlmRef<KZxNode>& node : fragment->GetNodes()) {
                auto* step = Ylm::Cast<TestConstraint>(node);
                if (step && std::ranges::count(step->inputs, doomed) + std::ranges::count(step->outputs, doomed) != 0)
                    step->MarkBehind();
            }
        if (doomed == m_stop)
            m_stop = nullptr;
        Ylm::Delete(doomed);
    }

    Outcome Minimum() {
        return OutcomeOf([this] { return m_root->ComputeMinimum(&context, nullptr); });
    }

    /// The order kept for the fragment against a full sort over the same maps, through the host's plain ready set,
    /// which the sort serves without any state of its own.
    void JudgeOrder(const YlmRef<KZxFragment>& fragment) {
        const Outcome kept = SortedIn(fragment);
        FirstInFirstOut queue;
        fragment->SetTieBreakerFunctionObject(&queue);
        const Outcome full = SortedIn(fragment);
        fragment->SetTieBreakerFunctionObject(nullptr);
        EXPECT_EQ(kept, full) << (fragment == m_root ? "the root's order" : "the sub-fragment's order");
    }

    /// The values and flags against those of a fresh copy computed in full, and the result of the compute.
    void JudgeValues(const Outcome& minimum) {
        const YlmBytes bytes = Ylm::SaveSegment(*m_segment);
        YlmSegment* copy = database.CreateSegment(L"Copy");
        Ylm::LoadSegment(*copy, bytes);
        const YlmRef<KZxFragment> fresh = copy->First<TestContainer>()->GetFragment();
        FollowRules(fresh);
        KZxComputeContext freshContext;
        const Outcome all = OutcomeOf([&] { return fresh->ComputeAll(&freshContext, nullptr); });
        EXPECT_EQ(minimum, all) << "the minimum compute against a full one";
        EXPECT_EQ(Differences(PictureOf(*m_root), PictureOf(*fresh)), "");
        database.CloseSegment(copy);
    }

    /// One model: a few nodes computed in full, then random edits each followed by a minimum compute.
    void RunSeed(std::uint32_t seed, std::uint32_t stepCount) {
        m_dice.seed(seed);
        m_scatters = seed % 2 == 0;
        m_segment = database.CreateSegment(L"Model");
        m_root = New<TestContainer>()->GetFragment();
        m_sub = New<KZxFragment>();
        m_root->AddSubfragment(m_sub);
        m_stop = nullptr;
        for (std::size_t i = 0, first = 2 + Pick(5); i < first; ++i)
            NewValue(m_root);
        for (std::size_t i = 0, grown = Pick(40); i < grown; ++i)
            Apply(OneIn(6) ? kFree : kGrow);
        FollowRules(m_root);
        EXPECT_TRUE(m_root->ComputeAll(&context, nullptr).IsOk());

        std::string history;
        std::optional<Incremental> scope;
        for (std::uint32_t step = 0; step < stepCount && !HasFailure(); ++step) {
            if (OneIn(5) && scope)
                scope.reset();
            else if (OneIn(5) && !scope)
                scope.emplace(m_root);
            const Edit edit = Draw();
            history +=
                std::string(history.empty() ? "" : " ") + (Incremental::IsActive(m_root) ? "+" : "") + kNames[edit];
            SCOPED_TRACE(testing::Message() << "seed " << seed << ", step " << step << ": " << history);
            const YlmRef<KZxNode> culprit = Apply(edit);
            FollowRules(m_root);
            Outcome minimum = Minimum();
            m_root->SetTieBreakerFunctionObject(nullptr);
            bool isJudged = step + 1 == stepCount || OneIn(3);
            if (minimum.threw) {
                EXPECT_EQ(minimum.origin, kCycleFound);
                JudgeOrder(m_root);
                if (!culprit.HasTarget()) {
                    ADD_FAILURE() << "a cycle that no edit of this step made";
                    break;
                }
                Delete(culprit);
                minimum = Minimum();
                EXPECT_FALSE(minimum.threw) << "once the cycle is gone";
                isJudged = true;
            }
            if (!isJudged)
                continue;
            JudgeOrder(m_root);
            JudgeOrder(m_sub);
            JudgeValues(minimum);
        }
        scope.reset();
        database.CloseSegment(m_segment);
        m_segment = nullptr;
    }

    std::mt19937 m_dice;
    bool m_scatters = false; ///< Whether the nodes' serials lie far apart.
    YlmSegment* m_segment = nullptr;
    YlmRef<KZxFragment> m_root;
    YlmRef<KZxFragment> m_sub;
    YlmRef<KZxStopNode> m_stop;
    LastInFirstOut m_stepTieBreaker;
};

TEST_F(KeptOrder, StaysTheFullSortsThroughRandomEdits) {
    const std::uint32_t first = FromEnvironment("VEXADIL_KEPT_ORDER_FIRST_SEED", 1);
    const std::uint32_t count = FromEnvironment("VEXADIL_KEPT_ORDER_SEEDS", 60);
    for (std::uint32_t seed = first; seed < first + count && !HasFailure(); ++seed)
        RunSeed(seed, 40);
}

using KeptOrderByHand = EngineTest;

/// K reads only a node that the root does not list, and J declares K as its output. Once J lets go of K, K has no
/// predecessor that the sort counts, and goes among the first nodes by its place in the table.
TEST_F(KeptOrderByHand, PutsANodeThatLostItsLastCountedPredecessorByItsPlaceInTheTable) {
    const YlmRef<KZxFragment> sub = Subfragment(root);
    const YlmRef<KZxNode> outside[] = {Make<KZxReal>(sub, 0.0, false),
                                       Make<KZxReal>(YlmRef<KZxFragment>(), 0.0, false)};
    for (const YlmRef<KZxNode>& unlisted : outside) {
        for (const YlmRef<KZxNode>& node : KZxNodes(root->GetNodes()))
            Ylm::Delete(node);
        const YlmRef<KZxReal> x = Real("x");
        const YlmRef<TestConstraint> K = Step("K", {unlisted}, {});
        const YlmRef<TestConstraint> J = Step("J", {x}, {K});
        const YlmRef<KZxReal> y = Real("y");
        EXPECT_EQ(Order(), "x y J K");

        J->outputs.clear();
        root->DependencyChange(J, false);
        const std::string kept = Order();
        FirstInFirstOut queue;
        root->SetTieBreakerFunctionObject(&queue);
        EXPECT_EQ(kept, Order());
        root->SetTieBreakerFunctionObject(nullptr);
        EXPECT_EQ(kept, "x K y J");
    }
}

} // namespace
