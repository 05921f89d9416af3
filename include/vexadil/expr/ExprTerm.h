#pragma once

#include <vexadil/expr/ExprTree.h>

class KZxScalar;

/// A parameter times a coefficient: what `KZxExprTree::IsLinear` gathers.
class VEXADIL_API KZxExprTerm : public YlmIDed {
    YLM_DECLARE_CLASS(KZxExprTerm, YlmIDed)

    KZxExprTerm(YlmRef<KZxScalar> variable, double coefficient)
        : m_variable(std::move(variable)), m_coefficient(coefficient) {}
    explicit KZxExprTerm(const YlmStream* stream) : YlmIDed(stream) {}

    const YlmRef<KZxScalar>& GetVariable() const { return m_variable; }
    double GetCoefficient() const { return m_coefficient; }
    void SetCoefficient(double coefficient) { m_coefficient = coefficient; }

    void Dump_Name(std::vector<std::wstring>& names) override;
    void Dump_Attributes(YlmDumpAttrs& attributes) override;
    void Dump_Children(ChildrenType type, std::wstring& label, std::vector<IDumpObj*>& children) override;

    void Save(YlmStream& stream) const;
    void Load(YlmStream& stream);
    void FixPtrs(YlmMetaContext& context);
    HqxResult Clone(KZxExprTerm* target, YlmCloneCommander* commander) const;

private:
    YlmRef<KZxScalar> m_variable;
    double m_coefficient = 0.0;
};

/// Empties `from`, last term first. Each is scaled, then added to the term that `into` has for its parameter or else
/// appended.
VEXADIL_API void AddScaledTerms(KZxExprTermList& into, KZxExprTermList& from, double factor);

/// Deletes the terms and empties the list.
VEXADIL_API void DeleteTerms(KZxExprTermList& terms);
