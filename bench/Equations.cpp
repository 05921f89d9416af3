#include "Check.h"
#include "Model.h"

#include <vexadil/expr/ExprTree.h>
#include <vexadil/graph/Constraint.h>
#include <vexadil/parser/EquationParser.h>
#include <vexadil/parser/Token.h>
#include <vexadil/units/UnitComplex.h>
#include <vexadil/units/UnitContext.h>
#include <vexadil/units/UnitManager.h>
#include <vexadil/values/Real.h>

#include <Ylm/Meta.h>

#include <memory>
#include <random>
#include <string>

namespace {

using benchmark::State;

/// Keeps a parameter equal to its equation, and asks the equation which parameters it reads, as a host's constraint
/// does.
struct EquationConstraint : KZxDirectedConstraint {
    YLM_DECLARE_CLASS(EquationConstraint, KZxDirectedConstraint)

    explicit EquationConstraint(const YlmRef<KZxReal>& parameter)
        : KZxDirectedConstraint(parameter->GetFragment()), parameter(parameter) {}
    explicit EquationConstraint(const YlmStream* stream) : KZxDirectedConstraint(stream) {}

    void GetDependencies(KZxDependencies* dependencies) const override {
        KZxReals inputs;
        parameter->GetRoot()->GetParametersUsed(&inputs, nullptr);
        for (const YlmRef<KZxReal>& input : inputs)
            dependencies->emplace_back(input);
    }
    void GetDependents(KZxDependencies* dependents) const override { dependents->emplace_back(parameter); }
    HqxResult Compute(KZxComputeContext*) override {
        double value = 0.0;
        if (parameter->GetRoot()->CoreEvaluate(value, nullptr))
            parameter->SetValue(value);
        else
            SetSick();
        return {};
    }

    YlmRef<KZxReal> parameter;
};
YLM_REGISTER_CLASS(EquationConstraint, HqxGUID("FF56F9B0-B668-4996-8089-98F0461DF1AA"), 0, kYlmConcreteClass);

/// Parameters in millimetres, named p0, p1 and on. All but every hundredth have an equation that reads three earlier
/// ones, and a constraint, so that a parameter is about two nodes. Once computed, each has the value of its equation.
struct Equations : DesignModel {
    explicit Equations(std::int64_t nodes) : size(nodes) {
        while (std::ssize(fragment->GetNodes()) < nodes)
            AddParameter(parameters.size() % 100 == 0);
        ComputeAll();
        // The first minimum compute passes over the whole table once; the edits should not pay for that.
        ComputeMinimum();
    }

    /// A free one has a value of a few millimetres, another the next equation.
    void AddParameter(bool isFree) {
        const std::size_t index = parameters.size();
        KZxExprTree* tree = isFree ? nullptr : Parse(EquationReading(index)).release();
        const double value = isFree ? static_cast<double>(index % 7 + 1) * millimetre : 0.0;
        const YlmRef<KZxReal> parameter = Ylm::New<KZxReal>(segment, fragment, L"p" + std::to_wstring(index), value,
                                                            Unit(L"mm").release(), false, tree, false, true);
        parameters.push_back(parameter);
        if (isFree)
            lastFree = index;
        constraints.push_back(isFree ? nullptr : Ylm::New<EquationConstraint>(segment, parameter));
    }

    /// Three parameters before the given one, from anywhere in the model.
    std::wstring EquationReading(std::size_t before) {
        const auto earlier = [&] { return L"p" + std::to_wstring(random() % before); };
        std::wstring text = earlier() + L" * 0.5 + ";
        text += earlier() + L" / 3 + ";
        return text + earlier() + L" / 8 + 1 mm";
    }

    /// Gives the parameter a new equation and tells the fragment that its constraint reads other parameters now.
    void ChangeEquation(std::size_t index, const std::wstring& text) {
        parameters[index]->SetRoot(Parse(text).release());
        fragment->DependencyChange(constraints[index], false);
        constraints[index]->MarkEdited(true);
    }

    bool IsFree(std::size_t index) const { return constraints[index].IsNull(); }
    std::size_t LastEquation() const { return parameters.size() - (IsFree(parameters.size() - 1) ? 2 : 1); }
    /// Whether the parameter holds the value of its equation.
    bool IsComputed(std::size_t index) const {
        double value = 0.0;
        return parameters[index]->GetRoot()->CoreEvaluate(value, nullptr) && parameters[index]->GetValue() == value;
    }

    YlmOwned<KZxExprTree> Parse(const std::wstring& text) const {
        KZxExprTree* tree = nullptr;
        KZxParserResult result;
        const int status =
            KZxUnitEquationParser::ParseExpression(fragment, text, tree, millimetreUnit.get(), result, context, false);
        YlmOwned<KZxExprTree> owned(tree);
        Require(status == 1);
        return owned;
    }
    YlmOwned<KZxUnitComplex> Unit(const std::wstring& text) const {
        KZxUnitComplex* unit = nullptr;
        KZxParserResult result;
        KZxUnitEquationParser::ParseUnit(segment, text, unit, result, context);
        return YlmOwned<KZxUnitComplex>(unit);
    }
    double ValueOf(const std::wstring& text) const {
        double value = 0.0;
        Parse(text)->CoreEvaluate(value, nullptr);
        return value;
    }

    const KZxUnitContext context{KZxUnitManager::Make(segment)};
    const YlmOwned<KZxUnitComplex> millimetreUnit = Unit(L"mm");
    const double millimetre = ValueOf(L"1 mm"); ///< In internal units.
    std::vector<YlmRef<KZxReal>> parameters;
    std::vector<YlmRef<EquationConstraint>> constraints; ///< Null for a free parameter.
    std::mt19937 random{1};
    std::size_t lastFree = 0;
    std::int64_t size = 0; ///< The nodes that it was built with.
};

/// A large model takes long to build, so the cases of one size share one, and run one after the other. Each leaves it
/// as it found it, but for what it adds.
std::unique_ptr<Equations> shared;

Equations& SharedModel(std::int64_t nodes) {
    if (!shared || shared->size != nodes) {
        shared.reset();
        shared = std::make_unique<Equations>(nodes);
    }
    return *shared;
}

void Build(State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        shared.reset();
        state.ResumeTiming();
        SharedModel(state.range());
    }
    Finish(state, shared->IsComputed(shared->LastEquation()), state.range());
}

template <bool inScope>
void AddParameter(State& state) {
    Equations& model = SharedModel(state.range());
    bool isRight = true;
    for (auto _ : state) {
        const EditScope scope(model, inScope);
        model.AddParameter(false);
        isRight = model.ComputeMinimum() && scope.IsRight() && isRight;
    }
    Finish(state, isRight && model.IsComputed(model.LastEquation()));
}

/// The last equation reads other parameters at each edit, and those it read before at the next one.
template <bool inScope>
void ChangeEquation(State& state) {
    Equations& model = SharedModel(state.range());
    const std::size_t last = model.LastEquation();
    const std::wstring equations[] = {model.EquationReading(last), model.EquationReading(last)};
    bool isRight = true;
    for (auto _ : state) {
        const EditScope scope(model, inScope);
        model.ChangeEquation(last, equations[state.iterations() % 2]);
        isRight = model.ComputeMinimum() && scope.IsRight() && isRight;
    }
    Finish(state, isRight && model.IsComputed(last));
}

/// A new value for the last free parameter, which few equations read.
void EditValue(State& state) {
    Equations& model = SharedModel(state.range());
    const YlmRef<KZxReal>& edited = model.parameters[model.lastFree];
    double value = 0.0;
    bool isRight = true;
    for (auto _ : state) {
        edited->EditValue(--value, true);
        isRight = model.ComputeMinimum() && isRight;
    }
    Finish(state, isRight && edited->GetValue() == value);
}

/// Reports what the model held: what closing it gives back to the heap, and the identity records that go back to
/// their pool. Measured at building, the records would count or not as the pool had room for them.
void Close(State& state) {
    Equations& model = SharedModel(state.range());
    const double heap = HeapInUse(), nodes = static_cast<double>(model.fragment->GetNodes().size());
    const double records = static_cast<double>(model.segment->LiveObjectCount() * sizeof(YlmIRef));
    for (auto _ : state)
        model.segment->Clear();
    state.counters["bytes_per_node"] = (heap - HeapInUse() + records) / nodes;
    Finish(state, model.segment->LiveObjectCount() == 0, state.range());
    shared.reset();
}

/// All cases at one size, then all at the next.
const int kRegistered = [] {
    for (const EditsAtSize& size : kEditsAtSize) {
        const auto add = [&size](const char* name, void (*edit)(State&)) {
            return benchmark::RegisterBenchmark(name, edit)->Arg(size.nodes)->Unit(benchmark::kMicrosecond);
        };
        add("EquationsBuild", Build)->Iterations(1)->Unit(benchmark::kMillisecond);
        add("EquationsAddParameter", AddParameter<false>)->Iterations(size.addingEdits);
        add("EquationsAddParameterInScope", AddParameter<true>)->Iterations(size.addingEdits);
        add("EquationsChangeEquation", ChangeEquation<false>);
        add("EquationsChangeEquationInScope", ChangeEquation<true>);
        add("EquationsEditValue", EditValue);
        add("EquationsClose", Close)->Iterations(1)->Unit(benchmark::kMillisecond);
    }
    return 0;
}();

} // namespace

void ReleaseSharedModels() {
    shared.reset();
}
