/*
 * Times what the library does with a graph of reals joined by constraints: building, ordering,
 * computing, extending, searching for a cycle, saving, loading and closing it. Each constraint
 * adds exactly 1, so the last real tells by one number whether a whole compute was right. The
 * graph cases build models of their own and keep the preparation before the loop or in a timing
 * pause, and the check comes after the loop. A yardstick of plain virtual calls gives a figure to
 * compare the computes with.
 */
#include "Check.h"
#include "Model.h"

#include <vexadil/graph/Constraint.h>
#include <vexadil/values/Real.h>

#include <Ylm/Meta.h>
#include <Ylm/Persistence.h>

namespace {

using benchmark::State;

/// The output is the input plus 1. A second input, where there is one, only adds an edge.
struct AddOne : KZxDirectedConstraint {
    YLM_DECLARE_CLASS(AddOne, KZxDirectedConstraint)

    AddOne(const YlmRef<KZxReal>& input, const YlmRef<KZxReal>& output, const YlmRef<KZxReal>& beside = {})
        : KZxDirectedConstraint(input->GetFragment()), input(input), output(output), beside(beside) {}
    // Leaves the three references empty; `Load` fills them from the stream.
    explicit AddOne(const YlmStream* stream) : KZxDirectedConstraint(stream) {}

    void GetDependencies(KZxDependencies* dependencies) const override {
        dependencies->emplace_back(input);
        if (beside.IsNotNull())
            dependencies->emplace_back(beside);
    }
    void GetDependents(KZxDependencies* dependents) const override { dependents->emplace_back(output); }
    HqxResult Compute(KZxComputeContext*) override {
        output->SetValue(input->GetValue() + 1);
        return {};
    }

    // Writes the base, then the three references in a fixed order, a null `beside` included.
    // `Load` reads by position, so both lists must stay the same, and a new reference belongs in
    // `FixPtrs` too.
    void Save(YlmStream& stream) const {
        SaveBaseOnly(this, stream);
        for (const auto* end : {&input, &output, &beside})
            stream.Write(*end);
    }
    void Load(YlmStream& stream) {
        LoadBaseOnly(this, stream);
        for (auto* end : {&input, &output, &beside})
            stream.Read(*end);
    }
    void FixPtrs(YlmMetaContext& context) {
        FixPtrsBaseOnly(this, context);
        for (auto* end : {&input, &output, &beside})
            YlmFixPtr(*end, context);
    }

    YlmRef<KZxReal> input, output, beside;
};
YLM_REGISTER_CLASS(AddOne, HqxGUID("8C41E7A9-3B52-4D06-9F1D-62A0C5E8B734"), 0, kYlmConcreteClass);

// In a chain each constraint reads the output before it; in a hub all read the first real. A step
// of a ladder has two constraints on one input and a third that reads both their outputs, so it
// rises by 2.
enum Shape { kChain, kHub, kLadder };

/// A design unit of about so many nodes. Once it is computed, the last real is the first plus `height`.
struct Model : DesignModel {
    // A turn adds a real and a constraint, or three of each for a ladder. For 1000 nodes a chain
    // stops at 1 + 499 * 2 = 999 with a height of 499, and a ladder at 1 + 167 * 6 = 1003 with a
    // height of 334.
    Model(std::int64_t nodes, Shape shape) {
        AddReal();
        while (std::ssize(fragment->GetNodes()) < nodes - 1) {
            const YlmRef<KZxReal> input = shape == kHub ? reals.front() : reals.back();
            const YlmRef<KZxReal> left = Follow(input);
            if (shape == kLadder)
                Follow(left, Follow(input));
            height = shape == kHub ? 1 : height + (shape == kLadder ? 2 : 1);
        }
    }

    YlmRef<KZxReal> AddReal() { return reals.emplace_back(Ylm::New<KZxReal>(segment, fragment, 0.0, false)); }
    YlmRef<KZxReal> Follow(const YlmRef<KZxReal>& input, const YlmRef<KZxReal>& beside = {}) {
        return Ylm::New<AddOne>(segment, input, AddReal(), beside)->output;
    }
    std::vector<YlmRef<KZxReal>> reals;
    double height = 0;
};

/// What a host would do without the library: one virtual call for each pair of nodes.
void Yardstick(State& state) {
    struct Step {
        virtual ~Step() = default;
        virtual void Run() { *next = value + 1; }
        double value = 0.0;
        double* next = nullptr;
    };
    constexpr int kSteps = 50000;
    double last = 0.0;
    std::vector<std::unique_ptr<Step>> steps(kSteps);
    for (auto& step : steps)
        step = std::make_unique<Step>();
    // Each step writes into the value of the next and the last one into `last`, so a pass carries
    // 0 up to 50000, and every further pass writes the same numbers.
    for (int i = 0; i < kSteps; ++i)
        steps[i]->next = i + 1 < kSteps ? &steps[i + 1]->value : &last;
    for (auto _ : state) {
        for (const auto& step : steps) {
            // Hides from the compiler which object this is, so that the call stays virtual.
            Step* unknown = step.get();
            benchmark::DoNotOptimize(unknown);
            unknown->Run();
        }
    }
    Finish(state, last == kSteps, 2 * kSteps);
}

void Build(State& state) {
    std::optional<Model> model;
    double heap = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        model.reset();
        // Read after the old model is gone, so that the difference is the new model alone.
        heap = HeapInUse();
        state.ResumeTiming();
        model.emplace(state.range(), kChain);
    }
    state.counters["bytes_per_node"] = BytesPerNode(*model, heap, state.range());
    Finish(state, std::ssize(model->fragment->GetNodes()) == state.range() - 1, state.range());
}

template <Shape shape>
void DeriveOrder(State& state) {
    Model model(state.range(), shape);
    KZxNodeSet order;
    for (auto _ : state) {
        order.clear();
        // Reports a change without naming a constraint. Nothing has altered, but the fragment must
        // check its maps again before it can give the order.
        model.fragment->DependencyChange(nullptr, false);
        model.fragment->GetAllNodesSorted(&order);
    }
    Finish(state, order.size() == model.fragment->GetNodes().size() && order.front() == model.reals.front(),
           state.range());
}

/// As `DeriveOrder`, but the first constraint reads its input once more, or once less, each time: the maps differ from
/// their second pair on, so they are filled and the order sorted afresh, where a change that alters nothing keeps both.
void DeriveOrderAfresh(State& state) {
    Model model(state.range(), kChain);
    // Nodes stand in the order they were made: the first real, its follower, then the constraint
    // between them.
    auto* first = Ylm::Cast<AddOne>(model.fragment->GetNodes()[2].GetTarget());
    KZxNodeSet order;
    for (auto _ : state) {
        order.clear();
        first->beside = first->beside.IsNull() ? first->input : nullptr;
        model.fragment->DependencyChange(first, false);
        model.fragment->GetAllNodesSorted(&order);
    }
    Finish(state, first && order.size() == model.fragment->GetNodes().size() && order.front() == model.reals.front(),
           state.range());
}

template <Shape shape>
void ComputeAll(State& state) {
    Model model(state.range(), shape);
    model.ComputeAll();
    double value = 0.0;
    for (auto _ : state) {
        model.reals.front()->EditValue(++value, true);
        model.ComputeAll();
    }
    Finish(state, model.reals.back()->GetValue() == value + model.height, state.range());
}

void ComputeMinimum(State& state) {
    constexpr int kStale = 10;
    Model model(state.range(), kChain);
    model.ComputeAll();
    double value = 0.0;
    for (auto _ : state) {
        // The eleventh real from the end: ten constraints and ten reals behind it become stale,
        // and the last must end at `value` + 10. The values go down from -1, so each edit differs
        // from what the real held. The rate still counts the whole model, not the stale nodes.
        model.reals.rbegin()[kStale]->EditValue(--value, true);
        KZxComputeContext context;
        model.fragment->ComputeMinimum(&context, nullptr);
    }
    Finish(state, model.reals.back()->GetValue() == value + kStale, state.range());
}

/// Adds a constraint and its output at the end of the chain, then computes what is stale: the new pair.
template <bool inScope>
void ChainAddNode(State& state) {
    Model model(state.range(), kChain);
    model.ComputeAll();
    // The first minimum compute passes over the whole table once; the edits should not pay for that.
    model.ComputeMinimum();
    bool isRight = true;
    for (auto _ : state) {
        const EditScope scope(model, inScope);
        model.Follow(model.reals.back());
        // The compute comes first in the condition, so that it runs at every edit, even after one
        // has failed.
        isRight = model.ComputeMinimum() && scope.IsRight() && isRight;
    }
    // `Follow` leaves `height` as it was, so each edit adds its 1 here: 4999 + 20 = 5019 for 20
    // edits at 10000 nodes.
    const double height = model.height + static_cast<double>(state.iterations());
    Finish(state, isRight && model.reals.back()->GetValue() == height);
}

void FindCycle(State& state) {
    Model model(state.range(), kChain);
    // Closes the chain into a ring. The constraint brings the 999 nodes of a chain of 1000 to
    // 1000, all of them on the cycle. The maps are brought up to date before the loop, so only the
    // search is timed.
    Ylm::New<AddOne>(model.segment, model.reals.back(), model.reals.front());
    model.fragment->UpdateMaps();
    KZxNodes cycle;
    for (auto _ : state) {
        cycle.clear();
        model.fragment->FindNodeCycle(model.reals.front(), cycle);
    }
    Finish(state, std::ssize(cycle) == state.range(), state.range());
}

void Save(State& state) {
    const Model model(state.range(), kChain);
    YlmBytes bytes;
    for (auto _ : state)
        bytes = Ylm::SaveSegment(*model.segment);
    YlmSegment loaded(L"Loaded");
    Ylm::LoadSegment(loaded, bytes);
    Finish(state, loaded.LiveObjectCount() == model.segment->LiveObjectCount(), state.range());
}

void Load(State& state) {
    // The model lives only for this statement; the loop needs nothing but its bytes.
    const YlmBytes bytes = Ylm::SaveSegment(*Model(state.range(), kChain).segment);
    YlmSegment loaded(L"Loaded");
    for (auto _ : state) {
        state.PauseTiming();
        loaded.Clear();
        state.ResumeTiming();
        Ylm::LoadSegment(loaded, bytes);
    }
    Finish(state, std::ssize(loaded.First<KZxFragment>()->GetNodes()) == state.range() - 1, state.range());
}

void Close(State& state) {
    std::optional<Model> model;
    for (auto _ : state) {
        state.PauseTiming();
        // Also destroys the model that the last round cleared, so that only the clearing of a
        // full, computed one is timed.
        model.emplace(state.range(), kChain).ComputeAll();
        state.ResumeTiming();
        model->segment->Clear();
    }
    Finish(state, model->segment->LiveObjectCount() == 0, state.range());
}

void Sizes(benchmark::internal::Benchmark* benchmark) {
    benchmark->Arg(1000)->Arg(10000)->Arg(100000);
}

BENCHMARK(Yardstick);
BENCHMARK(Build)->Apply(Sizes);
BENCHMARK(DeriveOrder<kChain>)->Name("DeriveOrder")->Apply(Sizes);
BENCHMARK(DeriveOrder<kHub>)->Name("DeriveOrderHub")->Apply(Sizes);
BENCHMARK(DeriveOrder<kLadder>)->Name("DeriveOrderLadder")->Apply(Sizes);
BENCHMARK(DeriveOrderAfresh)->Apply(Sizes);
BENCHMARK(ComputeAll<kChain>)->Name("ComputeAll")->Apply(Sizes);
BENCHMARK(ComputeAll<kHub>)->Name("ComputeAllHub")->Apply(Sizes);
BENCHMARK(ComputeAll<kLadder>)->Name("ComputeAllLadder")->Apply(Sizes);
BENCHMARK(ComputeMinimum)->Apply(Sizes);
BENCHMARK(FindCycle)->Apply(Sizes);
BENCHMARK(Save)->Apply(Sizes);
BENCHMARK(Load)->Apply(Sizes);
BENCHMARK(Close)->Apply(Sizes);
BENCHMARK(ComputeMinimum)->Arg(1000000);
// The sum means nothing: the constant is there so that its initializer registers the cases before
// they are run.
const int kChainEdits = RegisterAddingEdits("ChainAddNode", ChainAddNode<false>) +
                        RegisterAddingEdits("ChainAddNodeInScope", ChainAddNode<true>);

} // namespace
