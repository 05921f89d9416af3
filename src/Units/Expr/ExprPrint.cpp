// An expression as text that parses again.

#include <vexadil/expr/ExprLeaves.h>
#include <vexadil/expr/ExprOperators.h>
#include <vexadil/units/Catalogue.h>
#include <vexadil/units/ParserUtil.h>
#include <vexadil/units/UnitComplex.h>
#include <vexadil/values/Scalar.h>

#include <Units/Expr/Arithmetic.h>
#include <Units/Expr/BuiltinFunctions.h>

#include <Hqx/ScopedValue.h>
#include <Hqx/Util.h>

namespace {

using enum KZxUnitEquationParser::StringCacheEnum;
using Word = KZxUnitEquationParser::StringCacheEnum;

/// The module that a call without a path is shown under.
constexpr wchar_t kDefaultModule[] = L"VBA";

// The comma fold appends the words from left to right, so the arguments stand in the order of the
// text.
void Append(std::wstring& text, std::same_as<Word> auto... words) {
    ((text += KZxUnitEquationParser::StringCache(words)), ...);
}

// Uses the node's unit without a test, so the node must have one. Variables and parentheses ask
// UnitOverride before they call this.
bool AppendUnit(const KZxExprTree& node, const KZxUnitContext& context, std::wstring& text, double value = 0.0) {
    return node.Unit()->ReconstructString(context, text, value, KZxUnitSimple::UnitsOnly);
}

/// In parentheses. A failure ends the list but still closes it.
bool AppendArguments(KZxExprTree::Operands arguments, const KZxUnitContext& context, std::wstring& text) {
    Append(text, kOpenParenthesis);
    bool isComplete = true;
    for (std::size_t i = 0; i < arguments.size() && isComplete; ++i) {
        if (i > 0)
            Append(text, kArgumentSeparator);
        // Text already appended stays in place after a failure, so callers must go by the answer
        // and not by the text.
        isComplete = arguments[i]->ReconstructString(context, text);
    }
    Append(text, kCloseParenthesis);
    return isComplete;
}

/// An expression followed by bare units. A failure leaves the list open.
bool AppendExpressionAndUnits(KZxExprTree::Operands arguments, const KZxUnitContext& context, std::wstring& text) {
    Append(text, kOpenParenthesis);
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        if (i > 0)
            Append(text, kArgumentSeparator);
        // Only the first operand is written as an expression. Those after it stand for their
        // units, so their own values are not printed.
        if (!(i == 0 ? arguments[i]->ReconstructString(context, text) : AppendUnit(*arguments[i], context, text, 1.0)))
            return false;
    }
    Append(text, kCloseParenthesis);
    return true;
}

Word SignOf(KZxExprBinaryOp::Operation operation) {
    // In the order of the operations.
    constexpr Word kSigns[] = {kPlusSign, kMinusSign, kMultiplySign, kDivideSign, kRemainderSign, kPowerSign};
    // The operation is the index: the fifth entry, at 4, is the remainder, as in the order used
    // for export.
    return kSigns[static_cast<std::size_t>(operation)];
}

bool IsRadian(const KZxUnitComplex& unit) {
    // A unit of several factors has no lone one and fails here. The power must be 1 within the
    // tolerance, so a squared radian is not accepted either.
    const KZxUnitSimple* lone = unit.LoneFactor();
    return lone && lone->RegisteredIndex() == KZxUnitRadian::kRegisteredIndex &&
           std::fabs(lone->PartialPower() - 1.0) < kExprTolerance;
}

} // namespace

bool KZxExprNumeric::ReconstructString(const KZxUnitContext& context, std::wstring& text) {
    KZxUnitDisplaySettings* settings = context.DisplaySettings();
    // Runs once more on a copy of the context with default settings. The second call finds them
    // set, so it goes no deeper, and the local `defaults` outlive it.
    if (!settings) {
        KZxUnitDisplaySettings defaults;
        KZxUnitContext withDefaults = context;
        withDefaults.SetDisplaySettings(&defaults);
        // Named with its class so that a KZxExprConstant does not come back through its own
        // override.
        return KZxExprNumeric::ReconstructString(withDefaults, text);
    }

    // The settings belong to the context and serve the rest of the expression too. This puts them
    // back on return, so one number's precision does not carry over to the next.
    const HqxScopedValue restored(*settings, *settings);
    const bool hasPrecision = m_precision != kNoPrecision;
    // General and angular precision change only if the settings ask for the number's own precision
    // to be used again.
    if (hasPrecision && settings->GetReuseInitialPrecision()) {
        settings->SetGeneralPrecision(m_precision);
        settings->SetAngularPrecision(m_precision);
    }
    if (m_valueFormat != KZxUnit::kDecimalLength) {
        settings->SetEnglishLengthDisplay(m_valueFormat);
        // For a length format other than decimal the stored precision also sets the fractions, and
        // here GetReuseInitialPrecision is not asked.
        if (hasPrecision)
            settings->SetFractionalPowerOfTwo(m_precision);
    }
    m_unit->ReconstructString(context, text, m_coreValue, KZxUnitSimple::ValueAndUnits);
    return true;
}

bool KZxExprConstant::ReconstructString(const KZxUnitContext& context, std::wstring& text) {
    constexpr std::pair<double, Word> kNames[] = {
        {kPi, kPiName}, {kE, kEName}, {kGravity, kGravityName}, {kSpeedOfLight, kSpeedOfLightName}};
    for (const auto& [value, name] : kNames) {
        // Matched by value and not by the stored name, so a known constant is written with the
        // parser's own word for it. The stored name serves only when no value fits.
        if (!HqxUtil::FUZZ_EQ(GetCoreValue(), value, kExprTolerance))
            continue;
        Append(text, name);
        // Pi alone can be followed by a unit, and only by a plain radian. With any other unit just
        // the name is written.
        if (name != kPiName || !IsRadian(*m_unit))
            return true;
        Append(text, kSeparator);
        return AppendUnit(*this, context, text);
    }
    text += m_name;
    return true;
}

bool KZxExprVariable::ReconstructString(const KZxUnitContext& context, std::wstring& text) {
    // The placeholder name marks the gap in the text, and the false answer stops the operators
    // around it.
    if (!m_variable.HasTarget()) {
        text += KZxUnitParserUtil::GetUnknownVariableName();
        return false;
    }
    text += m_variable->GetName();
    if (UnitOverride()) {
        Append(text, kSeparator);
        AppendUnit(*this, context, text);
    }
    return true;
}

bool KZxExprUnaryMinusOp::ReconstructString(const KZxUnitContext& context, std::wstring& text) {
    // Adds no parentheses of its own: those in the expression are nodes and print themselves.
    Append(text, kMinusSign);
    return Left()->ReconstructString(context, text);
}

bool KZxExprParenOp::ReconstructString(const KZxUnitContext& context, std::wstring& text) {
    Append(text, kOpenParenthesis, kSeparator);
    if (!Left()->ReconstructString(context, text))
        return false;
    Append(text, kSeparator, kCloseParenthesis);
    // The unit follows the closing parenthesis with no separator, unlike the unit after a
    // variable's name.
    return !UnitOverride() || AppendUnit(*this, context, text);
}

bool KZxExprBinaryOp::ReconstructString(const KZxUnitContext& context, std::wstring& text) {
    // Outside curve equations the unit at the end of a bare base would take the exponent for itself.
    const bool bracketsBase = GetOperation() == Operation::kPower && !Ylm::Cast<KZxExprParenOp>(Left()) &&
                              context.EquationType() != KZxUnitContext::kCurveEquation;
    // A base x raised to 2 comes out with x in parentheses. A base that is a KZxExprParenOp
    // already prints its pair and gets no second one.
    if (bracketsBase)
        Append(text, kOpenParenthesis);
    // Returns at once, so a parenthesis opened for the base stays open in the failed text.
    if (!Left()->ReconstructString(context, text))
        return false;
    if (bracketsBase)
        Append(text, kCloseParenthesis);
    Append(text, kSeparator, SignOf(GetOperation()), kSeparator);
    return Right()->ReconstructString(context, text);
}

bool KZxExprFunctionOp::ReconstructString(const KZxUnitContext& context, std::wstring& text) {
    // A function without a name in the table prints only its argument list.
    if (const std::optional<Word> name = BuiltinFunction(m_functionId).name)
        Append(text, *name);
    return m_functionId == kInUnits ? AppendExpressionAndUnits(m_operands, context, text)
                                    : AppendArguments(m_operands, context, text);
}

bool KZxExprExternalFunctionOp::ReconstructString(const KZxUnitContext& context, std::wstring& text) {
    // The text after the bar is left out. A function Area without a path is written as VBA:Area,
    // followed by its arguments.
    const std::wstring path = GetNameBeforeBar();
    text += (path.empty() ? kDefaultModule : path) + L':' + m_functionName;
    return AppendArguments(m_operands, context, text);
}
