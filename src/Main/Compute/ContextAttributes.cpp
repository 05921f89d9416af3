/*
 * Keeps what a compute attaches to its context: a stack of node records, a preview packet and
 * objects to register at the end. Adds, reads and clears of nodes reach only the top record, so a
 * nested compute that pushes its own record leaves the outer one alone until the pop.
 */
#include <vexadil/compute/ComputeContext.h>

#include <Qix/TranscriptRegistrationUtil.h>
#include <Ylm/Interface.h>

KZxComputeContextAttribute::~KZxComputeContextAttribute() {
    if (m_owner)
        m_owner->RemoveAttribute(this);
}

bool KZxComputeStateAttribute::IsNestedCompute() {
    return GetOwner()->IsNestedCompute();
}

bool KZxComputeStateAttribute::IsOccurrenceCompute() {
    return GetOwner()->IsOccurrenceCompute();
}

void KZxComputeContextRecomputeAttrib::PushBackComputeInfo() {
    m_records.emplace_back();
}

void KZxComputeContextRecomputeAttrib::PopBackComputeInfo() {
    if (!m_records.empty())
        m_records.pop_back();
}

void KZxComputeContextRecomputeAttrib::AddToAddedNodes(YlmRef<KZxNode> node) {
    if (!m_records.empty())
        m_records.back().added.insert(node);
}

// Replaces the caller's set instead of adding to it, and leaves it untouched when no record is
// pushed. After push, add A, push, add B, this gives {B}; after one pop it gives {A}.
void KZxComputeContextRecomputeAttrib::GetAddedNodes(KZxNodeSet& nodes) const {
    if (!m_records.empty())
        nodes = m_records.back().added;
}

void KZxComputeContextRecomputeAttrib::ClearAddedNodes() {
    if (!m_records.empty())
        m_records.back().added.clear();
}

void KZxComputeContextRecomputeAttrib::AddToEditedNodes(YlmRef<KZxNode> node) {
    if (!m_records.empty())
        m_records.back().edited.insert(node);
}

void KZxComputeContextRecomputeAttrib::GetEditedNodes(KZxNodeSet& nodes) const {
    if (!m_records.empty())
        nodes = m_records.back().edited;
}

void KZxComputeContextRecomputeAttrib::ClearEditedNodes() {
    if (!m_records.empty())
        m_records.back().edited.clear();
}

void KZxComputeContextRecomputeAttrib::AddToDeletedNodes(YlmRef<KZxNode> node, bool deleteMode) {
    // Sticky and kept outside the records: one true holds through later false calls, pops and
    // clears, and it is set even when no record takes the node.
    m_isDeleteMode = m_isDeleteMode || deleteMode;
    if (!m_records.empty())
        m_records.back().deleted.insert(node);
}

void KZxComputeContextRecomputeAttrib::GetDeletedNodes(KZxNodeSet& nodes) const {
    if (!m_records.empty())
        nodes = m_records.back().deleted;
}

void KZxComputeContextRecomputeAttrib::ClearDeletedNodes() {
    if (!m_records.empty())
        m_records.back().deleted.clear();
}

KZxFeaturePreviewPacketBase::~KZxFeaturePreviewPacketBase() = default;

// Without a packet the answer is true.
bool KZxFeaturePreviewComputeCcAttribute::UseProfileTerminatingOnPart() const {
    return !m_packet || m_packet->UseProfileTerminatingOnPart();
}

KZxFeaturePreviewPacketBase* KZxFeaturePreviewComputeCcAttribute::GetPreviewPacket(KZxComputeContext* context) {
    // A null context counts as one without the attribute, so both give null.
    const auto* attribute = context ? context->GetAttribute<KZxFeaturePreviewComputeCcAttribute>() : nullptr;
    return attribute ? attribute->m_packet : nullptr;
}

// Registration waits until the attribute dies, so the objects collected until then go out together
// after one BeginRegistration. If the interface isn't found, none are registered.
KZxTranscriptRegComputeCtxAttrib::~KZxTranscriptRegComputeCtxAttrib() {
    if (m_objects.empty())
        return;
    if (auto* transcript = Ylm::FindInterface<QixTranscriptRegistrationUtil>(Ylm::StaticInterfaceSet())) {
        transcript->BeginRegistration();
        for (const YlmRef<YlmIDed>& object : m_objects)
            transcript->RegisterObject(object);
    }
}
