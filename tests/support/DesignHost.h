/*
 * Gives tests a design unit around the inherited fragment and builds tolerance overrides and
 * settings for it, whose lengths `Leaf` converts from centimetres to core values.
 */
#pragma once

#include <support/Expressions.h>

#include <vexadil/templates/DesignUnit.h>
#include <vexadil/tolerance/ToleranceManager.h>

/// A document whose fragment belongs to a design unit, with that unit's interface.
class DesignUnitTest : public ExpressionTest {
protected:
    YlmRef<KZxToleranceOverrideAttr> Override(const YlmRef<KZxReal>& real, std::int32_t displayType,
                                              const std::wstring& hole = {}, const std::wstring& shaft = {}) {
        return Make<KZxToleranceOverrideAttr>(real, static_cast<KZxReal::EToleranceDisplayType>(displayType), hole,
                                              shaft, Leaf(0.05, cm), Leaf(0.02, cm));
    }
    YlmRef<KZxToleranceSetting> AddSetting(KZxToleranceSetting::eValueType type, std::int16_t precision, double value) {
        auto setting =
            Make<KZxToleranceSetting>(type, KZxToleranceSetting::eToleranceType{0x12345}, precision, Leaf(value, cm));
        unit->GetToleranceMgr()->AddSetting(setting);
        return setting;
    }

    // The base class has made `fragment` by now, and `units` is built from `unit`, so this order
    // of declaration has to stay.
    YlmRef<KZxDesignUnit> unit = Make<KZxDesignUnit>(GuidFromName("part"), L"Part", fragment);
    YlmRef<KZxQixDesignUnit> units = Make<KZxQixDesignUnit>(unit);
};
