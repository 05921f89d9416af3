#pragma once

#include <vexadil/expr/ExprTree.h>

/// An operator with an operand, which its constructor takes over.
class VEXADIL_API KZxExprUnaryOp : public KZxExprTree {
    YLM_DECLARE_CLASS(KZxExprUnaryOp, KZxExprTree)

    KZxExprUnaryOp() = default;
    KZxExprUnaryOp(const KZxUnitComplex* unit, KZxExprTree* operand);
    explicit KZxExprUnaryOp(const YlmStream* stream) : KZxExprTree(stream) {}
    ~KZxExprUnaryOp() override;

    KZxExprTree* Left() const { return m_operands[0].get(); }
    Operands GetOperands() const override { return {m_operands, 1}; }

    void Dump_Children(ChildrenType type, std::wstring& label, std::vector<IDumpObj*>& children) override;

    void Save(YlmStream& stream) const;
    void Load(YlmStream& stream);
    void FixPtrs(YlmMetaContext& context);
    HqxResult Clone(KZxExprUnaryOp* target, YlmCloneCommander* commander) const;

protected:
    void FillCopy(KZxExprTree& copy, std::span<YlmOwned<KZxExprTree>> operands) const override;
    /// The flat form of the subtree, made on its second evaluation; null where it is evaluated node by node.
    const KZxExprProgram* Program();

    KZxExprKeptParametersOwner* KeptParametersSlot() const override { return &m_keptParameters; }

    bool m_wasEvaluated = false;         ///< The next evaluation compiles. It fills the room after the base class.
    YlmOwned<KZxExprTree> m_operands[2]; ///< The second is a binary operator's.
    KZxExprProgramOwner m_program;
    mutable KZxExprKeptParametersOwner m_keptParameters; ///< Null until asked.
};

class VEXADIL_API KZxExprUnaryMinusOp : public KZxExprUnaryOp {
    YLM_DECLARE_CLASS(KZxExprUnaryMinusOp, KZxExprUnaryOp)

    using KZxExprUnaryOp::KZxExprUnaryOp;

    bool CoreEvaluate(double& result, KZxCoreEvaluateCtx* context) override;
    KZxUnit::EvalStatus UnitEvaluate(YlmSegment* segment, KZxUnitComplex& unit, bool acceptUnitlessAngles) override;
    EquationType Linearize(EquationType& type, KZxExprTermList* terms, double& constant) override;
    bool ReconstructString(const KZxUnitContext& context, std::wstring& text) override;
    HqxResult MakeHostEquation(Wuxequation& out, const YlmRef<KZxReal>& variable) override;
};

/// Parentheses. A unit written after them relabels the contents without converting them.
class VEXADIL_API KZxExprParenOp : public KZxExprUnaryOp {
    YLM_DECLARE_CLASS(KZxExprParenOp, KZxExprUnaryOp)

    using KZxExprUnaryOp::KZxExprUnaryOp;

    bool CoreEvaluate(double& result, KZxCoreEvaluateCtx* context) override;
    KZxUnit::EvalStatus UnitEvaluate(YlmSegment* segment, KZxUnitComplex& unit, bool acceptUnitlessAngles) override;
    EquationType Linearize(EquationType& type, KZxExprTermList* terms, double& constant) override;
    bool ReconstructString(const KZxUnitContext& context, std::wstring& text) override;
    HqxResult MakeHostEquation(Wuxequation& out, const YlmRef<KZxReal>& variable) override;
};

/// An operator with a left and a right operand. It prints no parentheses: those are nodes of their own.
class VEXADIL_API KZxExprBinaryOp : public KZxExprUnaryOp {
    YLM_DECLARE_CLASS(KZxExprBinaryOp, KZxExprUnaryOp)

    enum class Operation : std::uint8_t { kAdd, kSubtract, kMultiply, kDivide, kModulo, kPower };

    KZxExprBinaryOp() = default;
    KZxExprBinaryOp(const KZxUnitComplex* unit, KZxExprTree* left, KZxExprTree* right);
    explicit KZxExprBinaryOp(const YlmStream* stream) : KZxExprUnaryOp(stream) {}

    virtual Operation GetOperation() const = 0;
    KZxExprTree* Right() const { return m_operands[1].get(); }
    Operands GetOperands() const override { return m_operands; }

    KZxUnit::EvalStatus UnitEvaluate(YlmSegment* segment, KZxUnitComplex& unit, bool acceptUnitlessAngles) override;
    /// The last step of that, for a caller that knows the operands' units. It may change both.
    KZxUnit::EvalStatus CombineUnits(KZxUnitComplex& left, KZxUnitComplex& right, KZxUnitComplex& unit);
    EquationType Linearize(EquationType& type, KZxExprTermList* terms, double& constant) override;
    bool ReconstructString(const KZxUnitContext& context, std::wstring& text) override;
    HqxResult MakeHostEquation(Wuxequation& out, const YlmRef<KZxReal>& variable) override;
    void GatherExpressionTerms(std::vector<KZxExprTree*>& terms) override;

    void Dump_Children(ChildrenType type, std::wstring& label, std::vector<IDumpObj*>& children) override;

    void Save(YlmStream& stream) const;
    void Load(YlmStream& stream);
    void FixPtrs(YlmMetaContext& context);
    HqxResult Clone(KZxExprBinaryOp* target, YlmCloneCommander* commander) const;
};

class VEXADIL_API KZxExprPlusOp : public KZxExprBinaryOp {
    YLM_DECLARE_CLASS(KZxExprPlusOp, KZxExprBinaryOp)

    using KZxExprBinaryOp::KZxExprBinaryOp;
    Operation GetOperation() const override { return Operation::kAdd; }
    bool CoreEvaluate(double& result, KZxCoreEvaluateCtx* context) override;
};

class VEXADIL_API KZxExprBinaryMinusOp : public KZxExprBinaryOp {
    YLM_DECLARE_CLASS(KZxExprBinaryMinusOp, KZxExprBinaryOp)

    using KZxExprBinaryOp::KZxExprBinaryOp;
    Operation GetOperation() const override { return Operation::kSubtract; }
    bool CoreEvaluate(double& result, KZxCoreEvaluateCtx* context) override;
};

class VEXADIL_API KZxExprMultOp : public KZxExprBinaryOp {
    YLM_DECLARE_CLASS(KZxExprMultOp, KZxExprBinaryOp)

    using KZxExprBinaryOp::KZxExprBinaryOp;
    Operation GetOperation() const override { return Operation::kMultiply; }
    bool CoreEvaluate(double& result, KZxCoreEvaluateCtx* context) override;
};

/// Fails with the largest double when an operand fails or the divisor is below 1e-8 in magnitude.
class VEXADIL_API KZxExprDivOp : public KZxExprBinaryOp {
    YLM_DECLARE_CLASS(KZxExprDivOp, KZxExprBinaryOp)

    using KZxExprBinaryOp::KZxExprBinaryOp;
    Operation GetOperation() const override { return Operation::kDivide; }
    bool CoreEvaluate(double& result, KZxCoreEvaluateCtx* context) override;
};

/// The remainder, with the sign of the left operand.
class VEXADIL_API KZxExprModuloOp : public KZxExprBinaryOp {
    YLM_DECLARE_CLASS(KZxExprModuloOp, KZxExprBinaryOp)

    using KZxExprBinaryOp::KZxExprBinaryOp;
    Operation GetOperation() const override { return Operation::kModulo; }
    bool CoreEvaluate(double& result, KZxCoreEvaluateCtx* context) override;
};

class VEXADIL_API KZxExprPowerOp : public KZxExprBinaryOp {
    YLM_DECLARE_CLASS(KZxExprPowerOp, KZxExprBinaryOp)

    using KZxExprBinaryOp::KZxExprBinaryOp;
    Operation GetOperation() const override { return Operation::kPower; }
    bool CoreEvaluate(double& result, KZxCoreEvaluateCtx* context) override;
};
