#include <vexadil/compute/ComputeContext.h>

KZxComputeContext::~KZxComputeContext() {
    // Each unlinks itself.
    while (m_firstAttribute)
        delete m_firstAttribute;
}

void KZxComputeContext::AddAttribute(KZxComputeContextAttribute* attribute) {
    attribute->m_next = std::exchange(m_firstAttribute, attribute);
    attribute->m_owner = this;
}

void KZxComputeContext::AddAttributeAtEnd(KZxComputeContextAttribute* attribute) {
    KZxComputeContextAttribute** link = &m_firstAttribute;
    while (*link)
        link = &(*link)->m_next;
    *link = attribute;
    attribute->m_owner = this;
}

void KZxComputeContext::RemoveAttribute(KZxComputeContextAttribute* attribute) {
    for (KZxComputeContextAttribute** link = &m_firstAttribute; *link; link = &(*link)->m_next) {
        if (*link == attribute) {
            *link = std::exchange(attribute->m_next, nullptr);
            attribute->m_owner = nullptr;
            return;
        }
    }
}

KZxComputeContextAttribute* KZxComputeContext::GetAttribute(const std::type_info& type) const {
    KZxComputeContextAttribute* attribute = m_firstAttribute;
    while (attribute && typeid(*attribute) != type)
        attribute = attribute->m_next;
    return attribute;
}

std::uint32_t* KZxComputeContext::CurrentIteration() const {
    for (KZxComputeContextAttribute* attribute = m_firstAttribute; attribute; attribute = attribute->m_next) {
        if (auto* recompute = dynamic_cast<KZxComputeContextRecomputeAttrib*>(attribute))
            return recompute->m_records.empty() ? nullptr : &recompute->m_records.back().iteration;
    }
    return nullptr;
}

std::uint32_t KZxComputeContext::GetComputeIteration() const {
    const std::uint32_t* iteration = CurrentIteration();
    return iteration ? *iteration : 0;
}

void KZxComputeContext::SetComputeIteration(std::uint32_t iteration) {
    if (std::uint32_t* current = CurrentIteration())
        *current = iteration;
}

template <class Call>
void KZxComputeContext::ForEachStateAttribute(Call call) {
    for (KZxComputeContextAttribute* attribute = m_firstAttribute; attribute; attribute = attribute->m_next) {
        if (attribute->m_hasHooks)
            call(static_cast<KZxComputeStateAttribute&>(*attribute));
    }
}

void KZxComputeContext::PreComputePreRollback(const KZxNodeSet& nodes) {
    ForEachStateAttribute([&](KZxComputeStateAttribute& attribute) {
        if (!attribute.ExecutePreAndPostComputeOnce() || GetComputeIteration() == 0)
            attribute.PreComputePreRollback(nodes);
    });
}

void KZxComputeContext::PostComputeAll(const KZxNodeSet& nodes) {
    ForEachStateAttribute([&](KZxComputeStateAttribute& attribute) { attribute.PostComputeAll(nodes); });
}

void KZxComputeContext::PreCompute(const KZxNodeSet& nodes) {
    ForEachStateAttribute([&](KZxComputeStateAttribute& attribute) {
        if (!attribute.ExecutePreAndPostComputeOnce() || GetComputeIteration() == 0)
            attribute.PreCompute(nodes);
    });
}

void KZxComputeContext::PostCompute(const KZxNodeSet& nodes, bool finalPass) {
    ForEachStateAttribute([&](KZxComputeStateAttribute& attribute) {
        if (!attribute.ExecutePreAndPostComputeOnce() || finalPass)
            attribute.PostCompute(nodes);
    });
}

template <class Hook>
HqxResult KZxComputeContext::CallNodeHooks(HqxResTypeBase marker, Hook hook) {
    HqxResult result;
    ForEachStateAttribute([&](KZxComputeStateAttribute& attribute) {
        if (HqxResult answer = hook(attribute); answer == marker)
            result = std::move(answer);
    });
    return result;
}

HqxResult KZxComputeContext::PreNodeCompute(YlmRef<KZxNode> node) {
    return CallNodeHooks(kKZxHoldNodeBack, [&](auto& attribute) { return attribute.PreNodeCompute(node); });
}

HqxResult KZxComputeContext::PostNodeCompute(YlmRef<KZxNode> node) {
    return CallNodeHooks(kKZxTreatAsFailed, [&](auto& attribute) { return attribute.PostNodeCompute(node); });
}

HqxResult KZxComputeContext::PostNodeComputeFailed(YlmRef<KZxNode> node, HqxResult failure) {
    return CallNodeHooks(kKZxEndPass, [&](auto& attribute) { return attribute.PostNodeComputeFailed(node, failure); });
}
