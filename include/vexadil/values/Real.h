#pragma once

#include <vexadil/values/Scalar.h>

#include <Ylm/Owned.h>

class KZxDesignUnit;
class KZxExprTree;
class KZxToleranceMgr;
class KZxToleranceOverrideAttr;
class KZxUnitComplex;
class KZxUnitContext;
class KZxUnitManager;

/// A real-valued parameter with a unit and an equation, both of which it owns. Values are in internal base units.
///
/// The equation is held for the host: no change of the value touches it, and no compute evaluates it.
class VEXADIL_API KZxReal : public KZxScalar {
    YLM_DECLARE_CLASS(KZxReal, KZxScalar)

    /// Which value within the tolerance the model is computed with.
    enum EComputeType : std::int32_t { kNominal = 0, kMin = 1, kMax = 2, kMedian = 3 };
    /// How the host shows a tolerance. It may use further values; they are stored in 16 bits.
    enum EToleranceDisplayType : std::int32_t {
        kDefaultTolerance = 1,
        kSymmetricTolerance = 2,
        kFirstFitTolerance = 8, ///< From here to the last one, the deviations follow a hole or shaft class.
        kLastFitTolerance = 11,
    };

    static constexpr std::int16_t kNoPrecision = -1;

    /// Without unit and equation.
    KZxReal() = default;
    /// Takes over `unit` and `root`. For a null unit it is unitless; for a null root its equation is the number.
    KZxReal(const YlmRef<KZxFragment>& fragment, const std::wstring& name, double value, KZxUnitComplex* unit,
            bool fixed, KZxExprTree* root, bool internal, bool user);
    /// These two are unitless. The second is named by the fragment.
    KZxReal(const YlmRef<KZxFragment>& fragment, const std::wstring& name, double value, bool fixed, bool internal);
    KZxReal(const YlmRef<KZxFragment>& fragment, double value, bool internal);
    explicit KZxReal(const YlmStream* stream) : KZxScalar(stream) {}
    KZxReal(const KZxReal&) = delete;
    KZxReal& operator=(const KZxReal&) = delete;
    ~KZxReal() override;

    /// The value that the compute type selects.
    double GetValue() const { return m_computeType == kNominal ? m_value : GetValueWithinTolerance(); }
    double GetNominalValue() const { return m_value; }
    double GetPendingValue() const { return m_pendingValue; }

    /// The host's edit: the value stays pending until a compute with real update commits it. An edit back to the
    /// committed value withdraws an earlier one.
    void EditValue(double value, bool notify);
    void CommitPendingValue();
    /// Commits at once. A change of less than 1e-8 is stored but not announced.
    void SetValue(double value);
    /// These two only store.
    void SetNominalValue(double value) { m_value = m_pendingValue = value; }
    void SetValueNoNotification(double value) { SetNominalValue(value); }

    EComputeType GetValueType() const { return m_computeType; }
    void SetValueType(EComputeType type);

    /// False for a reference value, an internal or linked parameter, and inside an embedded template.
    virtual bool AllowTolerance() const;
    /// Where none is allowed, and without a design unit, these answer false, 0 and the nominal value.
    virtual bool HasTolerance() const;
    double GetMaxTolerance() const;
    double GetMinTolerance() const;
    double GetMaxValue() const;
    double GetMinValue() const;
    double GetMedianValue() const;

    /// These tell of the real's own tolerance, whether or not it applies.
    virtual bool HasToleranceOverride() const;
    YlmRef<KZxToleranceOverrideAttr> GetToleranceOverride() const;
    EToleranceDisplayType GetDisplayType() const;
    std::wstring GetHoleSym() const;
    std::wstring GetShaftSym() const;

    /// The real's own, else the design unit's default, else 0.
    std::int32_t GetPrecision() const;
    bool HasPrecisionOverride() const { return m_precision != kNoPrecision; }
    void SetPrecision(std::int16_t precision) { m_precision = precision; }

    /// Either may be null. The setters take over their argument and delete what it replaces.
    virtual KZxUnitComplex* GetUnitType() const;
    virtual void SetUnitType(KZxUnitComplex* unit);
    virtual KZxExprTree* GetRoot() const;
    virtual void SetRoot(KZxExprTree* root);
    /// Begins to fetch, one step at a time, what asking the equation for the parameters that it reads will read: step
    /// 0 its record, 1 its root node, then what `KZxExprTree::AnticipateParametersUsed` fetches. Each step reads what
    /// the one before fetched, so a pass over many reals takes the steps for reals ever nearer. False where the later
    /// steps would fetch nothing: a real without an equation, or whose equation is a number. Changes nothing.
    bool AnticipateParametersUsed(int step) const;

    /// Appends the equation as text. False without one.
    virtual bool GetDisplayValue(const KZxUnitContext& context, std::wstring& text);
    /// The same with the manager's settings, but each number at the precision that it was typed with. False without
    /// a manager.
    virtual bool GetDisplayValue(const YlmRef<KZxUnitManager>& manager, std::wstring& text);

    bool IsCurveEquationVariable() const { return IsExtraFlagOn(kCurveEquationVariable); }
    void SetCurveEquationVariable(bool isVariable) {
        isVariable ? SetExtraFlag(kCurveEquationVariable) : UnsetExtraFlag(kCurveEquationVariable);
    }

    /// Remembers what `IsDefaultValue` compares with.
    void CacheDefaultValue(double value);
    bool IsDefaultValue() override;
    /// The target stays internal or a user's as it was.
    void PassValue(YlmRef<KZxState> target, KZxPassValueDirection direction) const override;
    /// A fixed zero with this real's unit.
    YlmRef<KZxState> MakeDefault(YlmRef<KZxFragment> fragment) override;
    bool IsPurgeable(const KZxNodeSet& going, KZxNodeSet* out) const override;
    bool IsExportable() const override { return true; }
    ScalarType GetScalarType() const override { return kReal; }
    /// Becomes a unitless zero with a new default name.
    void Initialize() override;
    void Clear() override;
    void Accept(KZxNodeVisitorVexadil* visitor) override;

    void Dump_Attributes(YlmDumpAttrs& attributes) override;
    void Dump_Children(ChildrenType type, std::wstring& label, std::vector<IDumpObj*>& children) override;

    void Save(YlmStream& stream) const;
    void Load(YlmStream& stream);
    void LoadMigrate(YlmStream& stream);
    void FixPtrs(YlmMetaContext& context);
    void FixPtrsMigrate(YlmMetaContext& context) { FixPtrs(context); }
    HqxResult PostRestore(YlmMetaContext& context);
    HqxResult PostRestoreMigrate(YlmMetaContext& context);
    HqxResult Clone(KZxReal* target, YlmCloneCommander* commander) const;

private:
    void MakeUnitlessNumber();
    void AnnounceCommittedChange();
    double GetValueWithinTolerance() const;
    /// Each is null without a design unit.
    YlmRef<KZxDesignUnit> GetDesignUnit() const;
    KZxToleranceMgr* ToleranceMgr() const;
    const KZxToleranceMgr* ToleranceMgrIfAllowed() const;
    void LoadUpToPendingValue(YlmStream& stream);

    std::int16_t m_precision = kNoPrecision;
    double m_value = 0.0;
    double m_pendingValue = 0.0;
    EComputeType m_computeType = kNominal;
    YlmOwned<KZxExprTree> m_root;
    YlmOwned<KZxUnitComplex> m_unit;
};
