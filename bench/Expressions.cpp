/*
 * Times the parsing and evaluating of equations and the parsing of unit text, on a small document
 * whose three reals the equation can name. Each case builds its own document, repeats one call in
 * the timed loop and checks a result once the loop has ended, so that the check costs no measured
 * time. The two product cases replace or bypass the document's equation with text of a chosen
 * length.
 */
#include "Check.h"

#include <vexadil/expr/ExprTree.h>
#include <vexadil/expr/VariableEquation.h>
#include <vexadil/graph/Fragment.h>
#include <vexadil/parser/EquationParser.h>
#include <vexadil/parser/Token.h>
#include <vexadil/units/UnitComplex.h>
#include <vexadil/units/UnitContext.h>
#include <vexadil/units/UnitManager.h>
#include <vexadil/values/Real.h>

#include <cmath>

namespace {

using benchmark::State;

struct Document {
    Document() {
        AddReal(L"width", 3.0, L"mm");
        AddReal(L"height", 2.0, L"mm");
        // The sine of this angle is 0.5, which gives `IsRight` a plain factor.
        AddReal(L"angle", std::asin(0.5), L"deg");
    }

    YlmOwned<KZxUnitComplex> Unit(const std::wstring& text) {
        KZxUnitComplex* unit = nullptr;
        KZxParserResult result;
        KZxUnitEquationParser::ParseUnit(&segment, text, unit, result, context);
        return YlmOwned<KZxUnitComplex>(unit);
    }
    void AddReal(const std::wstring& name, double value, const std::wstring& unit) {
        Ylm::New<KZxReal>(&segment, fragment, name, value, Unit(unit).release(), false, nullptr, false, true);
    }
    YlmOwned<KZxExprTree> Parse() {
        KZxExprTree* tree = nullptr;
        KZxParserResult result;
        KZxUnitEquationParser::ParseExpression(fragment, equation, tree, millimetre.get(), result, context, false);
        return YlmOwned<KZxExprTree>(tree);
    }
    // The reals hold internal values, while the bare 3.5 is read in millimetres and counts as
    // 0.35: 2 * 3 + 0.5 * 0.35 - 2 / 4 = 5.675.
    static bool IsRight(KZxExprTree& tree) {
        double value = 0.0;
        return tree.CoreEvaluate(value, nullptr) && std::fabs(value - (6 + 0.5 * 0.35 - 0.5)) < 1e-12;
    }

    std::wstring equation = L"2*width + sin(angle)*3.5 - height/4";
    // The order of these members matters: `Unit` uses `segment` and `context`, so both must be
    // built before `millimetre` calls it, and the fragment needs the segment.
    YlmSegment segment{L"Document"};
    const KZxUnitContext context{KZxUnitManager::Make(&segment)};
    const YlmRef<KZxFragment> fragment = Ylm::New<KZxFragment>(&segment);
    const YlmOwned<KZxUnitComplex> millimetre = Unit(L"mm");
};

// The tree of each round is freed within the loop, so its release is part of the figure.
void Parse(State& state) {
    Document document;
    for (auto _ : state)
        document.Parse();
    Finish(state, Document::IsRight(*document.Parse()));
}

void Evaluate(State& state) {
    Document document;
    const YlmOwned<KZxExprTree> tree = document.Parse();
    double value = 0.0;
    for (auto _ : state)
        tree->CoreEvaluate(value, nullptr);
    Finish(state, Document::IsRight(*tree));
}

void ParseUnit(State& state) {
    Document document;
    const std::wstring text = L"kg m/s^2";
    for (auto _ : state)
        document.Unit(text);
    // A newton is one kg m/s^2, so the two units must compare equal.
    Finish(state, *document.Unit(text) == *document.Unit(L"N"));
}

// One number starts the text, so the loop adds one fewer: 3 factors give `2 mm * 1 mm * 1 mm`.
std::wstring LongProduct(std::int64_t factors) {
    std::wstring text = L"2 mm";
    for (std::int64_t factor = 1; factor < factors; ++factor)
        text += L" * 1 mm";
    return text;
}

/// A product of so many numbers with units, per factor. Each operator keeps its unit, so the cost grows with the
/// length.
void ParseLongProduct(State& state) {
    Document document;
    const auto factors = state.range(0);
    document.equation = LongProduct(factors);
    for (auto _ : state)
        document.Parse();
    const YlmOwned<KZxExprTree> tree = document.Parse();
    KZxUnitComplex unit;
    const bool isUnit = tree && tree->UnitEvaluate(&document.segment, unit, false) == KZxUnit::kEvalSuccess;
    // The numerator must hold one unit for each factor, 200 for 200, so none was merged or lost.
    Finish(state, isUnit && unit.Numerator().size() == static_cast<std::size_t>(factors), factors);
}

/// The same product as a coordinate of an equation curve, per factor: parsed, printed and parsed again, with the
/// rewrites that try to give it the unit of a length. Its unit is a high power of a length, so it is refused.
void CurveLongProduct(State& state) {
    using namespace WuxEquationCurve;
    Document document;
    const auto factors = state.range(0);
    const std::wstring text = LongProduct(factors);
    const YlmRef<KZxUnitManager> manager = document.context.Manager();
    YlmRef<KZxVariableEquation> curve;
    bool isMade = false;
    // `|=` keeps a single success among the rounds, which would fail the check.
    for (auto _ : state)
        isMade |= KZxVariableEquation::MakeCoordinateEquation(text, kParametric, kCartesian, 1, document.fragment,
                                                              manager, curve, true);
    Finish(state, !isMade && !curve.HasTarget(), factors);
}

BENCHMARK(Parse);
BENCHMARK(Evaluate);
BENCHMARK(ParseUnit);
BENCHMARK(ParseLongProduct)->Arg(200)->Arg(2000)->Unit(benchmark::kMillisecond);
BENCHMARK(CurveLongProduct)->Arg(200)->Arg(2000)->Unit(benchmark::kMillisecond);

} // namespace
