#pragma once

#include <vexadil/graph/Constraint.h>
#include <vexadil/graph/State.h>
#include <vexadil/object/Attribute.h>

#include <Tolk/Matrix3d.h>

/// A state whose value is a placement. Only `EditTransform` marks it edited.
class VEXADIL_API KZxTransform : public KZxState {
    YLM_DECLARE_CLASS(KZxTransform, KZxState)

    static constexpr std::uint32_t kMirror = 0x1000000;

    KZxTransform() = default;
    explicit KZxTransform(const YlmRef<KZxFragment>& fragment, const TolkMatrix3d& transform = {});
    explicit KZxTransform(const YlmStream* stream) : KZxState(stream) {}
    /// A new placeholder in the fragment, marked Null.
    static YlmRef<KZxTransform> GetNull(const YlmRef<KZxFragment>& fragment);

    /// Unless `raw`, with the corrections of the adjustors that apply: An × ... × A1 × T. The next call overwrites it.
    const TolkMatrix3d& GetTransform(bool raw) const;
    void SetTransform(const TolkMatrix3d& transform, bool isMirror);
    void EditTransform(const TolkMatrix3d& transform);
    /// T becomes T × matrix.
    virtual void TransformBy(const TolkMatrix3d& matrix) { m_transform *= matrix; }
    /// T becomes matrix × T.
    virtual void PreMultiplyBy(const TolkMatrix3d& matrix) { m_transform = matrix * m_transform; }
    bool IsMirror() const { return IsFlagOn(kMirror); }
    void SetMirror(bool isMirror) { SwitchFlag(kMirror, isMirror); }

    /// Resets the matrix and keeps the flags.
    void Clear() override { m_transform = {}; }
    void PassValue(YlmRef<KZxState> target, KZxPassValueDirection direction) const override;
    /// A new identity.
    YlmRef<KZxState> MakeDefault(YlmRef<KZxFragment> fragment) override;
    void CacheValue() override;
    void RestoreValue() override;

    void Dump_Attributes(YlmDumpAttrs& attributes) override;

    /// The migration queue of transforms so old that they may have leaked.
    static constexpr std::uint32_t kLeakCheckQueue = 0;

    void Save(YlmStream& stream) const;
    void Load(YlmStream& stream);
    void LoadMigrate(YlmStream& stream);
    HqxResult PostRestoreMigrate(YlmMetaContext& context);
    HqxResult Clone(KZxTransform* target, YlmCloneCommander* commander) const;

private:
    TolkMatrix3d m_transform;
    mutable TolkMatrix3d m_adjusted;
};

/// A correction of its owner's matrix. It applies unless the host excludes the node to which it belongs.
class VEXADIL_API KZxTransformAdjustor : public KZxAttribute {
    YLM_DECLARE_CLASS(KZxTransformAdjustor, KZxAttribute)

    KZxTransformAdjustor(const YlmRef<KZxTransform>& owner, std::uint32_t nodeId, const TolkMatrix3d& correction)
        : KZxAttribute(owner), m_nodeId(nodeId), m_correction(correction) {}
    explicit KZxTransformAdjustor(const YlmStream* stream) : KZxAttribute(stream) {}

    std::uint32_t GetNodeId() const { return m_nodeId; }
    const TolkMatrix3d& GetTransform() const { return m_correction; }
    void SetTransform(const TolkMatrix3d& correction) { m_correction = correction; }

    void Save(YlmStream& stream) const;
    void Load(YlmStream& stream);
    HqxResult Clone(KZxTransformAdjustor* target, YlmCloneCommander* commander) const;

private:
    std::uint32_t m_nodeId = 0;
    TolkMatrix3d m_correction;
};

/// Holds a transform's matrix from `CacheValue` to `RestoreValue`. The matrix is cloned but not stored.
class VEXADIL_API KZxTransformValueAttribute : public KZxFlagsValueAttribute {
    YLM_DECLARE_CLASS(KZxTransformValueAttribute, KZxFlagsValueAttribute)

    KZxTransformValueAttribute(const YlmRef<KZxNode>& owner, const TolkMatrix3d& transform)
        : KZxFlagsValueAttribute(owner), m_transform(transform) {}
    explicit KZxTransformValueAttribute(const YlmStream* stream) : KZxFlagsValueAttribute(stream) {}

    HqxResult Clone(KZxTransformValueAttribute* target, YlmCloneCommander* commander) const;

private:
    friend class KZxTransform;

    TolkMatrix3d m_transform;
};

/// The base of a host's constraint that makes one transform from another.
class VEXADIL_API KZxTransformer : public KZxDirectedConstraint {
    YLM_DECLARE_CLASS(KZxTransformer, KZxDirectedConstraint)

    /// The output comes first.
    KZxTransformer(const YlmRef<KZxFragment>& fragment, YlmRef<KZxTransform> output, YlmRef<KZxTransform> input)
        : KZxDirectedConstraint(fragment), m_input(std::move(input)), m_output(std::move(output)) {}
    explicit KZxTransformer(const YlmStream* stream) : KZxDirectedConstraint(stream) {}

    YlmRef<KZxTransform> GetTransformIn() const { return m_input; }

    void GetDependencies(KZxDependencies* dependencies) const override;
    void GetDependents(KZxDependencies* dependents) const override;

    void Save(YlmStream& stream) const;
    void Load(YlmStream& stream);
    void FixPtrs(YlmMetaContext& context);
    HqxResult Clone(KZxTransformer* target, YlmCloneCommander* commander) const;

protected:
    YlmRef<KZxTransform> m_input;
    YlmRef<KZxTransform> m_output;
};
