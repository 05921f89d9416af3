#pragma once

#include <vexadil/expr/ExprTree.h>
#include <vexadil/graph/Constraint.h>
#include <vexadil/graph/State.h>
#include <vexadil/units/UnitContext.h>

#include <Wux/Equation.h>

struct KZxVariableEquationLookupFnData {
    YlmRef<KZxReal> variable;
    YlmRef<KZxFragment> fragment;
};

struct KZxVariableEquationExpressionModificationFnData {
    YlmSegment* segment = nullptr; ///< For new nodes.
    YlmRef<KZxFragment> fragment;
    KZxUnitContext* context = nullptr;
    bool isFirstPass = true; ///< False while the arguments of functions are being rewritten.
};

/// One coordinate of a curve, as a function of the curve's variable. It owns its tree, its unit and that variable,
/// which is a real outside any fragment.
class VEXADIL_API KZxVariableEquation : public KZxState {
    YLM_DECLARE_CLASS(KZxVariableEquation, KZxState)

    using EquationType = WuxEquationCurve::EquationType;
    using CoordinateSystem = WuxEquationCurve::CoordinateSystem;

    KZxVariableEquation();
    explicit KZxVariableEquation(const YlmStream* stream);
    /// Takes over `root`, `unit` and `variable`.
    KZxVariableEquation(const YlmRef<KZxFragment>& fragment, std::wstring name, KZxExprTree* root, KZxUnitComplex* unit,
                        const YlmRef<KZxReal>& variable, std::wstring originalEquation, bool showUnits);
    ~KZxVariableEquation() override;

    /// Parses the coordinate of that index, counted from 1. Plain numbers are read in the current system's length or
    /// angle unit. Each attempt uses up one of the fragment's equation names.
    static bool MakeCoordinateEquation(const std::wstring& text, EquationType type, CoordinateSystem system, int index,
                                       const YlmRef<KZxFragment>& fragment, const YlmRef<KZxUnitManager>& manager,
                                       YlmRef<KZxVariableEquation>& result, bool showUnits);
    /// Remakes this equation, or leaves it whole. The caller tells the fragment that the dependencies have changed.
    bool MakeCoordinateEquation(const std::wstring& text, EquationType type, CoordinateSystem system, int index,
                                const YlmRef<KZxFragment>& fragment, const YlmRef<KZxUnitManager>& manager,
                                bool showUnits);
    /// Uses up no name.
    static bool IsValidCoordinateEquation(const std::wstring& text, EquationType type, CoordinateSystem system,
                                          int index, const YlmRef<KZxFragment>& fragment,
                                          const YlmRef<KZxUnitManager>& manager);
    /// The caller owns the last three results, which are null after a failure.
    static bool MakeCoordinateEquationInternals(const std::wstring& text, EquationType type, CoordinateSystem system,
                                                int index, const YlmRef<KZxFragment>& fragment,
                                                const YlmRef<KZxUnitManager>& manager, bool wantName,
                                                std::wstring& name, KZxExprTree*& root, KZxUnitComplex*& unit,
                                                YlmRef<KZxReal>& variable);
    /// Makes the curve variable and a context for parsing with it. The caller owns all six results.
    static void MakeEquationCurveUnitContext(YlmSegment* segment, const YlmRef<KZxFragment>& fragment,
                                             const YlmRef<KZxUnitManager>& manager, EquationType type,
                                             CoordinateSystem system, YlmRef<KZxReal>& variable,
                                             KZxUnitContext*& context, KZxExternalVariableLookupFunctionCtx*& lookup,
                                             KZxVariableEquationLookupFnData*& lookupData,
                                             KZxExpressionModificationFunctionCtx*& modification,
                                             KZxVariableEquationExpressionModificationFnData*& modificationData);

    /// The curve variable hides a parameter of its name.
    static YlmRef<KZxReal> VariableEquationLookupFn(void* data, const std::wstring& name);
    /// Writes out the unit factors that give a tree the expected unit, or leaves the tree as it is.
    static void VariableEquationExpressionModificationFn(KZxExprTree*& tree, void* data, KZxUnitComplex& expected);

    /// In internal units. A failure leaves `value` untouched.
    HqxResult CoreEvaluate(double t, double& value);
    /// Parameters go over with their present values.
    HqxResult MakeHostEquation(Wuxequation& equation);
    /// Empty when the tree cannot be printed.
    void GetEquationString(const YlmRef<KZxUnitManager>& manager, std::wstring& text) const;
    /// Appends a real for each of its occurrences, but not the curve variable.
    void GetParametersUsed(KZxReals* reals) const;

    void GetVariableName(std::wstring& name) const;
    KZxUnitComplex* GetVariableUnits() const;
    KZxUnitComplex* GetEquationUnits() const;
    const std::wstring& GetOriginalEquationString() const { return m_originalEquation; }
    void ClearOriginalEquation() { m_originalEquation.clear(); }
    bool GetShowUnits() const { return m_showUnits; }
    void SetShowUnits(bool showUnits) { m_showUnits = showUnits; }

    void Save(YlmStream& stream) const;
    void Load(YlmStream& stream);
    void FixPtrs(YlmMetaContext& context);
    HqxResult Clone(KZxVariableEquation* target, YlmCloneCommander* commander) const;

private:
    /// Replaces the name, the variable, the tree and the unit, or nothing.
    bool Make(const std::wstring& text, EquationType type, CoordinateSystem system, int index,
              const YlmRef<KZxFragment>& fragment, const YlmRef<KZxUnitManager>& manager, bool wantName);

    std::wstring m_name;
    YlmOwned<KZxReal> m_variable;
    YlmOwned<KZxExprTree> m_root;
    YlmOwned<KZxUnitComplex> m_unit;
    std::wstring m_originalEquation;
    bool m_showUnits = true;
};

constexpr HqxResTypeBase kKZxCurveEvaluationFailed = 0xE01300DF;

/// Orders an equation after the parameters that it reads. It computes nothing and does not own the equation.
class VEXADIL_API KZxVariableEquationConstraint : public KZxDirectedConstraint {
    YLM_DECLARE_CLASS(KZxVariableEquationConstraint, KZxDirectedConstraint)

    KZxVariableEquationConstraint() = default;
    explicit KZxVariableEquationConstraint(const YlmStream* stream) : KZxDirectedConstraint(stream) {}
    KZxVariableEquationConstraint(const YlmRef<KZxFragment>& fragment, YlmRef<KZxVariableEquation> equation)
        : KZxDirectedConstraint(fragment), m_equation(std::move(equation)) {}

    /// The reals that it reads, but for the user's own and derived ones.
    KZxNodeSet GetDeleteNominees() const override;
    void GetDependencies(KZxDependencies* dependencies) const override;
    void GetDependents(KZxDependencies* dependents) const override;
    HqxResult Compute(KZxComputeContext* /*context*/) override { return {}; }

    void Save(YlmStream& stream) const;
    void Load(YlmStream& stream);
    void FixPtrs(YlmMetaContext& context);
    HqxResult Clone(KZxVariableEquationConstraint* target, YlmCloneCommander* commander) const;

private:
    YlmRef<KZxVariableEquation> m_equation;
};
