// The texts of simple and compound units.

#include <Units/Algebra/UnitWriter.h>

#include <vexadil/units/Catalogue.h>
#include <vexadil/units/ParserUtil.h>
#include <vexadil/units/UnitComplex.h>

#include <Units/Algebra/Families.h>
#include <Units/Parser/Digits.h>

#include <cmath>

using Parser = KZxUnitEquationParser;

KZxUnitWriter::KZxUnitWriter(const KZxUnitContext& context, std::wstring& out)
    : m_context(context), m_settings(context.DisplaySettings() ? *context.DisplaySettings() : KZxUnitDisplaySettings()),
      m_out(out) {
    KZxUnitCategory::CategoryList();
}

bool KZxUnitWriter::Number(double value, KZxUnitSimple::UnitDisplayMode mode, Format format) {
    if (ShowsNumber(mode))
        format(&m_settings, m_out, value);
    if (mode == KZxUnitSimple::ValueAndUnits)
        Sign(Parser::kSeparator);
    return mode != KZxUnitSimple::ValueOnly && mode <= KZxUnitSimple::ExpandedUnitsOnly;
}

void KZxUnitWriter::PrefixedWord(const KZxUnitSimple& unit) {
    const bool abbreviated = m_settings.GetDisplayAbbreviated();
    const bool symbol = m_settings.GetDisplaySymbol();
    std::wstring word;
    Parser::FormatMagnitude(&m_settings, word, unit.Magnitude(m_context));
    word += unit.IsDocDef() ? unit.DocDefUnitStr(m_context, abbreviated, symbol) : unit.UnitStr(abbreviated, symbol);
    m_out += KZxUnitParserUtil::TranslationBackward(word);
}

void KZxUnitWriter::Power(double power, bool isWhole) {
    Sign(Parser::kPowerSign);
    if (isWhole)
        m_out += Digits::Fixed(power, 0);
    else
        Parser::FormatNumeric(&m_settings, m_out, power);
}

bool KZxUnitSimple::ReconstructString(const KZxUnitContext& context, std::wstring& out, double value,
                                      UnitDisplayMode mode) const {
    KZxUnitWriter writer(context, out);
    if (!writer.Number(DisplayEvaluate(context, value), mode))
        return true;
    writer.PrefixedWord(*this);
    const double power = PartialPower();
    if (!(std::fabs(power - 1.0) < kUnitTolerance))
        writer.Power(power, std::fabs(std::fabs(power) - std::fabs(std::floor(power))) < kUnitTolerance);
    return true;
}

namespace {

using Units = std::vector<const KZxUnitSimple*>;

enum class Side { kNumerator, kDenominator };

/// The composite units from last to first, then the others.
Units InWritingOrder(const KZxUnitComplex::Factors& factors) {
    Units units;
    for (const auto& unit : factors)
        units.push_back(unit.get());
    const auto others = std::stable_partition(units.begin(), units.end(), [](const KZxUnitSimple* unit) {
        return unit->RegisteredIndex() >= kCompositeFamily && unit->RegisteredIndex() < kUnitlessFamily;
    });
    std::reverse(units.begin(), others);
    return units;
}

/// Takes the later units of the same class and prefix out of the list, and returns the power of all together.
double GatherRepeats(Units& units, std::size_t position, const KZxUnitContext& context) {
    const KZxUnitSimple& first = *units[position];
    double power = first.PartialPower();
    std::size_t kept = position + 1;
    for (std::size_t later = kept; later < units.size(); ++later) {
        const KZxUnitSimple* unit = units[later];
        if (unit->RegisteredIndex() == first.RegisteredIndex() && unit->Magnitude(context) == first.Magnitude(context))
            power += unit->PartialPower();
        else
            units[kept++] = unit;
    }
    units.resize(kept);
    return power;
}

/// Returns the number of factors that the text shows.
std::size_t WriteProduct(const KZxUnitComplex::Factors& factors, Side side, const KZxUnitContext& context,
                         std::wstring& out, double value) {
    KZxUnitWriter writer(context, out);
    Units units = InWritingOrder(factors);
    std::size_t wordStart = out.size();
    for (std::size_t position = 0; position < units.size(); ++position) {
        if (out.size() != wordStart) {
            writer.Sign(Parser::kSeparator);
            wordStart = out.size();
        }
        if (!writer.Settings().GetCompressUnits()) {
            units[position]->ReconstructString(context, out, value, KZxUnitSimple::UnitsOnly);
            continue;
        }
        writer.PrefixedWord(*units[position]);
        const double power = GatherRepeats(units, position, context);
        if (power != 1.0 && (out.size() != wordStart || side == Side::kDenominator))
            writer.Power(power, power == std::floor(std::fabs(power)));
    }
    return units.size();
}

void WriteDenominator(const KZxUnitComplex::Factors& factors, const KZxUnitContext& context, std::wstring& out,
                      double value) {
    KZxUnitWriter writer(context, out);
    writer.Sign(Parser::kDivideSign);
    // A document-default unit would not name itself, and so leave the sign dangling.
    if (factors.size() == 1 && !(factors.front()->IsDocDef() && writer.Settings().GetCompressUnits())) {
        factors.front()->ReconstructString(context, out, value, KZxUnitSimple::UnitsOnly);
        return;
    }
    std::wstring product;
    if (WriteProduct(factors, Side::kDenominator, context, product, value) == 1) {
        out += product;
        return;
    }
    writer.Sign(Parser::kOpenParenthesis);
    writer.Sign(Parser::kSeparator);
    out += product;
    writer.Sign(Parser::kSeparator);
    writer.Sign(Parser::kCloseParenthesis);
}

} // namespace

bool KZxUnitComplex::ReconstructString(const KZxUnitContext& context, std::wstring& out, double value,
                                       KZxUnitSimple::UnitDisplayMode mode) const {
    const KZxUnitComplex* named = mode == KZxUnitSimple::ExpandedUnitsOnly ? nullptr : ActiveOverride();
    if (const KZxUnitSimple* lone = LoneFactor(); lone && !named)
        return lone->ReconstructString(context, out, value, mode);

    const double shown = DisplayEvaluate(context, value);
    if (!KZxUnitWriter(context, out).Number(shown, mode))
        return true;
    if (named) {
        while (named->ActiveOverride())
            named = named->ActiveOverride();
        return named->ReconstructString(context, out, shown, KZxUnitSimple::UnitsOnly);
    }
    if (IsEmpty())
        return false;
    WriteProduct(m_numerator, Side::kNumerator, context, out, value);
    if (!m_denominator.empty())
        WriteDenominator(m_denominator, context, out, value);
    return true;
}
