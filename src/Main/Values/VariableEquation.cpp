/*
 * Turns the text of one coordinate of a curve equation into an expression tree over a single curve
 * variable, then evaluates that tree, passes it to the host or prints it back. Making and checking
 * an equation share one path: a unit context that knows the curve variable is set up, the text is
 * parsed in it, and the dimension of the tree is compared with that of the coordinate. The
 * equation owns its tree, its unit and its variable, and evaluating writes to that variable for a
 * while. A constraint ties the equation to the parameters that its tree uses.
 */
#include <vexadil/expr/VariableEquation.h>

#include <vexadil/expr/ExprFunctions.h>
#include <vexadil/graph/Fragment.h>
#include <vexadil/parser/EquationParser.h>
#include <vexadil/parser/Token.h>
#include <vexadil/units/Catalogue.h>
#include <vexadil/units/UnitManager.h>
#include <vexadil/units/UnitSystem.h>
#include <vexadil/values/Real.h>

#include <Main/Startup/ClassDefinition.h>
#include <Units/Parser/Dimension.h>

#include <Hqx/ScopedValue.h>

KZX_DEFINE_CLASS(KZxVariableEquation, "3BD61A2C-18AC-4878-80FA-58D382B41E34", 0, kYlmConcreteClass);
KZX_DEFINE_CLASS(KZxVariableEquationConstraint, "A7E650BC-00EE-4E3F-B090-34B6BE2215AA", 0, kYlmConcreteClass);

namespace {

using namespace WuxEquationCurve;
using Unit = YlmOwned<KZxUnitComplex>;

// These are ids of strings, not names: the variable's name is fetched by id when it is made, and
// the text of an equation must use that fetched name.
constexpr std::uint32_t kNumberVariableName = 0x60120232;
constexpr std::uint32_t kLengthVariableName = 0x60120233;
constexpr std::uint32_t kAngleVariableName = 0x60120234;
constexpr std::int16_t kPrintedPrecision = 12;

// Evaluating and building the host's equation both report this one error, so a caller cannot tell
// a missing tree from a tree that failed to evaluate.
HqxResult EvaluationFailure() {
    return HqxError(kKZxCurveEvaluationFailed, "Main\\KZxVariableEquation", 881);
}

// Tells whether a coordinate is a length; if not, it is an angle. The index counts from 1. A
// parametric cylindrical curve has a length at 1, an angle at 2 and a length at 3, while an
// explicit equation gives a length in every system.
bool IsLength(EquationType type, CoordinateSystem system, int index) {
    return type == kExplicit || system == kCartesian || index == 1 || (system == kCylindrical && index == 3);
}

/// Null without a current unit system.
Unit CurrentUnit(bool isLength, const KZxUnitContext& context, YlmSegment* segment) {
    const YlmRef<KZxUnitSystem> system = context.CurrentUnitSystem();
    if (!system.HasTarget())
        return nullptr;
    return Unit(isLength ? system->InstanceLength(context, segment) : system->InstanceAngle(context, segment));
}

template <class SimpleUnit>
Unit CompoundOf(YlmSegment* segment) {
    return Ylm::MakeOwned<KZxUnitComplex>(segment, Ylm::New<SimpleUnit>(segment), false);
}

// The variable's unit follows from the curve, not from the coordinate: a plain number if
// parametric, otherwise a length in a Cartesian system and an angle in the rest. An explicit polar
// equation thus gives a length from an angle. The caller must take ownership of the result.
YlmRef<KZxReal> MakeCurveVariable(EquationType type, CoordinateSystem system, const KZxUnitContext& context,
                                  YlmSegment* segment) {
    const bool isNumber = type == kParametric;
    const bool isLength = system == kCartesian;
    const std::uint32_t name = isNumber ? kNumberVariableName : isLength ? kLengthVariableName : kAngleVariableName;
    // Without a current unit system this is null for an explicit curve. The making still fails
    // cleanly later, as ParseCoordinate needs the same system.
    Unit unit = isNumber ? CompoundOf<KZxUnitConstant>(segment) : CurrentUnit(isLength, context, segment);
    auto* variable = Ylm::New<KZxReal>(segment, YlmRef<KZxFragment>(), HqxResult::GetStringFromId(name), 1.0,
                                       unit.release(), false, nullptr, false, false);
    variable->SetCurveEquationVariable(true);
    return variable;
}

/// The context of one making, with all that hangs on it.
struct CurveContext {
    CurveContext() = default;
    CurveContext(const CurveContext&) = delete;
    CurveContext& operator=(const CurveContext&) = delete;
    // The context goes first because it refers to the two function contexts, which in turn refer
    // to their data. Members not yet filled are null, so a setup that stops halfway is released
    // too.
    ~CurveContext() {
        delete context;
        delete lookup;
        delete lookupData;
        delete modification;
        delete modificationData;
    }

    KZxUnitContext* context = nullptr;
    KZxExternalVariableLookupFunctionCtx* lookup = nullptr;
    KZxVariableEquationLookupFnData* lookupData = nullptr;
    KZxExpressionModificationFunctionCtx* modification = nullptr;
    KZxVariableEquationExpressionModificationFnData* modificationData = nullptr;
};

// A tree without operands has depth 1; a sum of a number and a product of two numbers has depth 3.
std::uint32_t DepthOf(const KZxExprTree& tree) {
    std::uint32_t deepest = 0;
    for (const YlmOwned<KZxExprTree>& operand : tree.GetOperands())
        deepest = std::max(deepest, DepthOf(*operand));
    return deepest + 1;
}

YlmOwned<KZxExprTree> ParseCoordinate(const std::wstring& text, bool isLength, const YlmRef<KZxFragment>& fragment,
                                      const KZxUnitContext& context) {
    const Unit expected = CurrentUnit(isLength, context, Ylm::SegmentOf(fragment));
    if (!expected)
        return nullptr;
    KZxExprTree* parsed = nullptr;
    KZxParserResult result;
    const int status =
        KZxUnitEquationParser::ParseExpression(fragment, text, parsed, expected.get(), result, context, true);
    // Owned before the status is looked at, so that a tree left behind by a failed parse is
    // released as well. A status of zero means failure.
    YlmOwned<KZxExprTree> tree(parsed);
    // The unit factors that were written out have made it deeper than the parser saw it.
    return status != 0 && tree && DepthOf(*tree) <= KZxExprTree::kMaxDepth ? std::move(tree) : nullptr;
}

} // namespace

KZxVariableEquation::KZxVariableEquation() = default;

KZxVariableEquation::KZxVariableEquation(const YlmStream* stream) : KZxState(stream) {}

// Takes over the root, the unit and the variable, so the caller must have released them from any
// other owner.
KZxVariableEquation::KZxVariableEquation(const YlmRef<KZxFragment>& fragment, std::wstring name, KZxExprTree* root,
                                         KZxUnitComplex* unit, const YlmRef<KZxReal>& variable,
                                         std::wstring originalEquation, bool showUnits)
    : KZxState(fragment), m_name(std::move(name)), m_variable(variable.GetTarget()), m_root(root), m_unit(unit),
      m_originalEquation(std::move(originalEquation)), m_showUnits(showUnits) {}

KZxVariableEquation::~KZxVariableEquation() = default;

bool KZxVariableEquation::MakeCoordinateEquation(const std::wstring& text, EquationType type, CoordinateSystem system,
                                                 int index, const YlmRef<KZxFragment>& fragment,
                                                 const YlmRef<KZxUnitManager>& manager,
                                                 YlmRef<KZxVariableEquation>& result, bool showUnits) {
    result = nullptr;
    // Everything is made in a local equation first. Only after success do its parts move to a new
    // one in the fragment's segment, so a failure leaves the result null.
    KZxVariableEquation made;
    if (!made.Make(text, type, system, index, fragment, manager, true))
        return false;
    result = Ylm::New<KZxVariableEquation>(Ylm::SegmentOf(fragment), fragment, made.m_name, made.m_root.release(),
                                           made.m_unit.release(), made.m_variable.release(), text, showUnits);
    return true;
}

bool KZxVariableEquation::MakeCoordinateEquation(const std::wstring& text, EquationType type, CoordinateSystem system,
                                                 int index, const YlmRef<KZxFragment>& fragment,
                                                 const YlmRef<KZxUnitManager>& manager, bool showUnits) {
    // On failure this equation keeps its former tree, variable, original text and unit setting.
    if (!Make(text, type, system, index, fragment, manager, true))
        return false;
    m_originalEquation = text;
    m_showUnits = showUnits;
    return true;
}

// Runs the whole making on a temporary that is then dropped, and asks the fragment for no name.
bool KZxVariableEquation::IsValidCoordinateEquation(const std::wstring& text, EquationType type,
                                                    CoordinateSystem system, int index,
                                                    const YlmRef<KZxFragment>& fragment,
                                                    const YlmRef<KZxUnitManager>& manager) {
    return KZxVariableEquation().Make(text, type, system, index, fragment, manager, false);
}

bool KZxVariableEquation::Make(const std::wstring& text, EquationType type, CoordinateSystem system, int index,
                               const YlmRef<KZxFragment>& fragment, const YlmRef<KZxUnitManager>& manager,
                               bool wantName) {
    std::wstring name;
    KZxExprTree* root = nullptr;
    KZxUnitComplex* unit = nullptr;
    YlmRef<KZxReal> variable;
    // Works on locals, so that the members change only once every check has passed.
    if (!MakeCoordinateEquationInternals(text, type, system, index, fragment, manager, wantName, name, root, unit,
                                         variable))
        return false;
    m_name = std::move(name);
    m_unit.reset(unit);
    // The former tree is dropped before the former variable, to which it may refer.
    m_root.reset(root);
    m_variable.reset(variable.GetTarget());
    return true;
}

bool KZxVariableEquation::MakeCoordinateEquationInternals(const std::wstring& text, EquationType type,
                                                          CoordinateSystem system, int index,
                                                          const YlmRef<KZxFragment>& fragment,
                                                          const YlmRef<KZxUnitManager>& manager, bool wantName,
                                                          std::wstring& name, KZxExprTree*& root, KZxUnitComplex*& unit,
                                                          YlmRef<KZxReal>& variable) {
    // On success the caller owns root, unit and variable. On failure all three are null, whatever
    // step refused the text.
    root = nullptr;
    unit = nullptr;
    variable = nullptr;
    if (!fragment.HasTarget())
        return false;
    if (wantName)
        name = fragment->GetEquationName();

    YlmSegment* segment = Ylm::SegmentOf(fragment);
    CurveContext curve;
    MakeEquationCurveUnitContext(segment, fragment, manager, type, system, variable, curve.context, curve.lookup,
                                 curve.lookupData, curve.modification, curve.modificationData);
    // Takes the variable out of the output parameter, so that an early return releases it and the
    // caller sees null. The tree is declared later and is therefore destroyed before the variable
    // it may refer to.
    YlmOwned<KZxReal> curveVariable(std::exchange(variable, nullptr).GetTarget());

    const bool isLength = IsLength(type, system, index);
    YlmOwned<KZxExprTree> tree = ParseCoordinate(text, isLength, fragment, *curve.context);
    if (!tree)
        return false;
    Unit coordinateUnit = isLength ? CompoundOf<KZxLengthDocDef>(segment) : CompoundOf<KZxAngleDocDef>(segment);
    // Parsing alone does not settle the dimension. A text that comes out as a length is refused
    // here for the second coordinate of a parametric polar curve, which is an angle.
    const KZxDimension dimension(*tree, curve.context->TransientSegment());
    if (!dimension.IsSound() || !dimension.AgreesWith({*coordinateUnit, curve.context->TransientSegment()}))
        return false;

    // Ownership is given up only here, after the last check that can refuse the text.
    root = tree.release();
    unit = coordinateUnit.release();
    variable = curveVariable.release();
    return true;
}

// Fills the caller's pointers one at a time, so that each object has an owner as soon as it
// exists. The order matters: the variable needs the context's unit system, and the lookup data
// needs the finished variable.
void KZxVariableEquation::MakeEquationCurveUnitContext(
    YlmSegment* segment, const YlmRef<KZxFragment>& fragment, const YlmRef<KZxUnitManager>& manager, EquationType type,
    CoordinateSystem system, YlmRef<KZxReal>& variable, KZxUnitContext*& context,
    KZxExternalVariableLookupFunctionCtx*& lookup, KZxVariableEquationLookupFnData*& lookupData,
    KZxExpressionModificationFunctionCtx*& modification,
    KZxVariableEquationExpressionModificationFnData*& modificationData) {
    context = new KZxUnitContext(manager);
    variable = MakeCurveVariable(type, system, *context, segment);

    lookupData = new KZxVariableEquationLookupFnData{variable, fragment};
    lookup = new KZxExternalVariableLookupFunctionCtx{VariableEquationLookupFn, lookupData};
    context->SetLookupFnCtx(lookup);
    modificationData = new KZxVariableEquationExpressionModificationFnData{segment, fragment, context};
    modification = new KZxExpressionModificationFunctionCtx{VariableEquationExpressionModificationFn, modificationData};
    context->SetExprModFnCtx(modification);

    // The host's curves are smooth, and know none of these.
    std::set<int> excluded;
    // Excludes the whole range of ids, both ends included, so a function whose id is placed
    // between these two is excluded from curve equations too.
    for (std::uint32_t id = KZxExprFunctionOp::kFloor; id <= KZxExprFunctionOp::kInUnits; ++id)
        excluded.insert(static_cast<int>(id));
    context->SetExcludedFunctions(excluded);
    context->SetEquationType(KZxUnitContext::kCurveEquation);
}

// The curve variable is tried first and so hides a parameter of the same name in the fragment. A
// name found in neither place gives null.
YlmRef<KZxReal> KZxVariableEquation::VariableEquationLookupFn(void* data, const std::wstring& name) {
    const auto& [variable, fragment] = *static_cast<const KZxVariableEquationLookupFnData*>(data);
    if (variable.HasTarget() && variable->GetName() == name)
        return variable;
    return fragment.HasTarget() ? YlmRef<KZxReal>::DownCastFrom(fragment->FindVariable(name)) : nullptr;
}

// The tree reads the curve variable's nominal value, so evaluating means setting that value for a
// moment. Two evaluations of one equation must therefore not overlap. The output is written only
// on success.
HqxResult KZxVariableEquation::CoreEvaluate(double t, double& value) {
    if (m_root && m_variable) {
        // The former value is captured before t is set, and comes back on every way out, also
        // after a failure. A variable at 1.0 evaluated at 0.25 holds 0.25 only during the call.
        const HqxScopeExit restore([this, former = m_variable->GetValue()] { m_variable->SetNominalValue(former); });
        m_variable->SetNominalValue(t);
        if (double result = 0.0; m_root->CoreEvaluate(result, nullptr)) {
            value = result;
            return {};
        }
    }
    return EvaluationFailure();
}

HqxResult KZxVariableEquation::MakeHostEquation(Wuxequation& equation) {
    return m_root && m_variable ? m_root->MakeHostEquation(equation, m_variable.get()) : EvaluationFailure();
}

// Builds the text from the tree, not from the stored original, so it can differ from what was
// typed. Without a tree, or if rebuilding fails, the text is empty.
void KZxVariableEquation::GetEquationString(const YlmRef<KZxUnitManager>& manager, std::wstring& text) const {
    text.clear();
    KZxUnitContext context(manager);
    context.SetEquationType(KZxUnitContext::kCurveEquation);
    // Works on a copy, so the precision set below does not alter the settings that the context
    // came with.
    KZxUnitDisplaySettings settings = context.DisplaySettings() ? *context.DisplaySettings() : KZxUnitDisplaySettings();
    settings.SetGeneralPrecision(kPrintedPrecision);
    settings.SetAngularPrecision(kPrintedPrecision);
    settings.SetTrailingZero(false);
    context.SetDisplaySettings(&settings);
    if (m_root && !m_root->ReconstructString(context, text))
        text.clear();
}

void KZxVariableEquation::GetParametersUsed(KZxReals* reals) const {
    // The curve variable is internal to the equation, so it is kept out of the parameters
    // reported, and with that out of the constraint's dependencies.
    const KZxReals excluded{m_variable.get()};
    if (m_root)
        m_root->GetParametersUsed(reals, &excluded);
}

void KZxVariableEquation::GetVariableName(std::wstring& name) const {
    name = m_variable ? m_variable->GetName() : std::wstring();
}

// The unit stays the variable's; the caller must not delete it. It is null when there is no
// variable.
KZxUnitComplex* KZxVariableEquation::GetVariableUnits() const {
    return m_variable ? m_variable->GetUnitType() : nullptr;
}

KZxUnitComplex* KZxVariableEquation::GetEquationUnits() const {
    return m_unit.get();
}

KZxNodeSet KZxVariableEquationConstraint::GetDeleteNominees() const {
    KZxNodeSet nominees = KZxNode::GetDeleteNominees();
    // Keeps only real parameters that are not derived, and of the user's parameters only those
    // also marked internal. An ordinary user parameter thus is not nominated for deletion along
    // with the constraint.
    nominees.remove_if([](const YlmRef<KZxNode>& node) {
        const auto* real = Ylm::Cast<KZxReal>(node);
        return !real || (real->IsUserParameter() && !real->IsInternalParameter()) || real->IsFlagOn(kDerived);
    });
    return nominees;
}

// Lists the parameters that the equation's tree uses, read from the tree at each call. Without an
// equation nothing is added.
void KZxVariableEquationConstraint::GetDependencies(KZxDependencies* dependencies) const {
    KZxReals reals;
    if (m_equation.HasTarget())
        m_equation->GetParametersUsed(&reals);
    for (const YlmRef<KZxReal>& real : reals)
        dependencies->emplace_back(real);
}

// The equation is what depends on this constraint, so parameters lead to the constraint and the
// constraint leads to the equation.
void KZxVariableEquationConstraint::GetDependents(KZxDependencies* dependents) const {
    dependents->emplace_back(m_equation);
}
