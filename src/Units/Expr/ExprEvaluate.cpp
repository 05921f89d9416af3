// The value of an expression.

#include <vexadil/expr/ExprLeaves.h>
#include <vexadil/expr/ExprOperators.h>
#include <vexadil/units/Catalogue.h>
#include <vexadil/units/UnitComplex.h>
#include <vexadil/units/UnitManager.h>
#include <vexadil/units/UnitSystem.h>
#include <vexadil/values/Real.h>

#include <Units/Expr/Arithmetic.h>
#include <Units/Expr/BuiltinFunctions.h>
#include <Units/Expr/ExprProgram.h>

#include <limits>
#include <unordered_map>

namespace {

// Computes an expression's value as a double by walking its tree, with the returned bool telling
// whether that worked. An operator first runs its ready program; failing that it goes through
// EvaluateSlowly, which obtains a program or falls back on evaluating the operands recursively.
// The leaves end the recursion, and a variable there applies the context's lookup and unit system.
// Calls choose by function id, and a units call evaluates its argument both in the caller's
// context and in a system built from its other operands.
template <class Operation>
bool EvaluateBinary(const KZxExprBinaryOp& node, double& result, KZxCoreEvaluateCtx* context, Operation operation) {
    double left = 0.0;
    double right = 0.0;
    // The left operand goes first, and if it fails neither the right operand nor the operation
    // runs, so result keeps what it held.
    return node.Left()->CoreEvaluate(left, context) && node.Right()->CoreEvaluate(right, context) &&
           Calculate(result, operation, left, right);
}

/// Runs the operator's program, which this makes or renews as needed, or evaluates the operator node by node with
/// `nodes`. Kept apart from the run of a ready program, which then needs no frame of its own.
template <class Nodes>
[[gnu::noinline]] bool EvaluateSlowly(KZxExprTree& root, bool& wasEvaluated, KZxExprProgramOwner& program,
                                      double& result, KZxCoreEvaluateCtx* context, Nodes nodes) {
    if (const KZxExprProgram* made = KZxExprProgram::Of(root, wasEvaluated, program))
        return made->Run(result, context);
    return nodes();
}

} // namespace

KZxCoreEvaluateCtx::KZxCoreEvaluateCtx(const KZxUnitContext& context) : segment(Ylm::SegmentOf(context.Manager())) {}

// Gives 1.0 when there is no context, no system or no angle unit, and for an angle unit other than
// the degree.
double AngleFactor(const KZxCoreEvaluateCtx* context) {
    if (!context || !context->unitSystem)
        return 1.0;
    const YlmRef<KZxUnitSimple> angle = context->unitSystem->Angle();
    // HasTarget must come first, since a system without an angle unit leaves nothing to
    // dereference.
    const bool isDegree = angle.HasTarget() && angle->RegisteredIndex() == KZxUnitDegree::kRegisteredIndex;
    return isDegree ? angle->Convert(KZxUnitContext::WithoutDocument()) : 1.0;
}

// The unit is dereferenced unchecked, so callers must pass a real one. Variables pass display as
// true to get a value in the system's units; EvaluateInUnits passes false to go back to a core
// value.
double ConvertBySystem(double value, bool display, KZxUnitComplex* unit, KZxUnitSystem* system) {
    const YlmOwned<KZxUnitComplex> converted(unit->ConvertToSystem(Ylm::TransientSegment(), system));
    const KZxUnitContext& context = KZxUnitContext::WithoutDocument();
    return display ? converted->DisplayEvaluate(context, value) : converted->CoreEvaluate(context, value);
}

// The default ignores the direction and gives the plain value; a number overrides it to adjust by
// its unit.
bool KZxExprTree::ZeroAdjustCoreEvaluate(bool /*toUnit*/, double& result, KZxCoreEvaluateCtx* context) {
    return CoreEvaluate(result, context);
}

// Leaves

bool KZxExprNumeric::CoreEvaluate(double& result, KZxCoreEvaluateCtx* /*context*/) {
    result = m_coreValue;
    return true;
}

bool KZxExprNumeric::ZeroAdjustCoreEvaluate(bool toUnit, double& result, KZxCoreEvaluateCtx* /*context*/) {
    result = m_unit->ZeroAdjust(toUnit, m_coreValue);
    return true;
}

// A variable that is not a KZxReal fails with 0.0. Otherwise the value is settled in order: the
// nominal value, then the lookup's replacement, then conversion to the context's system.
bool KZxExprVariable::CoreEvaluate(double& result, KZxCoreEvaluateCtx* context) {
    const KZxReal* real = Ylm::Cast<KZxReal>(m_variable);
    result = real ? real->GetNominalValue() : 0.0;
    if (!real || !context)
        return real != nullptr;

    if (context->lookup)
        result = context->lookup(context->lookupData, real);
    // A variable without a unit type has nothing to convert, so its value stands in whatever
    // system is set.
    if (!context->unitSystem || !real->GetUnitType())
        return true;
    // Calculate takes an operation on two operands, so the converter ignores its second one and
    // the call fills that place with 0.0.
    const auto convert = [&](double value, double) {
        return ConvertBySystem(value, true, real->GetUnitType(), context->unitSystem);
    };
    return Calculate(result, convert, result, 0.0);
}

// Operators

const KZxExprProgram* KZxExprUnaryOp::Program() {
    return KZxExprProgram::Of(*this, m_wasEvaluated, m_program);
}

bool KZxExprUnaryMinusOp::CoreEvaluate(double& result, KZxCoreEvaluateCtx* context) {
    if (const KZxExprProgram* program = KZxExprProgram::IfReady(m_program))
        return program->Run(result, context);
    return EvaluateSlowly(*this, m_wasEvaluated, m_program, result, context, [this, &result, context] {
        double operand = 0.0;
        // Negation is a product with -1.0, so an operand of 3 gives -3 and the outcome passes
        // through Calculate like that of other operators.
        return Left()->CoreEvaluate(operand, context) && Calculate(result, std::multiplies(), operand, -1.0);
    });
}

bool KZxExprParenOp::CoreEvaluate(double& result, KZxCoreEvaluateCtx* context) {
    if (const KZxExprProgram* program = KZxExprProgram::IfReady(m_program))
        return program->Run(result, context);
    // Parentheses hand on the operand's value and success unchanged, with no Calculate step of
    // their own.
    return EvaluateSlowly(*this, m_wasEvaluated, m_program, result, context,
                          [this, &result, context] { return Left()->CoreEvaluate(result, context); });
}

bool KZxExprPlusOp::CoreEvaluate(double& result, KZxCoreEvaluateCtx* context) {
    if (const KZxExprProgram* program = KZxExprProgram::IfReady(m_program))
        return program->Run(result, context);
    return EvaluateSlowly(*this, m_wasEvaluated, m_program, result, context,
                          [this, &result, context] { return EvaluateBinary(*this, result, context, KZxSum()); });
}

bool KZxExprBinaryMinusOp::CoreEvaluate(double& result, KZxCoreEvaluateCtx* context) {
    if (const KZxExprProgram* program = KZxExprProgram::IfReady(m_program))
        return program->Run(result, context);
    return EvaluateSlowly(*this, m_wasEvaluated, m_program, result, context,
                          [this, &result, context] { return EvaluateBinary(*this, result, context, std::minus()); });
}

bool KZxExprMultOp::CoreEvaluate(double& result, KZxCoreEvaluateCtx* context) {
    if (const KZxExprProgram* program = KZxExprProgram::IfReady(m_program))
        return program->Run(result, context);
    return EvaluateSlowly(*this, m_wasEvaluated, m_program, result, context,
                          [this, &result, context] { return EvaluateBinary(*this, result, context, KZxProduct()); });
}

bool KZxExprModuloOp::CoreEvaluate(double& result, KZxCoreEvaluateCtx* context) {
    if (const KZxExprProgram* program = KZxExprProgram::IfReady(m_program))
        return program->Run(result, context);
    return EvaluateSlowly(*this, m_wasEvaluated, m_program, result, context, [this, &result, context] {
        // The remainder takes the sign of the left operand: -7 and 3 give -1, not 2.
        return EvaluateBinary(*this, result, context, [](double x, double y) { return std::fmod(x, y); });
    });
}

bool KZxExprPowerOp::CoreEvaluate(double& result, KZxCoreEvaluateCtx* context) {
    if (const KZxExprProgram* program = KZxExprProgram::IfReady(m_program))
        return program->Run(result, context);
    return EvaluateSlowly(*this, m_wasEvaluated, m_program, result, context,
                          [this, &result, context] { return EvaluateBinary(*this, result, context, Power); });
}

bool KZxExprDivOp::CoreEvaluate(double& result, KZxCoreEvaluateCtx* context) {
    if (const KZxExprProgram* program = KZxExprProgram::IfReady(m_program))
        return program->Run(result, context);
    return EvaluateSlowly(*this, m_wasEvaluated, m_program, result, context, [this, &result, context] {
        double dividend = 0.0;
        double divisor = 0.0;
        if (Left()->CoreEvaluate(dividend, context) && Right()->CoreEvaluate(divisor, context) &&
            !IsZeroDivisor(divisor))
            return Calculate(result, std::divides(), dividend, divisor);
        // Reached when an operand fails or the divisor counts as zero, as in 6 / 0. The result is
        // then the largest double along with false, so callers must heed the return value.
        result = std::numeric_limits<double>::max();
        return false;
    });
}

// Calls

const KZxExprProgram* KZxExprVarLenOp::Program() {
    return KZxExprProgram::Of(*this, m_wasEvaluated, m_program);
}

// The fallback for calls that don't override it: success with 0.0, whatever the operands are.
bool KZxExprVarLenOp::CoreEvaluate(double& result, KZxCoreEvaluateCtx* /*context*/) {
    result = 0.0;
    return true;
}

bool KZxExprFunctionOp::CoreEvaluate(double& result, KZxCoreEvaluateCtx* context) {
    // A units call skips the program because it has to evaluate its argument twice and share
    // results through the context, which CheckAndEvaluateInUnits does.
    if (const KZxExprProgram* program = m_functionId != kInUnits ? Program() : nullptr)
        return program->Run(result, context);
    // This comes before the check for operands because a random number needs none.
    if (m_functionId == kRandom) {
        result = RandomNumber();
        return true;
    }
    if (m_operands.empty())
        return false;
    if (m_functionId == kInUnits)
        return CheckAndEvaluateInUnits(result, context ? *context : KZxCoreEvaluateCtx());
    double x = 0.0;
    if (!m_operands[0]->CoreEvaluate(x, context))
        return false;
    if (m_functionId != kPow && m_functionId != kMax && m_functionId != kMin)
        return EvaluateOneArgument(BuiltinFunction(m_functionId), m_functionId, x, result, context, KZxArithmetic());

    // With a single operand these three give it back, so a maximum of just 5 is 5. Operands after
    // the second are never evaluated.
    if (m_operands.size() == 1) {
        result = x;
        return true;
    }
    double w = 0.0;
    return m_operands[1]->CoreEvaluate(w, context) && EvaluateTwoArguments(m_functionId, x, w, result, KZxArithmetic());
}

// Keyed by the call's node; an empty optional records a failure, so that a failed call isn't tried
// again either.
struct KZxCoreEvaluateCtx::KnownResults : std::unordered_map<const KZxExprFunctionOp*, std::optional<double>> {};

/// The argument must evaluate in the caller's units as well as in the call's own. Nested calls would double the work
/// at each level, but what a call gives in its own units does not depend on its caller's, so that is worked out once.
bool KZxExprFunctionOp::CheckAndEvaluateInUnits(double& result, KZxCoreEvaluateCtx context) {
    // Serves only when no enclosing call supplied a map. The context is a copy, so the pointer to
    // this local never reaches the caller's context.
    KZxCoreEvaluateCtx::KnownResults outermost;
    if (!context.m_knownResults)
        context.m_knownResults = &outermost;

    double value = 0.0;
    if (!m_operands[0]->CoreEvaluate(value, &context))
        return false;
    auto& known = *context.m_knownResults;
    // With three calls nested directly, the innermost argument is evaluated 4 times instead of 8.
    // The map is searched afresh after EvaluateInUnits, since nested calls may have added entries
    // meanwhile.
    if (!known.contains(this)) {
        const bool succeeded = EvaluateInUnits(value, &context);
        known[this] = succeeded ? std::optional(value) : std::nullopt;
    }
    // On failure result keeps its former value.
    result = known[this].value_or(result);
    return known[this].has_value();
}

bool KZxExprFunctionOp::EvaluateInUnits(double& result, KZxCoreEvaluateCtx* context) {
    if (m_operands.empty())
        return false;
    YlmSegment* transient = Ylm::TransientSegment();
    const auto system = Ylm::MakeOwned<KZxUnitSystemCustom>(transient);
    // Only the second and third operands name units, and one whose unit isn't simple is passed
    // over. With the argument alone the loop doesn't run and no unit is added.
    for (std::size_t i = 1; i < std::min<std::size_t>(m_operands.size(), 3); ++i) {
        if (KZxUnitSimple* unit = nullptr; m_operands[i]->Unit()->IsSimpleUnit(transient, unit))
            system->AddUnit(unit);
    }

    // Copying keeps the caller's unit system as it was while the lookup and the known results
    // carry over to the argument.
    KZxCoreEvaluateCtx inSystem = context ? *context : KZxCoreEvaluateCtx();
    inSystem.unitSystem = system.get();
    const auto toCore = [&](double value, double) { return ConvertBySystem(value, false, Unit(), system.get()); };
    double value = 0.0;
    // The argument is evaluated in the custom system first, then its value is converted back to
    // core by this call's own unit.
    return m_operands[0]->CoreEvaluate(value, &inSystem) && Calculate(result, toCore, value, 0.0);
}
