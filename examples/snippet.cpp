/*
 * Parses a length that mixes inches with a bare number, evaluates the resulting tree and prints
 * the sum in centimetres.
 */
#include <vexadil/Library.h>
#include <vexadil/expr/ExprTree.h>
#include <vexadil/parser/EquationParser.h>
#include <vexadil/parser/Token.h>
#include <vexadil/units/Catalogue.h>
#include <vexadil/units/UnitComplex.h>
#include <vexadil/units/UnitContext.h>
#include <vexadil/units/UnitManager.h>

#include <cstdio>

int main() {
    const Os::LibraryScope vexadil(DllMain);
    YlmSegment document(L"Part");
    const KZxUnitContext context(KZxUnitManager::Make(&document));
    KZxUnitComplex millimetre(KZxUnitMeter(0.001), true);

    KZxExprTree* parsed = nullptr;
    KZxParserResult result;
    // The bare 10 takes the unit passed here, millimetres: 1.5 inches are 3.81 cm and 10 mm add 1
    // cm, which gives 4.81.
    const int status =
        KZxUnitEquationParser::ParseExpression({}, L"1 1/2\" + 10", parsed, &millimetre, result, context, false);
    const YlmOwned<KZxExprTree> tree(parsed);
    double centimetres = 0.0;
    if (status == 0 || !tree->CoreEvaluate(centimetres, nullptr))
        return 1;
    std::printf("%g cm\n", centimetres); // 4.81 cm
}
