/*
 * Builds expression trees from a chain of tokens by recursive descent, from sums through products
 * to single operands. The levels share `m_last`: each continues at the token after it and hands
 * back a subtree with its depth. An empty subtree with `m_last` unmoved means that nothing starts
 * there, while one with `m_last` moved means that the parse broke off midway. ParseChain and
 * ParseCall turn the second case into `m_hasFailed`, which stops the loops. A chain may still
 * return its left part after a failure, so callers must look at both.
 */
#include <Units/Parser/Grammar.h>

#include <vexadil/expr/ExprLeaves.h>
#include <vexadil/expr/ExprOperators.h>
#include <vexadil/units/Catalogue.h>
#include <vexadil/units/ParserUtil.h>
#include <vexadil/values/Real.h>

#include <Hqx/ScopedValue.h>

#include <algorithm>

namespace {

using Grammar = KZxExpressionGrammar;
using Token = KZxExprToken;
using Tree = YlmOwned<KZxExprTree>;

// The operands are moved from although they come as plain references, so the caller gives its
// trees up here.
template <class Operator, class... Operands>
Tree MakeOperator(YlmSegment* segment, Operands&... operands) {
    return Ylm::MakeOwnedAdopting<Operator>(segment, nullptr, std::move(operands)...);
}

Tree MakeBinaryOperator(YlmSegment* segment, Token::TokenIdentifier sign, Tree& left, Tree& right) {
    switch (sign) {
    case Token::Plus:
        return MakeOperator<KZxExprPlusOp>(segment, left, right);
    case Token::Minus:
        return MakeOperator<KZxExprBinaryMinusOp>(segment, left, right);
    case Token::Mult:
        return MakeOperator<KZxExprMultOp>(segment, left, right);
    case Token::Div:
        return MakeOperator<KZxExprDivOp>(segment, left, right);
    case Token::Modulo:
        return MakeOperator<KZxExprModuloOp>(segment, left, right);
    // A sign without a case of its own becomes a power, so one added to the lists given to
    // ParseChain needs a case here.
    default:
        return MakeOperator<KZxExprPowerOp>(segment, left, right);
    }
}

/// The unit's one factor, if it has no other and no exponent.
const KZxUnitSimple* SimpleUnitOf(const KZxUnitComplex* unit) {
    const KZxUnitSimple* factor = unit ? unit->LoneFactor() : nullptr;
    return factor && factor->PartialPower() == 1.0 ? factor : nullptr;
}

/// A sign belongs to a temperature as it was written: minus five degrees Celsius are not minus 278 kelvin.
bool NegateTemperature(KZxExprTree& operand) {
    auto* number = Ylm::Cast<KZxExprNumeric>(&operand);
    const KZxUnitSimple* unit = number ? SimpleUnitOf(number->Unit()) : nullptr;
    // Kelvin is left to the ordinary minus operator, as its scale has no shifted zero to mirror
    // about.
    if (!Ylm::Cast<KZxUnitSimpleTemp>(unit) || Ylm::Cast<KZxUnitKelvin>(unit))
        return false;
    // Mirrors the value about the zero of its scale. With that zero at 273.15, 5 degrees are held
    // as 278.15 and become 273.15 - 5 = 268.15. The leaf stays a number, so a second minus mirrors
    // it back.
    const double zero = -1.0 * unit->ZeroAdjust(true, 0.0);
    number->SetCoreValue(zero - (number->GetCoreValue() - zero));
    return true;
}

} // namespace

Grammar::Subtree Grammar::ParseAdditive(Token* current, const KZxUnitComplex& defaultUnit) {
    return ParseChain(current, defaultUnit, &Grammar::ParseMultiplicative, {Token::Plus, Token::Minus});
}

// In a curve equation 2*3^2 is 2*9 = 18. Elsewhere the four operators share one level and go from
// left to right, which gives 6^2 = 36. A curve equation takes no modulo, so that sign stays
// unconsumed.
Grammar::Subtree Grammar::ParseMultiplicative(Token* current, const KZxUnitComplex& defaultUnit) {
    if (m_context.EquationType() == KZxUnitContext::kCurveEquation)
        return ParseChain(current, defaultUnit, &Grammar::ParsePower, {Token::Mult, Token::Div});
    // Stored equations count on a power binding no tighter than a product here.
    return ParseChain(current, defaultUnit, &Grammar::ParsePrimary,
                      {Token::Mult, Token::Div, Token::Modulo, Token::Power});
}

Grammar::Subtree Grammar::ParsePower(Token* current, const KZxUnitComplex& defaultUnit) {
    return ParseChain(current, defaultUnit, &Grammar::ParsePrimary, {Token::Power});
}

// Groups to the left: 8-3-2 becomes (8-3)-2 = 3, and each further operator makes the tree one
// level deeper.
Grammar::Subtree Grammar::ParseChain(Token* current, const KZxUnitComplex& defaultUnit, Level operand,
                                     std::initializer_list<Token::TokenIdentifier> operators) {
    Subtree left = (this->*operand)(current, defaultUnit);
    while (left && !m_hasFailed && std::ranges::count(operators, m_last->next->type) != 0) {
        const Token* const beforeSign = m_last;
        const Token::TokenIdentifier sign = m_last->next->type;
        // The sign is skipped without moving `m_last`, so it stays unconsumed if no operand
        // follows.
        Subtree right = (this->*operand)(beforeSign->next->next, defaultUnit);
        if (!right) {
            // An operand that broke off after consuming tokens fails the whole parse. If it
            // consumed none, the chain ends before the sign and leaves it to the caller.
            m_hasFailed |= m_last != beforeSign;
            break;
        }
        const std::uint32_t depth = std::max(left.depth, right.depth);
        if (FitsAbove(depth, beforeSign->next))
            left = {MakeBinaryOperator(m_segment, sign, left.root, right.root), depth + 1};
    }
    return left;
}

Grammar::Subtree Grammar::ParsePrimary(Token* current, const KZxUnitComplex& defaultUnit) {
    switch (current->type) {
    case Token::Minus:
        return ParseNegation(current, defaultUnit);
    case Token::OpenParen:
        return ParseParenthesis(current, defaultUnit);
    case Token::Number:
        return ParseNumber(current, defaultUnit);
    case Token::Name:
        return ParseName(current, defaultUnit);
    default:
        return {};
    }
}

// The operand is a primary, so a sign binds tighter than a power: -2^2 is (-2)^2 = 4. A
// temperature in parentheses is no plain number and gets the ordinary minus operator.
Grammar::Subtree Grammar::ParseNegation(Token* minus, const KZxUnitComplex& defaultUnit) {
    const HqxScopedValue nested(m_nesting, m_nesting + 1);
    if (IsNestedTooDeeply(minus))
        return {};
    // Consumed before the operand is read, so that a missing operand counts as a failure in an
    // enclosing chain.
    m_last = minus;
    Subtree operand = ParsePrimary(minus->next, defaultUnit);
    if (!operand || NegateTemperature(*operand.root))
        return operand;
    if (!FitsAbove(operand.depth, minus))
        return {};
    return {MakeOperator<KZxExprUnaryMinusOp>(m_segment, operand.root), operand.depth + 1};
}

Grammar::Subtree Grammar::ParseParenthesis(Token* open, const KZxUnitComplex& defaultUnit) {
    const HqxScopedValue nested(m_nesting, m_nesting + 1);
    if (IsNestedTooDeeply(open))
        return {};
    m_last = open;
    Subtree inner = ParseAdditive(open->next, defaultUnit);
    if (!inner)
        return {};
    if (m_last->next->type != Token::CloseParen) {
        // Going back to the parenthesis puts the blame on the first token inside it rather than on
        // the place where parsing stopped.
        SpoilTokenAfter(m_last = open);
        return {};
    }
    if (m_hasFailed || !FitsAbove(inner.depth, open))
        return {};
    m_last = m_last->next;
    return {MakeOperator<KZxExprParenOp>(m_segment, inner.root), inner.depth + 1};
}

Grammar::Subtree Grammar::ParseNumber(Token* number, const KZxUnitComplex& defaultUnit) {
    // Must come before the unit is parsed, which moves `m_last` further when it takes one.
    m_last = number;
    Unit written;
    ParseUnitExpression(number->next, written);
    const KZxUnitComplex& unit = written ? *written : defaultUnit;
    auto leaf = Ylm::MakeOwned<KZxExprNumeric>(m_segment, &unit, unit.CoreEvaluate(m_context, number->value),
                                               number->precision);
    leaf->SetValueFormat(number->valueFormat);
    leaf->SetAutoUnit(!written);
    return {std::move(leaf)};
}

// The order decides between equal names: a variable hides a function, and a function hides a
// constant. A function name without its parenthesis is not tried as a constant.
Grammar::Subtree Grammar::ParseName(Token* name, const KZxUnitComplex& defaultUnit) {
    if (Tree variable = ResolveVariable(name)) {
        m_last = name;
        return {std::move(variable)};
    }
    std::uint32_t argumentCount = 1;
    if (YlmOwned<KZxExprFunctionOp> call = ResolveFunction(name, defaultUnit, argumentCount))
        return ParseCall(name, std::move(call), argumentCount, defaultUnit);
    return ParseConstant(name);
}

Grammar::Subtree Grammar::ParseCall(Token* name, YlmOwned<KZxExprFunctionOp> call, std::uint32_t argumentCount,
                                    const KZxUnitComplex& defaultUnit) {
    const HqxScopedValue nested(m_nesting, m_nesting + 1);
    Token* lead = name->next;
    // Nothing is consumed yet, so the name itself remains the next token.
    if (lead->type != Token::OpenParen || lead->next->type == Token::End || IsNestedTooDeeply(name))
        return {};
    m_last = lead;

    int parsed = 0;
    // Stays 0 for a call without arguments, which then has depth 1 like a leaf.
    std::uint32_t depth = 0;
    do {
        const Token* const before = m_last;
        // `lead` is the opening parenthesis at first and a separator afterwards. Arguments are
        // numbered from 1.
        Subtree argument = ParseArgument(lead->next, *call, parsed + 1, defaultUnit);
        if (!argument) {
            m_hasFailed |= m_last != before;
            break;
        }
        ++parsed;
        depth = std::max(depth, argument.depth);
        call->AppendOperand(argument.root.release());
        lead = m_last->next;
    } while (!m_hasFailed && lead->type == Token::Separator);

    if (m_hasFailed || std::cmp_not_equal(parsed, argumentCount) || !FitsAbove(depth, name))
        return {};
    // Unlike a parenthesis, a call may be left open.
    if (m_last->next->type == Token::CloseParen)
        m_last = m_last->next;
    return {std::move(call), depth + 1};
}

Grammar::Subtree Grammar::ParseArgument(Token* current, const KZxExprFunctionOp& call, int number,
                                        const KZxUnitComplex& defaultUnit) {
    // An argument that must be a unit is stored as the number 1 in that unit.
    if (!call.IsExpressionArgument(number)) {
        Unit unit;
        if (!ParseUnitExpression(current, unit))
            return {};
        return {Ylm::MakeOwned<KZxExprNumeric>(m_segment, unit.get(), 1.0, KZxExprNumeric::kNoPrecision)};
    }
    // Numbers written without a unit are unitless in this function, whatever the default unit is.
    if (call.GetFunctionId() == KZxExprFunctionOp::kInUnits)
        return ParseAdditive(current, KZxUnitComplex(KZxUnitConstant(), true));
    return ParseAdditive(current, defaultUnit);
}

Grammar::Subtree Grammar::ParseConstant(Token* name) {
    Tree constant = ResolveConstant(name, nullptr);
    if (!constant)
        return {};
    // The old position is kept so that the name can be given back if a wrong unit follows it.
    Token* const before = std::exchange(m_last, name);
    const auto* number = Ylm::Cast<KZxExprConstant>(constant.get());
    Unit unit;
    if (!number || number->GetCoreValue() != KZxExprConstant::kPi || !ParseUnitExpression(name->next, unit))
        return {std::move(constant)};

    // Pi alone may be followed by a unit, and only by the plain radian.
    const KZxUnitSimple* radian = Ylm::Cast<KZxUnitRadian>(SimpleUnitOf(unit.get()));
    // The magnitude rules out a radian with a prefix, and SimpleUnitOf one with an exponent or
    // further factors.
    if (radian && radian->Magnitude(m_context) == 1.0)
        return {ResolveConstant(name, std::move(unit))};
    // To an enclosing chain it now looks as if no operand was there, so it stops before its sign.
    m_last = before;
    return {};
}

Tree Grammar::ResolveVariable(Token* token) {
    // The token's text is both the name looked for and the place for the canonical one.
    const YlmRef<KZxReal> real = FindVariable(token->text, &token->text);
    if (!real.HasTarget())
        return nullptr;
    Tree leaf = Ylm::MakeOwned<KZxExprVariable>(m_segment, real, real->GetUnitType());
    leaf->Unit()->SetUnitOverride(false);
    token->type = Token::Variable;
    return leaf;
}

YlmOwned<KZxExprFunctionOp> Grammar::ResolveFunction(Token* token, const KZxUnitComplex& defaultUnit,
                                                     std::uint32_t& argumentCount) {
    KZxExprFunctionOp* node = nullptr;
    KZxUnitParserUtil::LookupFunction(token->text, m_segment, &defaultUnit, m_context, node, argumentCount);
    // Owned at once, so the node of an excluded function is freed on return. Its name can still be
    // found as a constant.
    YlmOwned<KZxExprFunctionOp> call(node);
    if (!call || m_context.ExcludedFunctions().contains(static_cast<int>(call->GetFunctionId())))
        return nullptr;
    token->type = Token::Function;
    return call;
}

// A unit that the lookup does not use stays with `unit` and is freed on return.
Tree Grammar::ResolveConstant(Token* token, Unit unit) {
    KZxExprConstant* node = nullptr;
    // The lookup deletes a unit that it uses, which leaves `unit` null.
    KZxUnitParserUtil::LookupConstant(token->text, m_segment, unit.get(), node);
    if (node)
        token->type = Token::Constant;
    return Tree(node);
}

// The new node adds a level, so a subtree one below the limit still fits and the whole may reach
// kMaxDepth exactly.
bool Grammar::FitsAbove(std::uint32_t depth, const Token* token) {
    if (depth >= KZxExprTree::kMaxDepth)
        FailAt(token);
    return depth < KZxExprTree::kMaxDepth;
}
