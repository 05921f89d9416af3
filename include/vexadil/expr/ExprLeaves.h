#pragma once

#include <vexadil/expr/ExprTree.h>

class KZxScalar;

/// A number.
class VEXADIL_API KZxExprNumeric : public KZxExprTree {
    YLM_DECLARE_CLASS(KZxExprNumeric, KZxExprTree)

    static constexpr std::int16_t kNoPrecision = -1;

    KZxExprNumeric() = default;
    KZxExprNumeric(const KZxUnitComplex* unit, double coreValue, std::int16_t precision)
        : KZxExprTree(unit), m_precision(precision), m_coreValue(coreValue) {}
    explicit KZxExprNumeric(const YlmStream* stream) : KZxExprTree(stream) {}

    /// In internal base units.
    double GetCoreValue() const { return m_coreValue; }
    void SetCoreValue(double value) {
        m_coreValue = value;
        NoteEdit();
    }
    /// The precision and the format in which the number was typed.
    std::int16_t GetPrecision() const { return m_precision; }
    void SetPrecision(std::int16_t precision) { m_precision = precision; }
    KZxUnit::EnglishLengthDisplay GetValueFormat() const { return m_valueFormat; }
    void SetValueFormat(KZxUnit::EnglishLengthDisplay format) { m_valueFormat = format; }
    /// The number was typed without a unit. This is not stored.
    bool AutoUnit() const { return m_hasAutoUnit; }
    void SetAutoUnit(bool isAuto) { m_hasAutoUnit = isAuto; }
    /// Takes over `unit`. The former unit becomes the caller's.
    void SetUnit(KZxUnitComplex* unit);

    bool CoreEvaluate(double& result, KZxCoreEvaluateCtx* context) override;
    bool ZeroAdjustCoreEvaluate(bool toUnit, double& result, KZxCoreEvaluateCtx* context) override;
    EquationType Linearize(EquationType& type, KZxExprTermList* terms, double& constant) override;
    bool ReconstructString(const KZxUnitContext& context, std::wstring& text) override;
    HqxResult MakeHostEquation(Wuxequation& out, const YlmRef<KZxReal>& variable) override;
    bool IsEqual(const YlmRef<KZxExprTree>& other) override;
    bool Migrate() override;

    void Save(YlmStream& stream) const;
    void Load(YlmStream& stream);
    void LoadMigrate(YlmStream& stream);
    HqxResult PostRestoreMigrate(YlmMetaContext& context);
    HqxResult Clone(KZxExprNumeric* target, YlmCloneCommander* commander) const;

protected:
    void FillCopy(KZxExprTree& copy, std::span<YlmOwned<KZxExprTree>> operands) const override;

private:
    // The small fields first, in the room after the base class.
    bool m_hasAutoUnit = false;
    std::int16_t m_precision = kNoPrecision;
    KZxUnit::EnglishLengthDisplay m_valueFormat{};
    double m_coreValue = 0.0;
};

/// A number that is written as a name.
class VEXADIL_API KZxExprConstant : public KZxExprNumeric {
    YLM_DECLARE_CLASS(KZxExprConstant, KZxExprNumeric)

    /// The constants of the expression language, in internal base units.
    static constexpr double kPi = 3.141592653589793;
    static constexpr double kE = 2.718281828459045;
    static constexpr double kGravity = 980.665;
    static constexpr double kSpeedOfLight = 29979245800.0;

    KZxExprConstant() = default;
    KZxExprConstant(const KZxUnitComplex* unit, double value, std::wstring name)
        : KZxExprNumeric(unit, value, kNoPrecision), m_name(std::move(name)) {}
    explicit KZxExprConstant(const YlmStream* stream) : KZxExprNumeric(stream) {}

    const std::wstring& GetName() const { return m_name; }

    /// One of the language's own constants is written under its name in the current language.
    bool ReconstructString(const KZxUnitContext& context, std::wstring& text) override;

    void Save(YlmStream& stream) const;
    void Load(YlmStream& stream);
    HqxResult Clone(KZxExprConstant* target, YlmCloneCommander* commander) const;

protected:
    void FillCopy(KZxExprTree& copy, std::span<YlmOwned<KZxExprTree>> operands) const override;

private:
    std::wstring m_name;
};

/// A parameter. Only a real can be evaluated.
class VEXADIL_API KZxExprVariable : public KZxExprTree {
    YLM_DECLARE_CLASS(KZxExprVariable, KZxExprTree)

    KZxExprVariable() = default;
    KZxExprVariable(YlmRef<KZxScalar> variable, const KZxUnitComplex* unit)
        : KZxExprTree(unit), m_variable(std::move(variable)) {}
    explicit KZxExprVariable(const YlmStream* stream) : KZxExprTree(stream) {}

    const YlmRef<KZxScalar>& GetVariable() const { return m_variable; }

    bool CoreEvaluate(double& result, KZxCoreEvaluateCtx* context) override;
    KZxUnit::EvalStatus UnitEvaluate(YlmSegment* segment, KZxUnitComplex& unit, bool acceptUnitlessAngles) override;
    EquationType Linearize(EquationType& type, KZxExprTermList* terms, double& constant) override;
    bool ReconstructString(const KZxUnitContext& context, std::wstring& text) override;
    HqxResult MakeHostEquation(Wuxequation& out, const YlmRef<KZxReal>& variable) override;
    bool IsEqual(const YlmRef<KZxExprTree>& other) override;
    bool IncludesEquationVariable() const override;
    void GetParametersUsed(KZxReals* used, const KZxReals* excluded) const override;

    void Save(YlmStream& stream) const;
    void Load(YlmStream& stream);
    void FixPtrs(YlmMetaContext& context);
    HqxResult Clone(KZxExprVariable* target, YlmCloneCommander* commander) const;

protected:
    void FillCopy(KZxExprTree& copy, std::span<YlmOwned<KZxExprTree>> operands) const override;

private:
    YlmRef<KZxScalar> m_variable;
};
