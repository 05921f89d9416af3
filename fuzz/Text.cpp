/*
 * Feeds one text to the equation, unit, number and curve parsers, and uses whatever they produce.
 * All of them work on one segment, which holds a unit manager, a fragment and a real named w.
 * Results come back as raw pointers or as segment objects, and each helper disposes of its own.
 * The object count from before the first parse must therefore hold again after the last.
 */
#include "Targets.h"

#include <vexadil/expr/VariableEquation.h>
#include <vexadil/graph/Fragment.h>
#include <vexadil/parser/EquationParser.h>
#include <vexadil/parser/Token.h>
#include <vexadil/units/Catalogue.h>
#include <vexadil/units/UnitComplex.h>
#include <vexadil/units/UnitManager.h>
#include <vexadil/values/Real.h>

#include <Hqx/String.h>

namespace {

using Parser = KZxUnitEquationParser;

/// Returns the printed tree; empty when there is none.
std::wstring ParseAndUse(const std::wstring& text, const YlmRef<KZxFragment>& fragment, const KZxUnitContext& context) {
    KZxUnitComplex millimetre(KZxUnitMeter(0.001), true);
    KZxExprTree* parsed = nullptr;
    KZxParserResult result(true);
    const int status = Parser::ParseExpression(fragment, text, parsed, &millimetre, result, context, true);
    const YlmOwned<KZxExprTree> tree(parsed);
    // The end may lie one past the text's length: with three characters, 4 still passes, and an
    // empty text allows 0 and 1.
    Require(result.StartBadChar() >= 0 && result.StartBadChar() <= result.EndBadChar() &&
                result.EndBadChar() <= std::ssize(text) + 1,
            "the span lies within the text");
    // This holds in one direction only. A status of 0 may still come with a tree, which is why the
    // code below tests the tree and not the status.
    Require(status == 0 || (tree && result.EndBadChar() == 0), "a success gives a tree and no span");

    std::wstring printed;
    if (tree) {
        KZxUnitComplex unit;
        double value = 0.0;
        tree->UnitEvaluate(nullptr, unit, false);
        tree->CoreEvaluate(value, nullptr);
        tree->Linearity();
        tree->ReconstructString(context, printed);
    }
    return printed;
}

void ParseAsUnitAndNumber(const std::wstring& text, YlmSegment* segment, const KZxUnitContext& context) {
    KZxParserResult result;
    KZxUnitComplex* unit = nullptr;
    if (std::wstring printed; Parser::ParseUnit(segment, text, unit, result, context) == 1)
        unit->ReconstructString(context, printed, 1.5, KZxUnitSimple::ValueAndUnits);
    // Runs whatever the status was; the pointer is still null if the parser set none, and deleting
    // null does nothing.
    delete unit;

    KZxUnitComplex inch(KZxUnitInch(), true);
    KZxExprTree* number = nullptr;
    Parser::ParseSimpleExpression(text, number, &inch, result, segment);
    delete number;
}

void ParseAsCurve(const std::wstring& text, const YlmRef<KZxFragment>& fragment,
                  const YlmRef<KZxUnitManager>& manager) {
    using namespace WuxEquationCurve;
    YlmRef<KZxVariableEquation> curve;
    if (!KZxVariableEquation::MakeCoordinateEquation(text, kParametric, kCartesian, 1, fragment, manager, curve, true))
        return;
    double value = 0.0;
    Wuxequation exported;
    curve->CoreEvaluate(0.5, value);
    curve->MakeHostEquation(exported);
    // The curve lives in the fragment's segment, so without this the final object count would be
    // too high.
    Ylm::Delete(curve);
}

} // namespace

void FuzzText(FuzzInput input) {
    const std::wstring text = Hqx::MakeWideString({reinterpret_cast<const char*>(input.data()), input.size()});
    YlmSegment segment(L"Text");
    const YlmRef<KZxUnitManager> manager = KZxUnitManager::Make(&segment);
    const YlmRef<KZxFragment> fragment = Ylm::New<KZxFragment>(&segment);
    Ylm::New<KZxReal>(&segment, fragment, L"w", 2.54, Ylm::New<KZxUnitComplex>(&segment, KZxUnitInch(), true), false,
                      nullptr, false, true);
    const KZxUnitContext context(manager);
    const std::size_t objects = segment.LiveObjectCount();

    // The inner call runs first, and its printed tree is parsed as a text of its own. When the
    // first parse gives no tree, the second gets an empty text.
    ParseAndUse(ParseAndUse(text, fragment, context), fragment, context);
    ParseAsUnitAndNumber(text, &segment, context);
    ParseAsCurve(text, fragment, manager);
    Require(segment.LiveObjectCount() == objects, "parsing leaves nothing behind");
}
