// The library's process-wide objects. They are constructed from top to bottom when the library is loaded, before the
// entry routine runs, and destroyed in the opposite order.

#include <vexadil/attributes/FormatAttributes.h>
#include <vexadil/attributes/ParamFolders.h>
#include <vexadil/attributes/StyleOverride.h>
#include <vexadil/browser/BrowserInfo.h>
#include <vexadil/browser/CollectorChild.h>
#include <vexadil/graph/Fragment.h>
#include <vexadil/graph/Group.h>
#include <vexadil/graph/Instance.h>
#include <vexadil/graph/ParamCacheUpdater.h>
#include <vexadil/graph/StateCollector.h>
#include <vexadil/graph/StopNode.h>
#include <vexadil/graph/Transform.h>
#include <vexadil/object/AttributeCollector.h>
#include <vexadil/tables/Descriptors.h>
#include <vexadil/tables/SpreadsheetTable.h>
#include <vexadil/tables/TableManager.h>
#include <vexadil/templates/DesignUnit.h>
#include <vexadil/tolerance/ToleranceManager.h>

#include <Main/Compute/EngineState.h>
#include <Main/Graph/NodeIdInterceptors.h>
#include <Main/Localization/KeywordTables.h>
#include <Main/Startup/ProcessWide.h>
#include <Main/Templates/TemplateServices.h>
#include <Main/Values/Aliases.h>
#include <Units/Catalogue/UnitKind.h>
#include <Units/Names/Languages.h>
#include <Units/Parser/StringCache.h>
#include <Units/Parser/Tokenizers.h>
#include <YlmMeta/LeakedUnits.h>
#include <YlmMeta/ValueMigrators.h>

#include <Main/Templates/AssociationAttribute.h>
#include <YlmMeta/ModelMigrators.h>
#include <vexadil/expr/ExprFunctions.h>
#include <vexadil/expr/ExprLeaves.h>
#include <vexadil/expr/ExprOperators.h>
#include <vexadil/expr/ExprTerm.h>
#include <vexadil/expr/VariableEquation.h>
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
KZxDeleteBadEntriesFragmentMigrator badEntriesMigrator;
KZxRemoveDuplicateNodeEntriesFragmentMigrator duplicateNodesMigrator;
const MetaTypes<KZxObject, KZxFragment> fragmentTypes;

// The leaked-units migrator
KZxDeleteLeakedUnitsMigrator leakedUnitsMigrator;

// The client-feature compute stack and the compute observers
KZxProcessWide<KZxComputeObservers> computeObservers;

// The bend table
const MetaTypes<KZxDeselTable, KZxBendDeselTable> bendTableTypes;

// Solver negotiation, node-id interceptors and the incremental map update
KZxProcessWide<KZxNegotiationNotes> negotiationNotes;
KZxProcessWide<KZxNodeIdInterceptors> nodeIdInterceptors;
KZxProcessWide<KZxMapUpdateQueues> mapUpdateQueues;

// The keyword service
KZxProcessWide<CwxManager> keywordManager;
KZxProcessWide<CwxKeywordTable100> partFamilyKeywords;
KZxProcessWide<CwxKeywordTable101> threadKeywords;
KZxProcessWide<CwxKeywordTable102> featureKeywords;

// Template factories and the template manager
const KZxTemplateServices templateServices;

// Browser attributes
const MetaTypes<KZxAttribute, KZxBrowserInfoAttribute, KZxBrowserCollectorChildAttribute, KZxDirectFeatureChildAttr,
                KZxBrowserFlangeChildAttribute, KZxBrowserCFlangeChildAttribute, KZxBrowserClientFeatureChildAttribute,
                KZxPartitionFeatureChildAttr, KZxBrowserConsumerAttribute>
    browserTypes;

// Constraints
const MetaTypes<KZxNode, KZxConstraint, KZxDirectedConstraint, KZxChronoConstraint> constraintTypes;

// Custom parameter folders
const MetaTypes<KZxCustomFolderParamAttr, KZxCustomParamMgr, KZxCustomParamFolder> customFolderTypes;

// Part-family tables
const MetaTypes<KZxDeselTableMgr, KZxDeselRowDescriptor, KZxNamingScheme, KZxXLSDeselTable> tableTypes;

// Design units
const MetaTypes<KZxTemplate, KZxComplexTemplate, KZxDesignUnit> containerTypes;

// Format and export-status attributes
const MetaTypes<KZxDimFormatOverrideAttr, KZxExportStatusAttr> formatTypes;
KZxExportStatusMigrator exportStatusMigrator;

// External parameter folders
const MetaTypes<KZxExternalParamMgr, KZxExternalParamFolder> externalFolderTypes;

// Groups, instances, nodes, objects and the parameter-cache updater
const MetaTypes<KZxGroup, KZxInstance> packagingTypes;
const MetaTypes<KZxFlagsValueAttribute, KZxBvxAttributeCollector, KZxParamCacheUpdater> nodeHelperTypes;

// Style overrides
const MetaTypes<KZxStyleOverride, KZxStyleOverrideTemplate> styleTypes;

// Variable equations
const MetaTypes<KZxVariableEquation, KZxVariableEquationConstraint> variableEquationTypes;

// Solvers
const MetaTypes<KZxSolver> solverTypes;

// States
const MetaTypes<KZxState, KZxStateCollector, KZxStateSet, KZxStopNode> stateTypes;

// Templates and their arguments
const MetaTypes<KZxPrimitiveTemplate, KZxTemplateAssociationAttribute> templateTypes;
const MetaTypes<KZxTemplateArg, KZxTemplateArgInfo, KZxTemplateArgPreviewHint> argumentTypes;

// Tolerances
const MetaTypes<KZxToleranceOverrideAttr, KZxToleranceSetting, KZxToleranceMgr> toleranceTypes;

// Transforms
KZxRemoveLeakedTransforms leakedTransformsMigrator;
const MetaTypes<KZxTransform, KZxTransformValueAttribute, KZxTransformAdjustor, KZxTransformer> transformTypes;

// Undirected constraints
const MetaTypes<KZxUndirectedConstraint> undirectedTypes;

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
KZxTokenizers tokenizers;
KZxProcessWide<KZxUnitLanguages> unitLanguages;

} // namespace
