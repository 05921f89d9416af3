// What a compound unit does to numbers, and the units that are derived from it.

#include <vexadil/units/UnitComplex.h>

#include <vexadil/units/Catalogue.h>
#include <vexadil/units/UnitSystem.h>

#include <algorithm>

namespace {

/// A new unit of the factors' counterparts, each with its factor's power. A null counterpart is left out.
template <class Counterpart>
KZxUnitComplex* MapFactors(const KZxUnitComplex& source, YlmSegment* segment, bool unitOverride,
                           Counterpart counterpartOf) {
    const auto map = [&](const KZxUnitSimple& unit) {
        KZxUnitSimple* counterpart = counterpartOf(unit);
        if (counterpart)
            counterpart->SetPartialPower(unit.PartialPower());
        return counterpart;
    };
    auto* mapped = Ylm::New<KZxUnitComplex>(segment);
    mapped->SetUnitOverride(unitOverride);
    if (const KZxUnitSimple* lone = source.LoneFactor()) {
        mapped->AddToNumerator(map(*lone));
        return mapped;
    }
    // A whole list at once, since inserting a long one factor by factor takes quadratic time.
    const auto mapAll = [&](const KZxUnitComplex::Factors& factors) {
        std::list<KZxUnitSimple*> counterparts;
        for (const auto& unit : factors)
            counterparts.push_back(map(*unit));
        return counterparts;
    };
    mapped->AddToNumerator(mapAll(source.Numerator()));
    mapped->AddToDenominator(mapAll(source.Denominator()));
    return mapped;
}

} // namespace

// Stored values depend on the order of these operations, down to the last bit.
double KZxUnitComplex::Scale(const KZxUnitContext& context, bool toCore) const {
    double scale = 1.0;
    const auto apply = [&](const Factors& factors, bool multiplies, bool compositesOnly) {
        for (const auto& unit : factors) {
            if (compositesOnly && !Ylm::Cast<KZxUnitSimpleComposite>(unit.get()))
                continue;
            const double size = unit->Magnitude(context) * unit->Convert(context);
            scale = multiplies ? scale * size : scale / size;
        }
    };
    apply(m_numerator, toCore, false);
    apply(m_denominator, !toCore, false);
    if (const KZxUnitComplex* named = ActiveOverride()) {
        apply(named->m_numerator, toCore, true);
        apply(named->m_denominator, !toCore, true);
    }
    return scale;
}

double KZxUnitComplex::CoreEvaluate(const KZxUnitContext& context, double value) const {
    const KZxUnitSimple* lone = LoneFactor();
    return lone ? lone->CoreEvaluate(context, value) : Scale(context, true) * value;
}

double KZxUnitComplex::DisplayEvaluate(const KZxUnitContext& context, double value) const {
    const KZxUnitSimple* lone = LoneFactor();
    return lone ? lone->DisplayEvaluate(context, value) : Scale(context, false) * value;
}

double KZxUnitComplex::ZeroAdjust(bool fromKelvin, double value) const {
    const KZxUnitSimple* lone = LoneFactor();
    return lone ? lone->ZeroAdjust(fromKelvin, value) : value;
}

bool KZxUnitComplex::MigrateInch(double& value, bool& rebuild) const {
    bool migrated = false;
    for (const Factors* side : {&m_numerator, &m_denominator}) {
        for (const auto& unit : *side) {
            if (double factor = 1.0; unit->MigrateInch(factor, rebuild)) {
                value = side == &m_numerator ? value * factor : value / factor;
                migrated = true;
            }
        }
    }
    return migrated;
}

KZxUnitComplex* KZxUnitComplex::BaseType(YlmSegment* segment) const {
    return MapFactors(*this, segment, false, [&](const KZxUnitSimple& unit) { return unit.BaseType(segment); });
}

KZxUnitComplex* KZxUnitComplex::DocDefault(YlmSegment* segment) const {
    return MapFactors(*this, segment, true, [&](const KZxUnitSimple& unit) { return unit.DocDefault(segment); });
}

KZxUnitComplex* KZxUnitComplex::ConvertToSystem(YlmSegment* segment, const KZxUnitSystem* system) const {
    return MapFactors(*this, segment, true,
                      [&](const KZxUnitSimple& unit) { return unit.ConvertToSystem(segment, system); });
}

KZxUnitComplex* KZxUnitComplex::InstanceAllDefaults(YlmSegment* segment, const KZxUnitContext& context) const {
    const auto isDocDef = [](const YlmOwned<KZxUnitSimple>& unit) { return unit->IsDocDef(); };
    const KZxUnitSystem* system = context.CurrentUnitSystem().GetTarget();
    if (!system || (std::ranges::none_of(m_numerator, isDocDef) && std::ranges::none_of(m_denominator, isDocDef)))
        return Ylm::New<KZxUnitComplex>(segment, *this);

    return MapFactors(*this, segment, true, [&](const KZxUnitSimple& unit) -> KZxUnitSimple* {
        if (unit.BaseRegisteredIndex() == kUnitlessFamily)
            return Ylm::New<KZxUnitConstant>(segment);
        return unit.IsDocDef() ? unit.ConvertToSystem(segment, system) : unit.Make(unit.Magnitude(context), segment);
    });
}
