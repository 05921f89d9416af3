/*
 * Holds a matrix as a graph state and derives an adjusted matrix from the adjustors attached to
 * it. The stored matrix is what gets set, passed on, cached and restored, while the adjusted one
 * is rebuilt on each non-raw read. Transformers link an input and an output state into the graph.
 */
#include <vexadil/graph/Transform.h>

#include <vexadil/graph/Fragment.h>

#include <Main/Startup/ClassDefinition.h>

#include <Qix/FeatureUtils.h>
#include <Ylm/Segment.h>

KZX_DEFINE_CLASS(KZxTransform, "90874D18-D1F8-11D0-BCCA-080009DC6306", 1, kYlmValueClass);
KZX_DEFINE_CLASS(KZxTransformValueAttribute, "FFA5FDE7-1C7D-45DC-B7F0-48638FD58C34", 0, kYlmConcreteClass);
KZX_DEFINE_CLASS(KZxTransformAdjustor, "3862D9B3-9203-4DEB-B04E-D7503969A217", 0, kYlmConcreteClass);
KZX_DEFINE_CLASS(KZxTransformer, "90874D20-D1F8-11D0-BCCA-080009DC6306", 0, kYlmAbstractClass);

namespace {

bool Applies(const KZxTransformAdjustor& adjustor, const YlmRef<KZxFragment>& fragment) {
    const YlmRef<KZxNode> node = fragment.HasTarget() ? fragment->GetNode(adjustor.GetNodeId(), false) : nullptr;
    auto* host = Ylm::FindInterface<QixFeatureUtils>(Ylm::InterfaceSet(node));
    // An adjustor applies unless its node's feature interface reports the node as excluded or
    // held; without that interface it applies.
    return !host || !(host->IsNodeExcludedFromAdjustment(node) || host->IsNodeHeldFromAdjustment(node));
}

} // namespace

KZxTransform::KZxTransform(const YlmRef<KZxFragment>& fragment, const TolkMatrix3d& transform)
    : KZxState(fragment), m_transform(transform) {
    SetFlag(kPassable);
}

YlmRef<KZxTransform> KZxTransform::GetNull(const YlmRef<KZxFragment>& fragment) {
    auto* transform = Ylm::New<KZxTransform>(Ylm::SegmentOf(fragment), fragment);
    // Callers get an object in the null state, not a null pointer.
    transform->SetNull();
    return transform;
}

const TolkMatrix3d& KZxTransform::GetTransform(bool raw) const {
    if (raw)
        return m_transform;
    // The result is a reference to this member, so the next non-raw call overwrites what an
    // earlier caller still refers to.
    m_adjusted = {};
    bool isAdjusted = false;
    for (KZxAttributeIterator<KZxTransformAdjustor> adjustors(this); adjustors.Next();) {
        if (Applies(*adjustors.Current(), GetFragment())) {
            // Later adjustors multiply from the left. With A and then B applying to a stored
            // matrix M, the result is B * A * M.
            m_adjusted = adjustors.Current()->GetTransform() * m_adjusted;
            isAdjusted = true;
        }
    }
    return isAdjusted ? m_adjusted *= m_transform : m_transform;
}

void KZxTransform::SetTransform(const TolkMatrix3d& transform, bool isMirror) {
    m_transform = transform;
    SetMirror(isMirror);
}

void KZxTransform::EditTransform(const TolkMatrix3d& transform) {
    m_transform = transform;
    // Unlike SetTransform, this marks the state as edited and does not set the mirror flag.
    MarkEdited(true);
}

void KZxTransform::PassValue(YlmRef<KZxState> target, KZxPassValueDirection direction) const {
    KZxState::PassValue(target, direction);
    // The stored matrix is passed, without this state's adjustments. A target of another type gets
    // only what the base class passes.
    if (auto* transform = Ylm::Cast<KZxTransform>(target))
        transform->m_transform = m_transform;
}

YlmRef<KZxState> KZxTransform::MakeDefault(YlmRef<KZxFragment> fragment) {
    return Ylm::New<KZxTransform>(fragment.HasTarget() ? Ylm::SegmentOf(fragment) : Ylm::SegmentOf(this), fragment);
}

void KZxTransform::CacheValue() {
    // An existing cache attribute is overwritten, so repeated calls do not pile up attributes.
    if (auto* cache = FirstAttribute<KZxTransformValueAttribute>())
        cache->m_transform = m_transform;
    else
        Ylm::New<KZxTransformValueAttribute>(Ylm::TransientSegment(), this, m_transform);
    KZxState::CacheValue();
}

void KZxTransform::RestoreValue() {
    // Without a cached value nothing happens, and the base class is not asked to restore either.
    if (const auto* cache = FirstAttribute<KZxTransformValueAttribute>()) {
        m_transform = cache->m_transform;
        KZxState::RestoreValue();
    }
}

void KZxTransform::Dump_Attributes(YlmDumpAttrs& attributes) {
    KZxState::Dump_Attributes(attributes);
    DumpFlags(attributes, {{kMirror, L"Mirror"}});
    attributes.AddAttr(L"Transform", m_transform);
    // Shows what the last non-raw GetTransform left here; dumping does not recompute it.
    attributes.AddAttr(L"SubTranform", m_adjusted);
}

void KZxTransformer::GetDependencies(KZxDependencies* dependencies) const {
    if (m_input.IsNotNull())
        dependencies->emplace_back(m_input);
}

void KZxTransformer::GetDependents(KZxDependencies* dependents) const {
    if (m_output.IsNotNull())
        dependents->emplace_back(m_output);
}
