#include <vexadil/tolerance/ToleranceManager.h>

#include <Main/Object/RefLists.h>
#include <Main/Startup/ClassDefinition.h>
#include <vexadil/expr/ExprLeaves.h>
#include <vexadil/units/UnitComplex.h>
#include <vexadil/units/UnitContext.h>
#include <vexadil/units/UnitManager.h>
#include <vexadil/units/UnitSimple.h>

#include <Ylm/Segment.h>

KZX_DEFINE_CLASS(KZxToleranceOverrideAttr, "9271AB29-4129-4B3C-A431-12791C720F36", 1, kYlmConcreteClass);
KZX_DEFINE_CLASS(KZxToleranceSetting, "2D7FC491-433A-4568-8F2E-2889A49BD0A2", 0, kYlmConcreteClass);
KZX_DEFINE_CLASS(KZxToleranceMgr, "D95B951A-5F55-44B2-BDC7-BD52830633EF", 2, kYlmConcreteClass);

namespace {

double ValueOf(const KZxExprNumeric* numeric) {
    return numeric ? numeric->GetCoreValue() : 0.0;
}

double NominalValueOf(const YlmRef<KZxReal>& real) {
    return real.HasTarget() ? real->GetNominalValue() : 0.0;
}

void AppendDeviation(const YlmRef<KZxExprNumeric>& numeric, const YlmRef<KZxUnitManager>& manager, std::wstring& text) {
    if (!numeric.HasTarget()) {
        text += L"0.0";
        return;
    }
    const KZxUnitContext context(manager);
    if (KZxUnitDisplaySettings* settings = context.DisplaySettings())
        settings->SetReuseInitialPrecision(true);
    numeric->ReconstructString(context, text);
}

} // namespace

// Settings

KZxToleranceSetting::KZxToleranceSetting(eValueType valueType, eToleranceType toleranceType, std::int16_t precision,
                                         KZxExprNumeric* numeric)
    : m_valueType(valueType), m_toleranceType(toleranceType), m_precision(precision), m_numeric(numeric) {}

void KZxToleranceSetting::SetToleranceExpr(KZxExprNumeric* numeric) {
    const YlmRef<KZxExprNumeric> replaced = std::exchange(m_numeric, numeric);
    // A leaf that is shared with an equation stays that equation's.
    if (replaced != m_numeric && !Ylm::IsOwned(replaced))
        Ylm::Delete(replaced);
}

void KZxToleranceSetting::GetToleranceString(const YlmRef<KZxUnitManager>& manager, std::wstring& text) const {
    AppendDeviation(m_numeric, manager, text);
}

// Overrides

KZxToleranceOverrideAttr::KZxToleranceOverrideAttr(YlmRef<KZxObject> owner, KZxReal::EToleranceDisplayType displayType,
                                                   std::wstring holeClass, std::wstring shaftClass,
                                                   KZxExprNumeric* lower, KZxExprNumeric* upper)
    : KZxAttribute(owner), m_displayType(displayType), m_holeClass(std::move(holeClass)),
      m_shaftClass(std::move(shaftClass)), m_lower(lower), m_upper(upper) {}

double KZxToleranceOverrideAttr::GetMaxTolerance(const YlmRef<KZxReal>&) const {
    return ValueOf(m_upper.GetTarget());
}

double KZxToleranceOverrideAttr::GetMinTolerance(const YlmRef<KZxReal>& real) const {
    return m_displayType == KZxReal::kSymmetricTolerance ? -GetMaxTolerance(real) : ValueOf(m_lower.GetTarget());
}

void KZxToleranceOverrideAttr::GetLowerString(const YlmRef<KZxUnitManager>& manager, std::wstring& text) const {
    AppendDeviation(m_lower, manager, text);
}

void KZxToleranceOverrideAttr::GetUpperString(const YlmRef<KZxUnitManager>& manager, std::wstring& text) const {
    AppendDeviation(m_upper, manager, text);
}

bool KZxToleranceOverrideAttr::IsLimitsAndFits() const {
    return m_displayType >= KZxReal::kFirstFitTolerance && m_displayType <= KZxReal::kLastFitTolerance;
}

void KZxToleranceOverrideAttr::UpdateLimitFitTolerance(const YlmRef<KZxReal>& real,
                                                       const KZxStandardToleranceTables* tables) {
    if (!IsLimitsAndFits() || !tables || (m_holeClass.empty() && m_shaftClass.empty()))
        return;
    const double size = NominalValueOf(real);
    const bool isHole = !m_holeClass.empty();
    if (isHole && tables->IsValidHoleTolerance(m_holeClass, size))
        SetDeviations(tables->GetHoleLowerTolerance(m_holeClass, size),
                      tables->GetHoleUpperTolerance(m_holeClass, size));
    else if (!isHole && tables->IsValidShaftTolerance(m_shaftClass, size))
        SetDeviations(tables->GetShaftLowerTolerance(m_shaftClass, size),
                      tables->GetShaftUpperTolerance(m_shaftClass, size));
    else
        SetDeviations(0.0, 0.0);
}

void KZxToleranceOverrideAttr::SetDeviations(double lower, double upper) {
    if (m_lower.HasTarget())
        m_lower->SetCoreValue(lower);
    if (m_upper.HasTarget())
        m_upper->SetCoreValue(upper);
}

// The manager

bool KZxToleranceMgr::AddSetting(YlmRef<KZxToleranceSetting> setting) {
    m_settings.push_back(std::move(setting));
    return true;
}

bool KZxToleranceMgr::RemoveSetting(YlmRef<KZxToleranceSetting> setting) {
    EraseFirst(m_settings, setting);
    return true;
}

YlmRef<KZxToleranceOverrideAttr> KZxToleranceMgr::GetOverride(const YlmRef<KZxReal>& real) const {
    return real.HasTarget() ? real->GetToleranceOverride() : nullptr;
}

KZxToleranceSetting::eValueType KZxToleranceMgr::GetRealValueType(const YlmRef<KZxReal>& real) const {
    const KZxUnitComplex* unit = real.HasTarget() ? real->GetUnitType() : nullptr;
    KZxUnitSimple* copy = nullptr;
    if (!unit || !unit->IsSimpleUnit(Ylm::TransientSegment(), copy))
        return KZxToleranceSetting::eOtherValue;
    switch (YlmOwned<KZxUnitSimple>(copy)->BaseRegisteredIndex()) {
    case kLengthFamily:
        return KZxToleranceSetting::eLinearValue;
    case kAngleFamily:
        return KZxToleranceSetting::eAngularValue;
    default:
        return KZxToleranceSetting::eOtherValue;
    }
}

std::int16_t KZxToleranceMgr::GetPrecision(const YlmRef<KZxReal>& real) const {
    if (real.HasTarget() && real->HasPrecisionOverride())
        return static_cast<std::int16_t>(real->GetPrecision());
    return GetRealValueType(real) == KZxToleranceSetting::eAngularValue ? m_angularPrecision : m_linearPrecision;
}

YlmRef<KZxToleranceSetting> KZxToleranceMgr::GetToleranceSetting(const YlmRef<KZxReal>& real) const {
    if (m_settings.empty())
        return {};
    return FirstLive(m_settings, [precision = GetPrecision(real), type = GetRealValueType(real)](const auto& setting) {
        return setting.GetPrecision() == precision && setting.GetValueType() == type;
    });
}

const KZxExprNumeric* KZxToleranceMgr::SettingNumeric(const YlmRef<KZxReal>& real) const {
    const YlmRef<KZxToleranceSetting> setting = GetToleranceSetting(real);
    return setting.HasTarget() ? setting->m_numeric.GetTarget() : nullptr;
}

bool KZxToleranceMgr::HasTolerance(const YlmRef<KZxReal>& real) const {
    return GetOverride(real).HasTarget() || (m_useTolerance && GetToleranceSetting(real).HasTarget());
}

double KZxToleranceMgr::GetMaxTolerance(const YlmRef<KZxReal>& real) const {
    const YlmRef<KZxToleranceOverrideAttr> own = GetOverride(real);
    return own.HasTarget() ? own->GetMaxTolerance(real) : ValueOf(SettingNumeric(real));
}

double KZxToleranceMgr::GetMinTolerance(const YlmRef<KZxReal>& real) const {
    if (const YlmRef<KZxToleranceOverrideAttr> own = GetOverride(real); own.HasTarget())
        return own->GetMinTolerance(real);
    const KZxExprNumeric* numeric = SettingNumeric(real);
    return numeric ? -numeric->GetCoreValue() : 0.0;
}

double KZxToleranceMgr::GetMaxValue(const YlmRef<KZxReal>& real) const {
    return NominalValueOf(real) + GetMaxTolerance(real);
}

double KZxToleranceMgr::GetMinValue(const YlmRef<KZxReal>& real) const {
    return NominalValueOf(real) + GetMinTolerance(real);
}

double KZxToleranceMgr::GetMedianValue(const YlmRef<KZxReal>& real) const {
    const double least = GetMinValue(real);
    return (GetMaxValue(real) - least) * 0.5 + least;
}

void KZxToleranceMgr::UpdateLimitFitTolerance(const YlmRef<KZxReal>& real) {
    if (const YlmRef<KZxToleranceOverrideAttr> own = GetOverride(real); own.HasTarget())
        own->UpdateLimitFitTolerance(real, &m_tables);
}
