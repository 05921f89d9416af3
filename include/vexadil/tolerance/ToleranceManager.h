#pragma once

// The tolerances of reals: a real's own override if it has one, else a setting of its design unit's manager.
//
// A deviation is the core value of a numeric, and counts as 0 without one. No destructor here deletes a numeric: the
// host may share or delete them, and their segment frees the rest. Saving and cloning take them along.

#include <vexadil/object/Attribute.h>
#include <vexadil/tolerance/StandardTables.h>
#include <vexadil/values/Real.h>

#include <string>
#include <vector>

class KZxExprNumeric;

/// A symmetric tolerance for the reals of one value type and display precision.
class VEXADIL_API KZxToleranceSetting : public YlmIDed {
    YLM_DECLARE_CLASS(KZxToleranceSetting, YlmIDed)

    /// Both are stored in 16 bits. The tolerance types are the host's.
    enum eValueType : std::int32_t { eAngularValue = 0, eLinearValue = 1, eOtherValue = 2 };
    enum eToleranceType : std::int32_t {};

    KZxToleranceSetting(eValueType valueType, eToleranceType toleranceType, std::int16_t precision,
                        KZxExprNumeric* numeric);
    explicit KZxToleranceSetting(const YlmStream* stream) : YlmIDed(stream) {}

    eValueType GetValueType() const { return m_valueType; }
    std::int16_t GetPrecision() const { return m_precision; }
    void SetPrecision(std::int16_t precision) { m_precision = precision; }
    /// Deletes the numeric that it replaces.
    void SetToleranceExpr(KZxExprNumeric* numeric);
    /// Appends the tolerance at the precision that it was typed with; "0.0" without a numeric.
    void GetToleranceString(const YlmRef<KZxUnitManager>& manager, std::wstring& text) const;

    void Save(YlmStream& stream) const;
    void Load(YlmStream& stream);
    void FixPtrs(YlmMetaContext& context);
    HqxResult Clone(KZxToleranceSetting* target, YlmCloneCommander* commander) const;

private:
    friend class KZxToleranceMgr;

    eValueType m_valueType = eAngularValue;
    eToleranceType m_toleranceType{};
    std::int16_t m_precision = 0;
    YlmRef<KZxExprNumeric> m_numeric;
};

/// The tolerance of the one real that carries it.
class VEXADIL_API KZxToleranceOverrideAttr : public KZxAttribute {
    YLM_DECLARE_CLASS(KZxToleranceOverrideAttr, KZxAttribute)

    /// The classes, such as "H7" and "g6", may be empty and the numerics null. The deviations stay as given until the
    /// next update.
    KZxToleranceOverrideAttr(YlmRef<KZxObject> owner, KZxReal::EToleranceDisplayType displayType,
                             std::wstring holeClass, std::wstring shaftClass, KZxExprNumeric* lower,
                             KZxExprNumeric* upper);
    explicit KZxToleranceOverrideAttr(const YlmStream* stream) : KZxAttribute(stream) {}

    double GetMaxTolerance(const YlmRef<KZxReal>& real) const;
    /// For the symmetric display type, minus the upper deviation.
    double GetMinTolerance(const YlmRef<KZxReal>& real) const;
    /// These append as `KZxToleranceSetting::GetToleranceString` does.
    void GetLowerString(const YlmRef<KZxUnitManager>& manager, std::wstring& text) const;
    void GetUpperString(const YlmRef<KZxUnitManager>& manager, std::wstring& text) const;

    /// For a limits-and-fits display type, takes the deviations of the hole class, else of the shaft class, at the
    /// real's nominal value. They are 0 where the tables have no such class at that size.
    void UpdateLimitFitTolerance(const YlmRef<KZxReal>& real, const KZxStandardToleranceTables* tables);

    void Save(YlmStream& stream) const;
    void Load(YlmStream& stream);
    void LoadMigrate(YlmStream& stream) { Load(stream); }
    void FixPtrs(YlmMetaContext& context);
    void FixPtrsMigrate(YlmMetaContext& context) { FixPtrs(context); }
    HqxResult PostRestoreMigrate(YlmMetaContext& context);
    HqxResult Clone(KZxToleranceOverrideAttr* target, YlmCloneCommander* commander) const;

private:
    friend class KZxReal;

    bool IsLimitsAndFits() const;
    void SetDeviations(double lower, double upper);

    KZxReal::EToleranceDisplayType m_displayType = KZxReal::kDefaultTolerance;
    std::wstring m_holeClass;
    std::wstring m_shaftClass;
    YlmRef<KZxExprNumeric> m_lower;
    YlmRef<KZxExprNumeric> m_upper;
};

/// A design unit's tolerance settings, none of which it owns, and its default display precisions.
class VEXADIL_API KZxToleranceMgr : public KZxObject {
    YLM_DECLARE_CLASS(KZxToleranceMgr, KZxObject)

    KZxToleranceMgr() = default;
    explicit KZxToleranceMgr(const YlmStream* stream) : KZxObject(stream) {}

    /// Appends, also a setting that is listed already. Always true.
    bool AddSetting(YlmRef<KZxToleranceSetting> setting);
    /// Drops the setting's first entry, if it has one. Always true.
    bool RemoveSetting(YlmRef<KZxToleranceSetting> setting);
    std::vector<YlmRef<KZxToleranceSetting>> GetSettings() const { return m_settings; }

    /// The linear precision serves every real that is not an angle.
    std::int16_t GetDefaultLinearPrecision() const { return m_linearPrecision; }
    void SetDefaultLinearPrecision(std::int16_t precision) { m_linearPrecision = precision; }
    std::int16_t GetDefaultAngularPrecision() const { return m_angularPrecision; }
    void SetDefaultAngularPrecision(std::int16_t precision) { m_angularPrecision = precision; }
    /// Only `HasTolerance` heeds it: a setting's deviations apply either way.
    bool GetUseTolerance() const { return m_useTolerance; }
    void SetUseTolerance(bool use) { m_useTolerance = use; }
    /// Kept for the host.
    bool GetExportParams() const { return m_exportParams; }
    void SetExportParams(bool doExport) { m_exportParams = doExport; }
    KZxStandardToleranceTables* GetToleranceTables() { return &m_tables; }

    // About one real. They do not ask whether it allows a tolerance, and take a null one for a plain zero.

    YlmRef<KZxToleranceOverrideAttr> GetOverride(const YlmRef<KZxReal>& real) const;
    KZxToleranceSetting::eValueType GetRealValueType(const YlmRef<KZxReal>& real) const;
    std::int16_t GetPrecision(const YlmRef<KZxReal>& real) const;
    /// The first setting with the real's value type and precision, or null.
    YlmRef<KZxToleranceSetting> GetToleranceSetting(const YlmRef<KZxReal>& real) const;
    bool HasTolerance(const YlmRef<KZxReal>& real) const;
    double GetMaxTolerance(const YlmRef<KZxReal>& real) const;
    double GetMinTolerance(const YlmRef<KZxReal>& real) const;
    double GetMaxValue(const YlmRef<KZxReal>& real) const;
    double GetMinValue(const YlmRef<KZxReal>& real) const;
    double GetMedianValue(const YlmRef<KZxReal>& real) const;
    /// Updates the real's override, without an event or an edit mark. A real calls it when its value has changed.
    void UpdateLimitFitTolerance(const YlmRef<KZxReal>& real);

    void Save(YlmStream& stream) const;
    void Load(YlmStream& stream);
    void LoadMigrate(YlmStream& stream) { Load(stream); }
    void FixPtrs(YlmMetaContext& context);
    void FixPtrsMigrate(YlmMetaContext& context) { FixPtrs(context); }
    HqxResult Clone(KZxToleranceMgr* target, YlmCloneCommander* commander) const;

private:
    /// That of the real's setting; null without either.
    const KZxExprNumeric* SettingNumeric(const YlmRef<KZxReal>& real) const;

    std::vector<YlmRef<KZxToleranceSetting>> m_settings;
    std::int16_t m_linearPrecision = 3;
    std::int16_t m_angularPrecision = 1;
    bool m_useTolerance = false;
    bool m_exportParams = false;
    KZxStandardToleranceTables m_tables;
};
