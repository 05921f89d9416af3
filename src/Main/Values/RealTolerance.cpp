// A real decides whether a tolerance may apply to it. Its design unit's tolerance manager says which.

#include <vexadil/values/Real.h>

#include <vexadil/templates/DesignUnit.h>
#include <vexadil/tolerance/ToleranceManager.h>

#include <Ylm/Segment.h>

YlmRef<KZxDesignUnit> KZxReal::GetDesignUnit() const {
    auto* units = Ylm::FindInterface<QixDesignUnit>(Ylm::InterfaceSet(this));
    return units ? units->DesignUnit() : nullptr;
}

KZxToleranceMgr* KZxReal::ToleranceMgr() const {
    const YlmRef<KZxDesignUnit> unit = GetDesignUnit();
    return unit.HasTarget() ? unit->GetToleranceMgr().GetTarget() : nullptr;
}

const KZxToleranceMgr* KZxReal::ToleranceMgrIfAllowed() const {
    return AllowTolerance() ? ToleranceMgr() : nullptr;
}

bool KZxReal::AllowTolerance() const {
    if (IsFlagOn(kReferenceValue | kInternalParameter | kLinkedParameter))
        return false;
    const KZxComplexTemplate* container = FragmentContainer();
    return !container || !container->IsEmbedded();
}

bool KZxReal::HasTolerance() const {
    const KZxToleranceMgr* manager = ToleranceMgrIfAllowed();
    return manager && manager->HasTolerance(this);
}

double KZxReal::GetMaxTolerance() const {
    const KZxToleranceMgr* manager = ToleranceMgrIfAllowed();
    return manager ? manager->GetMaxTolerance(this) : 0.0;
}

double KZxReal::GetMinTolerance() const {
    const KZxToleranceMgr* manager = ToleranceMgrIfAllowed();
    return manager ? manager->GetMinTolerance(this) : 0.0;
}

double KZxReal::GetMaxValue() const {
    const KZxToleranceMgr* manager = ToleranceMgrIfAllowed();
    return manager ? manager->GetMaxValue(this) : m_value;
}

double KZxReal::GetMinValue() const {
    const KZxToleranceMgr* manager = ToleranceMgrIfAllowed();
    return manager ? manager->GetMinValue(this) : m_value;
}

double KZxReal::GetMedianValue() const {
    const KZxToleranceMgr* manager = ToleranceMgrIfAllowed();
    return manager ? manager->GetMedianValue(this) : m_value;
}

double KZxReal::GetValueWithinTolerance() const {
    switch (m_computeType) {
    case kMin:
        return GetMinValue();
    case kMax:
        return GetMaxValue();
    case kMedian:
        return GetMedianValue();
    default:
        return m_value;
    }
}

std::int32_t KZxReal::GetPrecision() const {
    if (HasPrecisionOverride())
        return m_precision;
    const KZxToleranceMgr* manager = ToleranceMgr();
    return manager ? manager->GetPrecision(this) : 0;
}

bool KZxReal::HasToleranceOverride() const {
    return GetToleranceOverride().HasTarget();
}

YlmRef<KZxToleranceOverrideAttr> KZxReal::GetToleranceOverride() const {
    return FirstAttribute<KZxToleranceOverrideAttr>();
}

KZxReal::EToleranceDisplayType KZxReal::GetDisplayType() const {
    const YlmRef<KZxToleranceOverrideAttr> own = GetToleranceOverride();
    return own.HasTarget() ? own->m_displayType : kDefaultTolerance;
}

std::wstring KZxReal::GetHoleSym() const {
    const YlmRef<KZxToleranceOverrideAttr> own = GetToleranceOverride();
    return own.HasTarget() ? own->m_holeClass : std::wstring();
}

std::wstring KZxReal::GetShaftSym() const {
    const YlmRef<KZxToleranceOverrideAttr> own = GetToleranceOverride();
    return own.HasTarget() ? own->m_shaftClass : std::wstring();
}
