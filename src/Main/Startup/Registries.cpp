// The library's process-wide objects. They are constructed from top to bottom when the library is loaded, before the
// entry routine runs, and destroyed in the opposite order.

#include <Main/Localization/KeywordTables.h>
#include <Main/Startup/ProcessWide.h>
#include <Main/Values/Aliases.h>
#include <Units/Catalogue/UnitKind.h>
#include <Units/Names/Languages.h>
#include <Units/Parser/StringCache.h>
#include <YlmMeta/LeakedUnits.h>
#include <YlmMeta/ValueMigrators.h>

#include <vexadil/expr/ExprFunctions.h>
#include <vexadil/expr/ExprLeaves.h>
#include <vexadil/expr/ExprOperators.h>
#include <vexadil/expr/ExprTerm.h>
#include <vexadil/parser/EquationParser.h>
#include <vexadil/units/UnitComplex.h>
#include <vexadil/units/UnitManager.h>
#include <vexadil/units/UnitSystem.h>
#include <vexadil/values/SimpleValues.h>

#include <Ylm/MetaType.h>

namespace {

/// Registers the classes in the order given, each after its bases.
template <class... Classes>
struct MetaTypes {
    MetaTypes() { (YlmMeta<Classes>::Install(), ...); }
};

// Fragments and their migrators

// The leaked-units migrator
KZxDeleteLeakedUnitsMigrator leakedUnitsMigrator;

// The client-feature compute stack and the compute observers

// The bend table

// Solver negotiation, node-id interceptors and the incremental map update

// The keyword service
KZxProcessWide<CwxManager> keywordManager;
KZxProcessWide<CwxKeywordTable100> partFamilyKeywords;
KZxProcessWide<CwxKeywordTable101> threadKeywords;
KZxProcessWide<CwxKeywordTable102> featureKeywords;

// Template factories and the template manager

// Browser attributes

// Constraints

// Custom parameter folders

// Part-family tables

// Design units

// Format and export-status attributes

// External parameter folders

// Groups, instances, nodes, objects and the parameter-cache updater

// Style overrides

// Variable equations

// Solvers

// States

// Templates and their arguments

// Tolerances

// Transforms

// Undirected constraints

// Values
const MetaTypes<KZxVariable, KZxScalar, KZxReal> realTypes;
KZxRealValueMigrator realValueMigrator;
KZxExpParamJWMxStateMigrator exportedParameterMigrator;
const MetaTypes<KZxInt, KZxEnum, KZxBool, KZxSimpleString, KZxDimensionValue, KZxDistanceValue, KZxAngleValue,
                KZxNoDeleteAttribute, KZxValueListAttribute>
    valueTypes;

// Expression trees
const MetaTypes<KZxExprPlusOp, KZxExprBinaryMinusOp, KZxExprMultOp, KZxExprDivOp, KZxExprModuloOp, KZxExprPowerOp,
                KZxExprUnaryMinusOp, KZxExprParenOp, KZxExprTerm, KZxExprTree, KZxExprUnaryOp, KZxExprBinaryOp,
                KZxExprVarLenOp, KZxExprFunctionOp, KZxExprExternalFunctionOp, KZxExprNumeric, KZxExprConstant,
                KZxExprVariable>
    expressionTypes;
KZxExprNumericUnitMigrator numericUnitMigrator;

// Units and unit systems
const MetaTypes<KZxUnitBase, KZxUnitSimple, KZxUnitComplex, KZxUnitManager, KZxUnitEquationParser> unitTypes;
const KZxUnitMetaTypes cataloguedUnitTypes;
const MetaTypes<KZxUnitSystem, KZxUnitSystemManager, KZxUnitSystemCGS, KZxUnitSystemMKS, KZxUnitSystemEnglish,
                KZxUnitSystemCustom>
    unitSystemTypes;

// The unit catalogue and the parser's caches
KZxProcessWide<KZxUnitCatalogue> unitCatalogue;
KZxProcessWide<KZxParserStringCache> parserStrings;
KZxProcessWide<KZxUnitLanguages> unitLanguages;

} // namespace
