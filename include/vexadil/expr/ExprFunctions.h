#pragma once

#include <vexadil/expr/ExprTree.h>

class QixExternalModule;

/// An operator with any number of operands.
class VEXADIL_API KZxExprVarLenOp : public KZxExprTree {
    YLM_DECLARE_CLASS(KZxExprVarLenOp, KZxExprTree)

    ~KZxExprVarLenOp() override;

    /// Takes over the operand, also when it cannot be appended.
    void AppendOperand(KZxExprTree* operand) {
        YlmOwned<KZxExprTree> owned(operand);
        m_operands.push_back(std::move(owned));
        NoteShapeEdit();
    }
    Operands GetOperands() const override { return m_operands; }

    bool CoreEvaluate(double& result, KZxCoreEvaluateCtx* context) override;
    KZxUnit::EvalStatus UnitEvaluate(YlmSegment* segment, KZxUnitComplex& unit, bool acceptUnitlessAngles) override;
    EquationType Linearize(EquationType& type, KZxExprTermList* terms, double& constant) override;

    void Save(YlmStream& stream) const;
    void Load(YlmStream& stream);
    void FixPtrs(YlmMetaContext& context);
    HqxResult Clone(KZxExprVarLenOp* target, YlmCloneCommander* commander) const;

protected:
    explicit KZxExprVarLenOp(const KZxUnitComplex* unit = nullptr) : KZxExprTree(unit) {}
    explicit KZxExprVarLenOp(const YlmStream* stream) : KZxExprTree(stream) {}

    void FillCopy(KZxExprTree& copy, std::span<YlmOwned<KZxExprTree>> operands) const override;
    /// The flat form of the subtree, made on its second evaluation; null where it is evaluated node by node.
    const KZxExprProgram* Program();

    KZxExprKeptParametersOwner* KeptParametersSlot() const override { return &m_keptParameters; }

    bool m_wasEvaluated = false; ///< The next evaluation compiles. It fills the room after the base class.
    std::vector<YlmOwned<KZxExprTree>> m_operands;
    KZxExprProgramOwner m_program;
    mutable KZxExprKeptParametersOwner m_keptParameters; ///< Null until asked.
};

/// A call of a built-in function. Arguments beyond those that the function takes are carried but ignored.
class VEXADIL_API KZxExprFunctionOp : public KZxExprVarLenOp {
    YLM_DECLARE_CLASS(KZxExprFunctionOp, KZxExprVarLenOp)

    /// The numbers are stored. A call with any other number fails to evaluate.
    enum FunctionId : std::uint32_t {
        kNoFunction = 0,
        kCos,
        kSin,
        kTan,
        kAcos,
        kAsin,
        kAtan,
        kCosh,
        kSinh,
        kTanh,
        kSqrt,
        kExp,
        kPow,
        kLn,
        kLog,
        kFloor,
        kCeil,
        kRound,
        kAbs,
        kSign, ///< 1 for a positive number, else 0.
        kMax,
        kMin,
        kRandom,
        kReservedA, ///< These two have a keyword but no value.
        kReservedB,
        kExternal,
        kInUnits, ///< Evaluates its first argument in the units that the other two name.
        kAcosh,
        kAsinh,
        kAtanh,
    };

    KZxExprFunctionOp() = default;
    KZxExprFunctionOp(const KZxUnitComplex* unit, std::uint32_t functionId)
        : KZxExprVarLenOp(unit), m_functionId(functionId) {}
    explicit KZxExprFunctionOp(const YlmStream* stream) : KZxExprVarLenOp(stream) {}

    std::uint32_t GetFunctionId() const { return m_functionId; }
    /// False for an argument, counted from 1, that is written as a bare unit.
    virtual bool IsExpressionArgument(int number) const { return m_functionId != kInUnits || number < 2; }

    bool CoreEvaluate(double& result, KZxCoreEvaluateCtx* context) override;
    /// The evaluation of `kInUnits`.
    bool EvaluateInUnits(double& result, KZxCoreEvaluateCtx* context);
    /// Unlike an operator, a call does not store the unit.
    KZxUnit::EvalStatus UnitEvaluate(YlmSegment* segment, KZxUnitComplex& unit, bool acceptUnitlessAngles) override;
    bool ReconstructString(const KZxUnitContext& context, std::wstring& text) override;
    HqxResult MakeHostEquation(Wuxequation& out, const YlmRef<KZxReal>& variable) override;
    bool IsEqual(const YlmRef<KZxExprTree>& other) override;
    bool UsesExternalFunction() override { return false; }
    void GatherFunctionPrimaryExpressions(const std::set<int>& ids, std::vector<KZxExprTree*>& calls,
                                          bool recurse) override;

    void Save(YlmStream& stream) const;
    void Load(YlmStream& stream);
    void LoadMigrate(YlmStream& stream);
    HqxResult Clone(KZxExprFunctionOp* target, YlmCloneCommander* commander) const;

protected:
    void FillCopy(KZxExprTree& copy, std::span<YlmOwned<KZxExprTree>> operands) const override;

private:
    bool CheckAndEvaluateInUnits(double& result, KZxCoreEvaluateCtx context);

    std::uint32_t m_functionId = kNoFunction;
};

/// A call of a function that a module of the host supplies, written `Module.Path:Name(...)`.
class VEXADIL_API KZxExprExternalFunctionOp : public KZxExprFunctionOp {
    YLM_DECLARE_CLASS(KZxExprExternalFunctionOp, KZxExprFunctionOp)

    KZxExprExternalFunctionOp() : KZxExprFunctionOp(nullptr, kExternal) {}
    explicit KZxExprExternalFunctionOp(const KZxUnitComplex* unit) : KZxExprFunctionOp(unit, kExternal) {}
    explicit KZxExprExternalFunctionOp(const YlmStream* stream) : KZxExprFunctionOp(stream) {}

    /// Asks the host interface of the context's unit manager. `isUnitless` describes the result and is always set.
    static bool IsExternalFunction(const std::wstring& name, const KZxUnitContext& context,
                                   std::uint32_t& argumentCount, bool& isUnitless);
    /// Appends the parts between the dots, leaving out empty ones. False for a path of 2048 characters or more.
    static bool SplitModulePath(const std::wstring& path, std::vector<std::wstring>& parts);

    /// Takes the module text from before the first colon, if there is one, and the function name from the rest.
    void SplitQualifiedName(const std::wstring& qualifiedName);
    const std::wstring& GetFunctionName() const { return m_functionName; }
    /// The module's path.
    std::wstring GetNameBeforeBar() const;
    /// The function's source, which a call carries while it lies in the template segment.
    std::wstring GetNameAfterBar() const;
    void SetNameAfterBar(const std::wstring& text);

    /// Null when the host has no such module for the segment.
    QixExternalModule* FindModule(YlmSegment* segment) const;
    /// That of the context's segment. In the template segment it is first given the function's source.
    QixExternalModule* GetModule(const KZxCoreEvaluateCtx* context) const;
    /// The source that the module of the node's own segment has for the function, or empty.
    std::wstring GetFunctionText() const;

    bool CoreEvaluate(double& result, KZxCoreEvaluateCtx* context) override;
    KZxUnit::EvalStatus UnitEvaluate(YlmSegment* segment, KZxUnitComplex& unit, bool acceptUnitlessAngles) override;
    bool ReconstructString(const KZxUnitContext& context, std::wstring& text) override;
    HqxResult MakeHostEquation(Wuxequation& out, const YlmRef<KZxReal>& variable) override;
    KZxExprTree* DeepCloneExpression(YlmSegment* /*segment*/) override { return nullptr; }
    bool IsEqual(const YlmRef<KZxExprTree>& other) override;
    bool UsesExternalFunction() override { return true; }

    void Save(YlmStream& stream) const;
    void Load(YlmStream& stream);
    HqxResult Clone(KZxExprExternalFunctionOp* target, YlmCloneCommander* commander) const;

private:
    std::wstring m_moduleText; ///< The path, then optionally "|" and the function's source.
    std::wstring m_functionName;
    std::int32_t m_index = -1; ///< Only stored and compared.
};
