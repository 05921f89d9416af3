// The parser's entry points.

#include <vexadil/parser/EquationParser.h>

#include <vexadil/expr/ExprLeaves.h>
#include <vexadil/graph/Fragment.h>
#include <vexadil/units/Catalogue.h>
#include <vexadil/units/ParserUtil.h>
#include <vexadil/units/UnitManager.h>

#include <Units/Expr/ExprAnalysis.h>
#include <Units/Parser/Dimension.h>
#include <Units/Parser/Grammar.h>

#include <Hqx/ScopedValue.h>
#include <Os/FloatFaults.h>

#include <algorithm>
#include <exception>
#include <optional>
#include <utility>

using Token = KZxExprToken;

/// The tokens of one parse. Reporting the outcome hands them to the result, if that keeps them.
class KZxTokenizedText {
public:
    explicit KZxTokenizedText(const std::wstring& text)
        : m_chain(KZxUnitEquationParser::Tokenizer(text)), m_pastEnd(static_cast<int>(text.size()) + 1) {}

    Token* Begin() const { return m_chain.Head(); }
    Token* First() const { return Begin()->next; }

    /// Each returns the status.
    int Report(KZxParserResult& result, int status, int start = 0, int end = 0) {
        result.m_start = start;
        result.m_end = end;
        if (result.m_keepTokens)
            result.m_tokens = std::move(m_chain);
        return status;
    }
    int ReportEmpty(KZxParserResult& result) { return Report(result, 0, 0, m_pastEnd); }
    int ReportWhole(KZxParserResult& result) { return Report(result, 0, 1, m_pastEnd); }
    int ReportBad(KZxParserResult& result, const Token& bad) {
        return Report(result, 0, bad.start + 1, bad.type == Token::Error ? m_pastEnd : bad.end + 1);
    }

private:
    KZxExprTokenLifetime m_chain;
    int m_pastEnd = 0;
};

namespace {

bool IsNewName(const std::wstring& text) {
    using Util = KZxUnitParserUtil;
    return !Util::InvalidNameCharsInStr(text, false) && !Util::IsValidConstantStr(text) &&
           !Util::IsValidFunctionStr(text) && !Util::IsValidUnitStr(text);
}

bool StartsWithNewName(const Token& first) {
    return first.next && first.next->type == Token::Equals && IsNewName(first.text);
}

/// The token before the expression proper, after any leading "=" or "name =".
Token* SkipAssignment(Token* begin, bool allowNewName) {
    if (allowNewName && StartsWithNewName(*begin->next))
        delete std::exchange(begin->next, begin->next->next);
    return begin->next->type == Token::Equals ? begin->next : begin;
}

/// Whether the tree's unit has the dimension of the expected one, which an empty unit has not. `isSound` tells whether
/// the evaluation succeeded.
bool HasExpectedDimension(KZxExprTree& tree, const KZxUnitComplex& expected, YlmSegment* segment, bool& isSound) {
    KZxUnitComplex unit;
    isSound = tree.UnitEvaluate(segment, unit, false) == KZxUnit::kEvalSuccess;
    const auto isKnownFamily = [](const YlmOwned<KZxUnitSimple>& factor) { return factor->BaseTypeIndex() != 0; };
    const bool areFamiliesKnown =
        std::ranges::all_of(unit.Numerator(), isKnownFamily) && std::ranges::all_of(unit.Denominator(), isKnownFamily);
    // Otherwise only the base types themselves tell whether they are empty.
    if (!areFamiliesKnown)
        return KZxDimension(unit, segment).AgreesWith(KZxDimension(expected, segment));
    return !unit.IsEmpty() && unit.HasSameBaseType(expected);
}

/// Tries ever bolder readings of the numbers written without a unit, until the tree has the expected unit. False when
/// the tree is too complex to analyse; its numbers are then left half analysed.
bool ReconcileUnits(KZxExprTree*& tree, KZxUnitComplex* expectedUnit, YlmSegment* segment,
                    const KZxUnitContext& context) {
    // Every analysis follows an evaluation of the whole tree, which tells it what the operators hold.
    bool isEvaluated = false;
    const auto agrees = [&] {
        return HasExpectedDimension(*tree, *expectedUnit, context.TransientSegment(), isEvaluated);
    };
    if (agrees())
        return true;

    KZxPostParseCtx analysis{segment, &context, expectedUnit, nullptr, context.Manager().GetTarget()};
    const auto analyse = [&] { return PostParseAnalysis(*tree, analysis, isEvaluated); };

    if (analyse() == KZxUnit::kTooComplex)
        return false;
    if (agrees())
        return true;

    const KZxUnitComplex unitless(KZxUnitConstant(), true);
    analysis.replacementUnit = &unitless;
    if (analyse() == KZxUnit::kTooComplex)
        return false;

    const KZxExpressionModificationFunctionCtx* modification = context.ExprModFnCtx();
    if (!modification || !modification->function || agrees())
        return true;
    analysis.stripAnglesInTrig = true;
    if (analyse() == KZxUnit::kTooComplex)
        return false;
    modification->function(tree, modification->data, *expectedUnit);
    return true;
}

bool IsDecimalNumber(const Token& token) {
    return token.type == Token::Number && token.valueFormat == KZxUnit::kDecimalLength;
}

} // namespace

bool KZxUnitEquationParser::m_bReparsing = false;

int KZxUnitEquationParser::ParseExpression(const YlmRef<KZxFragment>& fragment, const std::wstring& text,
                                           KZxExprTree*& tree, KZxUnitComplex* expectedUnit, KZxParserResult& result,
                                           const KZxUnitContext& context, bool allowNewName) {
    KZxTokenizedText tokens(text);
    Token* anchor = SkipAssignment(tokens.Begin(), allowNewName);
    if (anchor->next->type == Token::End)
        return tokens.ReportEmpty(result);
    // The powers of units that a text writes may overflow, and combine into no number, which a host that unmasks
    // those faults must not receive as a signal.
    std::optional<Os::FloatFaultTrap> trap;
    if (Os::UnmaskedFloatFaults() != 0)
        trap.emplace();

    YlmSegment* segment = fragment.HasTarget() ? Ylm::SegmentOf(fragment) : context.TransientSegment();
    KZxExpressionGrammar grammar(segment, fragment.GetTarget(), context, anchor);
    tree = grammar.ParseAdditive(anchor->next, *expectedUnit).root.release();
    if (!tree || !grammar.IsComplete())
        return tokens.ReportBad(result, grammar.BadToken());
    // A caller that is thrown at never sees the tree, which would then have no owner.
    const HqxScopeExit dropOnThrow([&tree, exceptions = std::uncaught_exceptions()] {
        if (std::uncaught_exceptions() > exceptions)
            delete std::exchange(tree, nullptr);
    });
    if (!ReconcileUnits(tree, expectedUnit, segment, context)) {
        delete std::exchange(tree, nullptr);
        return tokens.ReportWhole(result);
    }

    // The host edits a curve equation in its printed form, so that form must parse too.
    int status = 1;
    if (tree && context.EquationType() == KZxUnitContext::kCurveEquation && !m_bReparsing) {
        const HqxScopedValue reparsing(m_bReparsing, true);
        KZxExprTree* again = nullptr;
        const HqxScopeExit discard([&again] { delete again; });
        if (std::wstring printed; tree->ReconstructString(context, printed))
            status = ParseExpression(fragment, printed, again, expectedUnit, result, context, allowNewName);
    }
    return tokens.Report(result, status);
}

int KZxUnitEquationParser::ParseNewNameInExpression(const YlmRef<KZxFragment>&, const std::wstring& text,
                                                    std::wstring& name, const KZxUnitContext&) {
    const KZxTokenizedText tokens(text);
    if (!StartsWithNewName(*tokens.First()))
        return 0;
    name = tokens.First()->text;
    return 1;
}

int KZxUnitEquationParser::ParseSimpleExpression(const std::wstring& text, KZxExprTree*& tree, KZxUnitComplex* unit,
                                                 KZxParserResult& result, YlmSegment* segment) {
    KZxTokenizedText tokens(text);
    if (tokens.First()->type == Token::End)
        return 0;
    const bool isNegative = tokens.First()->type == Token::Minus;
    Token* number = isNegative ? tokens.First()->next : tokens.First();
    if (number->type != Token::Number)
        return tokens.Report(result, 0);

    double value = isNegative ? -number->value : number->value;
    Token* rest = number->next;
    if (IsDecimalNumber(*number) && rest->type == Token::Div && IsDecimalNumber(*rest->next)) {
        if (rest->next->value == 0.0)
            return tokens.ReportBad(result, *rest->next);
        value /= rest->next->value;
        rest = rest->next->next;
    }

    const KZxUnitContext& context = KZxUnitContext::WithoutDocument();
    KZxUnitGrammar grammar(segment, nullptr, context, number);
    KZxUnitGrammar::Unit written;
    if (rest->type != Token::End && !(grammar.ParseUnitExpression(rest, written) && grammar.IsComplete()))
        return tokens.ReportBad(result, grammar.BadToken());
    if (written)
        unit = written.get();
    auto* leaf = Ylm::New<KZxExprNumeric>(segment, unit, unit->CoreEvaluate(context, value), number->precision);
    leaf->SetAutoUnit(!written);
    tree = leaf;
    return tokens.Report(result, 1);
}

int KZxUnitEquationParser::ParseUnit(YlmSegment* segment, const std::wstring& text, KZxUnitComplex*& unit,
                                     KZxParserResult& result, const KZxUnitContext& context) {
    KZxTokenizedText tokens(text);
    if (tokens.First()->type == Token::End)
        return tokens.ReportEmpty(result);

    KZxUnitGrammar grammar(segment, nullptr, context, tokens.Begin());
    KZxUnitGrammar::Unit product(unit);
    const HqxScopeExit handOver([&] { unit = product.release(); });
    if (!grammar.ParseUnitExpression(tokens.First(), product) || !grammar.IsComplete())
        return tokens.ReportBad(result, grammar.BadToken());
    return tokens.Report(result, 1);
}
