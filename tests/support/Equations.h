/*
 * Parses equation and unit text and hands the results back as owned trees and units. `Parse` first
 * turns the text of its expected unit into a unit through `UnitOf`, and `ValueOf` evaluates the
 * tree that `Parse` returns. They share one `context`, built on `manager`, and one `fragment`,
 * into which `AddReal` puts its parameters.
 */
#pragma once

#include <support/Host.h>

#include <vexadil/expr/ExprTree.h>
#include <vexadil/graph/Fragment.h>
#include <vexadil/parser/EquationParser.h>
#include <vexadil/parser/Token.h>
#include <vexadil/units/Catalogue.h>
#include <vexadil/units/UnitComplex.h>
#include <vexadil/units/UnitContext.h>
#include <vexadil/units/UnitManager.h>
#include <vexadil/units/UnitSystem.h>
#include <vexadil/values/Real.h>

/// A document in millimetres and degrees, whose units and trees are written as text.
class EquationTest : public DocumentTest {
protected:
    using Span = std::pair<int, int>;

    // `tree` stays null unless the parser sets it.
    struct Parsed {
        int status = 0;
        Span span;
        YlmOwned<KZxExprTree> tree;
    };

    // Runs after the members below are initialised, so `context` is ready here.
    EquationTest() { context.CurrentUnitSystem()->ReplaceUnit(Make<KZxUnitMeter>(0.001)); }

    YlmOwned<KZxUnitComplex> UnitOf(const std::wstring& text) {
        KZxUnitComplex* unit = nullptr;
        KZxParserResult result;
        EXPECT_EQ(KZxUnitEquationParser::ParseUnit(segment, text, unit, result, context), 1) << text;
        return YlmOwned<KZxUnitComplex>(unit);
    }

    YlmRef<KZxReal> AddReal(const std::wstring& name, double value, const std::wstring& unit = L"mm") {
        return Make<KZxReal>(fragment, name, value, UnitOf(unit).release(), false, nullptr, false, true);
    }

    Parsed Parse(const std::wstring& text, const std::wstring& expected = L"mm", bool allowNewName = true) {
        KZxExprTree* tree = nullptr;
        KZxParserResult result(true);
        // The expected unit is a temporary and is destroyed once this statement ends.
        const int status = KZxUnitEquationParser::ParseExpression(fragment, text, tree, UnitOf(expected).get(), result,
                                                                  context, allowNewName);
        return {status, {result.StartBadChar(), result.EndBadChar()}, YlmOwned<KZxExprTree>(tree)};
    }

    /// NaN when the text does not parse or evaluate.
    double ValueOf(const std::wstring& text, const std::wstring& expected = L"mm") {
        const Parsed parsed = Parse(text, expected);
        double value = 0.0;
        // The status is tested first, so `tree` is not dereferenced after a failed parse.
        return parsed.status == 1 && parsed.tree->CoreEvaluate(value, nullptr) ? value : NAN;
    }

    std::wstring Printed(KZxExprTree& tree) {
        std::wstring text;
        EXPECT_TRUE(tree.ReconstructString(context, text));
        return text;
    }

    // Has to be declared before `context`, which is constructed from it.
    const YlmRef<KZxUnitManager> manager = KZxUnitManager::Make(segment);
    KZxUnitContext context{manager};
    const YlmRef<KZxFragment> fragment = Make<KZxFragment>();
};
