// An expression as an equation of the math library.

#include <vexadil/expr/ExprLeaves.h>
#include <vexadil/expr/ExprOperators.h>
#include <vexadil/values/Real.h>

#include <Units/Expr/BuiltinFunctions.h>

#include <Wux/Equation.h>

namespace {

using namespace WuxEquationCurve;

// Turns an expression tree into a Wuxequation by recursion: each node has its operands build their
// equations first, then joins them through a maker function into the caller's `out`. The
// `variable` handed down unchanged becomes the equation's own variable, while other real variables
// are frozen as constants. The first failure ends the walk and is passed up as it is, so the
// errors below tell which kind of node had no equation.
constexpr char kTreeSource[] = "Units\\ExprTree";
constexpr HqxError kNotAReal(kKZxCurveBadVariable, kTreeSource, 2390);
constexpr HqxError kNoValue(kKZxCurveBadVariable, kTreeSource, 2400);
constexpr HqxError kExternalCall(kKZxCurveExternalFunction, kTreeSource, 1986);
constexpr HqxError kNoArguments(kKZxCurveBadFunction, kTreeSource, 1441);
constexpr HqxError kNoCounterpart(kKZxCurveBadFunction, kTreeSource, 1545);
constexpr HqxError kRemainder(kKZxCurveModulo, "Units\\ExprBuiltinOp", 1134);

using BinaryMaker = HqxResult (*)(const Wuxequation& left, const Wuxequation& right, Wuxequation& out);

// Needs at least two operands and reads just the first two. The left side is built first, so its
// error wins when both would fail, and `out` is not touched until both sides are ready.
HqxResult ExportPair(BinaryMaker make, KZxExprTree::Operands operands, Wuxequation& out,
                     const YlmRef<KZxReal>& variable) {
    Wuxequation sides[2];
    for (std::size_t i = 0; i < std::size(sides); ++i) {
        if (HqxResult result = operands[i]->MakeHostEquation(sides[i], variable); !result.IsOk())
            return result;
    }
    return make(sides[0], sides[1], out);
}

} // namespace

HqxResult KZxExprNumeric::MakeHostEquation(Wuxequation& out, const YlmRef<KZxReal>& /*variable*/) {
    return MakeConstant(m_coreValue, out);
}

HqxResult KZxExprVariable::MakeHostEquation(Wuxequation& out, const YlmRef<KZxReal>& variable) {
    // This test stands before the comparison, so a variable that is not a KZxReal is refused even
    // if it is the one being solved for.
    if (!Ylm::Cast<KZxReal>(m_variable))
        return kNotAReal;
    if (m_variable == variable)
        return MakeEquationVar(out);
    double value = 0.0;
    // The value is read once, without a context. Later changes of the variable do not reach the
    // finished equation.
    return CoreEvaluate(value, nullptr) ? MakeConstant(value, out) : kNoValue;
}

HqxResult KZxExprParenOp::MakeHostEquation(Wuxequation& out, const YlmRef<KZxReal>& variable) {
    return Left()->MakeHostEquation(out, variable);
}

HqxResult KZxExprUnaryMinusOp::MakeHostEquation(Wuxequation& out, const YlmRef<KZxReal>& variable) {
    Wuxequation operand;
    const HqxResult result = Left()->MakeHostEquation(operand, variable);
    return result.IsOk() ? MakeUnaryMinusFn(operand, out) : result;
}

HqxResult KZxExprBinaryOp::MakeHostEquation(Wuxequation& out, const YlmRef<KZxReal>& variable) {
    // In the order of the operations.
    constexpr BinaryMaker kMakers[] = {MakePlusFn, MakeBinaryMinusFn, MakeMultFn, MakeDivFn, nullptr, MakePowFn};
    // The enumerator is the index, so the table must keep one entry for each operation. The null
    // entry belongs to the remainder, which is refused before any operand is exported.
    const BinaryMaker make = kMakers[static_cast<std::size_t>(GetOperation())];
    return make ? ExportPair(make, m_operands, out, variable) : kRemainder;
}

HqxResult KZxExprFunctionOp::MakeHostEquation(Wuxequation& out, const YlmRef<KZxReal>& variable) {
    if (m_operands.empty())
        return kNoArguments;
    if (m_functionId == kPow && m_operands.size() > 1)
        return ExportPair(MakePowFn, m_operands, out, variable);

    Wuxequation argument;
    if (HqxResult result = m_operands[0]->MakeHostEquation(argument, variable); !result.IsOk())
        return result;
    // With a single argument `pow` gives that argument back, so its equation is passed on
    // unchanged.
    if (m_functionId == kPow) {
        out = argument;
        return {};
    }
    // Looked up after the argument is built, so an error inside the argument is reported ahead of
    // kNoCounterpart.
    const KZxBuiltinFunction::CurveMaker make = BuiltinFunction(m_functionId).curve;
    return make ? make(argument, out) : kNoCounterpart;
}

HqxResult KZxExprExternalFunctionOp::MakeHostEquation(Wuxequation& /*out*/, const YlmRef<KZxReal>& /*variable*/) {
    return kExternalCall;
}
