/*
 * Recursive descent over a linked token list, which builds one owned compound unit from words,
 * powers, products and quotients. An expression asks for products, a product for powers and a
 * power for a primary, where a parenthesis leads back to an expression. They share `m_last`, the
 * last token taken: each success moves it, and the caller reads on from the token after it. A null
 * unit means that nothing was taken there. Once `FailAt` has run, no primary is read any more.
 */
#include <Units/Parser/Grammar.h>

#include <vexadil/graph/Fragment.h>
#include <vexadil/units/Catalogue.h>
#include <vexadil/units/ParserUtil.h>
#include <vexadil/values/Real.h>

#include <Hqx/ScopedValue.h>

#include <cmath>

namespace {

/// Whether a copy of the factor depends on its class, prefix and power alone, as for the catalogue's units that take a
/// prefix.
bool IsCopiedExactly(const KZxUnitSimple& factor) {
    const int family = factor.BaseRegisteredIndex();
    return Ylm::Cast<KZxCataloguedUnit>(&factor) && !factor.IsDocDef() && family != kUnitlessFamily && family != 0;
}

} // namespace

// Multiplies into `out` what it may already hold. False only when the first product fails; a later
// sign without a unit after it stays unread, as `m_last` still stands before it, and the units up
// to there count.
bool KZxUnitGrammar::ParseUnitExpression(Token* current, Unit& out, bool preferVariables) {
    Unit first = ParseUnitProduct(current, preferVariables);
    if (!first)
        return false;
    CombineUnit(out, std::move(first));

    // Signs bind more loosely than words side by side: `m/s*kg` is (m/s)*kg, but `m/s kg` is m/(s
    // kg).
    for (const Token* sign = m_last->next; sign->type == Token::Mult || sign->type == Token::Div; sign = m_last->next) {
        const bool isDivisor = sign->type == Token::Div;
        Unit operand = ParseUnitProduct(sign->next, true);
        if (!operand)
            break;
        if (isDivisor) {
            operand->Invert();
            // The display form is a unit of its own, so it has to be turned over too, or the
            // divisor would be shown as a factor.
            if (KZxUnitComplex* displayed = operand->DisplayOverride())
                displayed->Invert();
        }
        CombineUnit(out, std::move(operand));
    }
    return true;
}

// Only the first factor heeds `preferVariables`. A word right after a unit is read as a unit even
// if a variable has its name.
KZxUnitGrammar::Unit KZxUnitGrammar::ParseUnitProduct(Token* current, bool preferVariables) {
    Unit product = ParseUnitPower(current, preferVariables);
    if (!product)
        return nullptr;
    for (Token* next = m_last->next;; next = m_last->next) {
        if (IsPlainWord(*next)) {
            if (!MultiplyByWord(next, *product))
                break;
            continue;
        }
        Unit factor = ParseUnitPower(next, false);
        if (!factor)
            break;
        Multiply(*product, *factor, true);
    }
    return product;
}

// A word before a power sign must go through `ParseUnitPower`, so that in `kg m^2` the exponent
// applies to the metre alone. Reads the next token unchecked, so a name must not be the last in
// the list.
bool KZxUnitGrammar::IsPlainWord(const Token& token) const {
    return !m_hasFailed && token.type == Token::Name && token.next->type != Token::Power;
}

bool KZxUnitGrammar::MultiplyByWord(Token* word, KZxUnitComplex& product) {
    KZxUnitSimple* simple = LookupWord(word);
    if (!simple)
        return false;
    m_last = word;
    // A composite brings a definition and a display form, which only `AsUnit` and `Multiply` keep
    // together.
    if (Ylm::Cast<KZxUnitSimpleComposite>(simple)) {
        Multiply(product, *AsUnit(simple), true);
        return true;
    }
    // What multiplying by a unit of this one factor would do, without making that unit.
    if (KZxUnitComplex* displayed = product.DisplayOverride())
        displayed->AddToNumerator(simple->Copy(Ylm::SegmentOf(displayed)));
    // Within one segment the product takes the factor itself. Otherwise it gets a copy, and the
    // looked-up unit, which nothing else owns, is deleted here.
    if (YlmSegment* segment = Ylm::SegmentOf(&product); segment != Ylm::SegmentOf(simple)) {
        product.AddToNumerator(simple->Copy(segment));
        delete simple;
    } else {
        product.AddToNumerator(simple);
    }
    return true;
}

KZxUnitGrammar::Unit KZxUnitGrammar::ParseUnitPower(Token* current, bool preferVariables) {
    Unit unit = ParseUnitPrimary(current, preferVariables);
    if (!unit || m_last->next->type != Token::Power)
        return unit;

    Token* exponent = m_last->next->next;
    // Exponents such as 3 are done by repeated multiplication; 0, -2 and 0.5 are set as a partial
    // power.
    const bool isWhole = exponent->value > 0 && exponent->value == std::floor(exponent->value);
    // On a bad or too large exponent the unit is still returned, but the power sign becomes an
    // error token, so the text cannot pass as if it had no exponent.
    if (exponent->type != Token::Number || (isWhole && !Repeat(unit, exponent->value))) {
        SpoilTokenAfter(m_last);
        return unit;
    }
    if (!isWhole)
        unit->SetPartialPower(exponent->value);
    m_last = exponent;
    return unit;
}

bool KZxUnitGrammar::Repeat(Unit& unit, double times) {
    if (times == 1)
        return true;
    const auto factors = static_cast<double>(unit->Numerator().size() + unit->Denominator().size());
    // The first test also bounds a unit without factors, for which the second would add 0 at any
    // power.
    if (times > kMaxRepeatedUnits || m_repeatedUnits + factors * times > kMaxRepeatedUnits)
        return false;
    // The count carries over to later powers, so nested ones share one limit. Two factors to the
    // power 3 are tested as 6 but add 4, as 2 are there already.
    m_repeatedUnits += factors * (times - 1);
    // A lone factor of the catalogue is copied from itself as well as from a copy of the unit.
    if (const KZxUnitSimple* lone = unit->LoneFactor(); lone && !unit->DisplayOverride() && IsCopiedExactly(*lone)) {
        for (int copies = 1; copies < times; ++copies)
            unit->AddToNumerator(lone->Copy(Ylm::SegmentOf(unit.get())));
        return true;
    }
    // Copied before the loop, since each multiplication changes `unit`, and passed as not spent,
    // since every round needs it again.
    KZxUnitComplex base = *unit;
    for (int copies = 1; copies < times; ++copies)
        Multiply(*unit, base, false);
    return true;
}

KZxUnitGrammar::Unit KZxUnitGrammar::ParseUnitPrimary(Token* current, bool preferVariables) {
    if (m_hasFailed)
        return nullptr;
    if (current->type == Token::Name) {
        Unit unit = preferVariables && FindVariable(current->text).HasTarget() ? nullptr : ResolveUnit(current);
        if (unit)
            m_last = current;
        return unit;
    }
    // Counted for this call only; leaving by any return restores it.
    const HqxScopedValue nested(m_nesting, m_nesting + 1);
    if (current->type != Token::OpenParen || IsNestedTooDeeply(current))
        return nullptr;

    Token* const lastOnEntry = m_last;
    Unit unit;
    if (!ParseUnitExpression(current->next, unit, preferVariables))
        return nullptr;
    if (m_last->next->type == Token::CloseParen) {
        m_last = m_last->next;
        return unit;
    }
    // `m_last` goes back to where it stood, and the token after it is spoilt: in `m/(s` that is
    // the division sign.
    SpoilTokenAfter(m_last = lastOnEntry);
    return nullptr;
}

// The unit returned belongs to the caller, who must hand it on or delete it.
KZxUnitSimple* KZxUnitGrammar::LookupWord(Token* token) {
    // Units are made from the categories.
    KZxUnitCategory::CategoryList();
    KZxUnitSimple* simple = nullptr;
    if (KZxUnitParserUtil::LookupUnit(token->text, m_segment, simple))
        token->type = Token::Unit;
    return simple;
}

KZxUnitGrammar::Unit KZxUnitGrammar::ResolveUnit(Token* token) {
    KZxUnitSimple* simple = LookupWord(token);
    return simple ? AsUnit(simple) : nullptr;
}

// Takes over `simple`. For a composite with a definition the result is that definition, and the
// unit made of the composite itself becomes its display form.
KZxUnitGrammar::Unit KZxUnitGrammar::AsUnit(KZxUnitSimple* simple) {
    Unit unit = Ylm::MakeOwnedAdopting<KZxUnitComplex>(m_segment, YlmOwned<KZxUnitSimple>(simple), true);
    const auto* composite = Ylm::Cast<KZxUnitSimpleComposite>(simple);
    Unit definition(composite ? composite->CompositeDefinition(m_segment) : nullptr);
    if (!definition)
        return unit;
    definition->SetUnitOverride(true);
    definition->SetDisplayOverride(unit.release());
    return definition;
}

void KZxUnitGrammar::CombineUnit(Unit& out, Unit unit) {
    if (out)
        Multiply(*out, *unit, true);
    else
        out = std::move(unit);
}

/// Beside its definition in base units, a product keeps a display form in which each composite unit stands for itself.
void KZxUnitGrammar::Multiply(KZxUnitComplex& out, KZxUnitComplex& unit, bool isSpent) {
    // The display form is made at the first factor that needs one, from `out` as it stands before
    // this multiplication, so that it holds the earlier factors and not yet this one.
    if (unit.DisplayOverride() && !out.DisplayOverride()) {
        out.SetDisplayOverride(Ylm::New<KZxUnitComplex>(m_segment, out));
        out.DisplayOverride()->SetUnitOverride(true);
    }
    // Comes before the step below, which may take the factors out of `unit`.
    if (KZxUnitComplex* displayed = out.DisplayOverride())
        displayed->Combine(unit.DisplayOverride() ? *unit.DisplayOverride() : unit);
    if (isSpent)
        out.CombineTaking(unit);
    else
        out.Combine(unit);
}

// The context's lookup function goes before the fragment, and internal parameters count as not
// found. `canonicalName` is written only for a hit of that function.
YlmRef<KZxReal> KZxUnitGrammar::FindVariable(const std::wstring& name, std::wstring* canonicalName) const {
    const auto isUsable = [](const YlmRef<KZxReal>& real) { return real.HasTarget() && !real->IsInternalParameter(); };
    if (const auto* lookup = m_context.LookupFnCtx(); lookup && lookup->function) {
        if (YlmRef<KZxReal> real = lookup->function(lookup->data, name); isUsable(real)) {
            if (canonicalName)
                *canonicalName = real->GetName();
            return real;
        }
    }
    YlmRef<KZxReal> real = m_fragment ? YlmRef<KZxReal>::DownCastFrom(m_fragment->FindVariable(name)) : nullptr;
    return isUsable(real) ? real : nullptr;
}

// Keeps the first token that went over a limit; later calls leave it.
void KZxUnitGrammar::FailAt(const Token* token) {
    if (!m_overLimit)
        m_overLimit = token;
    m_hasFailed = true;
}

bool KZxUnitGrammar::IsNestedTooDeeply(const Token* token) {
    if (m_nesting > kMaxNesting)
        FailAt(token);
    return m_nesting > kMaxNesting;
}

void KZxUnitGrammar::SpoilTokenAfter(Token* previous) {
    if (previous->next->type != Token::End)
        previous->next->type = Token::Error;
}
