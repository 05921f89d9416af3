#pragma once

#include <vexadil/graph/Constraint.h>

class KZxScalar;

/// The base of a host's constraint that keeps a cache of one parameter's value. Nothing depends on it.
/// Renaming the parameter computes it at once, without a context.
class VEXADIL_API KZxParamCacheUpdater : public KZxDirectedConstraint {
    YLM_DECLARE_CLASS(KZxParamCacheUpdater, KZxDirectedConstraint)

    KZxParamCacheUpdater(const YlmRef<KZxScalar>& parameter, const YlmRef<KZxFragment>& fragment)
        : KZxDirectedConstraint(fragment), m_parameter(parameter) {}
    explicit KZxParamCacheUpdater(const YlmStream* stream) : KZxDirectedConstraint(stream) {}

    const YlmRef<KZxScalar>& GetParameter() const { return m_parameter; }

    void GetDependencies(KZxDependencies* dependencies) const override;
    void GetDependents(KZxDependencies* /*dependents*/) const override {}
    /// It goes when it or its parameter is deleted.
    bool IsPurgeable(const KZxNodeSet& deleted, KZxNodeSet* purged) const override;

    void Save(YlmStream& stream) const;
    void Load(YlmStream& stream);
    void FixPtrs(YlmMetaContext& context);
    HqxResult Clone(KZxParamCacheUpdater* target, YlmCloneCommander* commander) const;

protected:
    /// The caller tells the fragment.
    void SetParameter(const YlmRef<KZxScalar>& parameter) { m_parameter = parameter; }

private:
    YlmRef<KZxScalar> m_parameter;
};
