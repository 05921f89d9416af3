#include <vexadil/compute/ComputeObserver.h>

#include <Main/Compute/EngineState.h>
#include <Main/Startup/ProcessWide.h>

using Observers = KZxProcessWide<KZxComputeObservers>;

KZxComputeObserver::KZxComputeObserver() {
    Observers::Get().list.push_back(this);
}

KZxComputeObserver::~KZxComputeObserver() {
    if (KZxComputeObservers* observers = Observers::GetIfAlive())
        std::erase(observers->list, this);
}

void KZxComputeObserver::NotifyComputeObservers(unsigned int event, void* data) {
    const std::vector<KZxComputeObserver*>& list = Observers::Get().list;
    for (std::size_t i = 0; i < list.size(); ++i)
        list[i]->OnComputeEvent(event, data);
}

std::uint32_t KZxIsClientFeatureCompute::m_nCFComputeCounter = 0;
// Being constant-initialised, it needs no place in the start-up order.
constinit std::vector<KZxComputeContext*> KZxIsClientFeatureCompute::m_vecCFComputeContext;

void KZxIsClientFeatureCompute::SetCFCompute(bool isComputing) {
    if (isComputing)
        ++m_nCFComputeCounter;
    else
        --m_nCFComputeCounter;
}

void KZxIsClientFeatureCompute::PushCFComputeContext(KZxComputeContext* context) {
    if (context)
        m_vecCFComputeContext.push_back(context);
}

void KZxIsClientFeatureCompute::PopCFComputeContext() {
    if (!m_vecCFComputeContext.empty())
        m_vecCFComputeContext.pop_back();
}

KZxComputeContext* KZxIsClientFeatureCompute::GetCFComputeContext() {
    return m_vecCFComputeContext.empty() ? nullptr : m_vecCFComputeContext.back();
}
