#pragma once

#include <vexadil/expr/ExprFunctions.h>
#include <vexadil/parser/Token.h>
#include <vexadil/units/UnitComplex.h>
#include <vexadil/units/UnitContext.h>

class KZxFragment;

/// Recursive descent over a chain of tokens, for unit expressions.
///
/// Each operation starts at a given token and moves `Last()` to the last one that it consumes. An operator is only
/// consumed along with its operand, so after a failure the token that follows `Last()` is the one to report.
class KZxUnitGrammar {
public:
    using Token = KZxExprToken;
    using Unit = YlmOwned<KZxUnitComplex>;

    /// Parentheses, signs and calls inside one another.
    static constexpr int kMaxNesting = 256;
    /// The simple units that the whole powers of one text may multiply out to.
    static constexpr int kMaxRepeatedUnits = 1000;

    /// `anchor` is the token before the first.
    KZxUnitGrammar(YlmSegment* segment, KZxFragment* fragment, const KZxUnitContext& context, Token* anchor)
        : m_segment(segment), m_fragment(fragment), m_context(context), m_last(anchor) {}

    /// Multiplies what it parses into `out`, which may be null. With `preferVariables`, a leading name that is a
    /// parameter is no unit.
    bool ParseUnitExpression(Token* current, Unit& out, bool preferVariables = false);

    Token* Last() const { return m_last; }
    /// Whether everything was consumed, and nothing went wrong on the way.
    bool IsComplete() const { return !m_hasFailed && m_last->next->type == Token::End; }
    /// The token to blame for a failure.
    const Token& BadToken() const { return m_overLimit ? *m_overLimit : *m_last->next; }

protected:
    /// Fails the whole parse at a token that goes beyond a limit.
    void FailAt(const Token* token);
    /// Fails it there if `m_nesting` has passed the limit.
    bool IsNestedTooDeeply(const Token* token);
    /// Makes a report of the token after `previous` run to the end of the text.
    static void SpoilTokenAfter(Token* previous);
    /// The real that a name stands for, unless it is internal. `canonicalName` is set when the host named it.
    YlmRef<KZxReal> FindVariable(const std::wstring& name, std::wstring* canonicalName = nullptr) const;

    YlmSegment* const m_segment;
    KZxFragment* const m_fragment;
    const KZxUnitContext& m_context;
    Token* m_last = nullptr; ///< Never the end or an error, so it always has a successor.
    int m_nesting = 0;
    bool m_hasFailed = false; ///< Nothing further may be consumed.

private:
    Unit ParseUnitProduct(Token* current, bool preferVariables);
    Unit ParseUnitPower(Token* current, bool preferVariables);
    Unit ParseUnitPrimary(Token* current, bool preferVariables);
    /// A name with no power after it, which a product can take without a unit of its own.
    bool IsPlainWord(const Token& token) const;
    /// False, and nothing taken, when the word is no unit.
    bool MultiplyByWord(Token* word, KZxUnitComplex& product);
    /// The unit that a word makes, null for none. The caller owns it.
    KZxUnitSimple* LookupWord(Token* token);
    Unit ResolveUnit(Token* token);
    /// Takes the unit over. A composite one gives its definition, which shows the unit itself.
    Unit AsUnit(KZxUnitSimple* simple);
    bool Repeat(Unit& unit, double times);
    void CombineUnit(Unit& out, Unit unit);
    /// The factors of a unit that is `isSpent` change hands, and it is left without them.
    void Multiply(KZxUnitComplex& out, KZxUnitComplex& unit, bool isSpent);

    const Token* m_overLimit = nullptr;
    double m_repeatedUnits = 0.0;
};

/// The same for arithmetic, whose numbers may carry unit expressions.
class KZxExpressionGrammar : public KZxUnitGrammar {
public:
    /// Null when nothing could be parsed.
    struct Subtree {
        YlmOwned<KZxExprTree> root;
        std::uint32_t depth = 1;

        explicit operator bool() const { return static_cast<bool>(root); }
    };

    using KZxUnitGrammar::KZxUnitGrammar;

    /// `defaultUnit` goes to numbers written without one.
    Subtree ParseAdditive(Token* current, const KZxUnitComplex& defaultUnit);

private:
    using Level = Subtree (KZxExpressionGrammar::*)(Token*, const KZxUnitComplex&);

    Subtree ParseChain(Token* current, const KZxUnitComplex& defaultUnit, Level operand,
                       std::initializer_list<Token::TokenIdentifier> operators);
    Subtree ParseMultiplicative(Token* current, const KZxUnitComplex& defaultUnit);
    Subtree ParsePower(Token* current, const KZxUnitComplex& defaultUnit);
    Subtree ParsePrimary(Token* current, const KZxUnitComplex& defaultUnit);
    Subtree ParseNegation(Token* minus, const KZxUnitComplex& defaultUnit);
    Subtree ParseParenthesis(Token* open, const KZxUnitComplex& defaultUnit);
    Subtree ParseNumber(Token* number, const KZxUnitComplex& defaultUnit);
    Subtree ParseName(Token* name, const KZxUnitComplex& defaultUnit);
    Subtree ParseCall(Token* name, YlmOwned<KZxExprFunctionOp> call, std::uint32_t argumentCount,
                      const KZxUnitComplex& defaultUnit);
    Subtree ParseArgument(Token* current, const KZxExprFunctionOp& call, int number, const KZxUnitComplex& defaultUnit);
    Subtree ParseConstant(Token* name);

    YlmOwned<KZxExprTree> ResolveVariable(Token* token);
    YlmOwned<KZxExprFunctionOp> ResolveFunction(Token* token, const KZxUnitComplex& defaultUnit,
                                                std::uint32_t& argumentCount);
    YlmOwned<KZxExprTree> ResolveConstant(Token* token, Unit unit);

    /// Whether a node may stand above that depth. If not, the parse fails at the token.
    bool FitsAbove(std::uint32_t depth, const Token* token);
};
