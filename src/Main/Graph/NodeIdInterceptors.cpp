#include <Main/Graph/NodeIdInterceptors.h>

#include <Main/Startup/ProcessWide.h>

using Registry = KZxProcessWide<KZxNodeIdInterceptors>;

KZxFragmentNextNodeIdInterceptor::KZxFragmentNextNodeIdInterceptor(YlmRef<KZxFragment> fragment)
    : m_fragment(std::move(fragment)) {
    Registry::Get().m_mapFragmentToNodeIdInterceptor[m_fragment].push_back(this);
}

KZxFragmentNextNodeIdInterceptor::~KZxFragmentNextNodeIdInterceptor() {
    if (!Registry::GetIfAlive())
        return;
    auto& byFragment = Registry::Get().m_mapFragmentToNodeIdInterceptor;
    const auto entry = byFragment.find(m_fragment);
    if (entry == byFragment.end())
        return;
    std::erase(entry->second, this);
    if (entry->second.empty())
        byFragment.erase(entry);
}

void KZxFragmentNextNodeIdInterceptor::GetFragmentsNextNodeId(const YlmRef<KZxFragment>& fragment,
                                                              std::uint32_t& next) {
    const auto& byFragment = Registry::Get().m_mapFragmentToNodeIdInterceptor;
    if (const auto entry = byFragment.find(fragment); entry != byFragment.end()) {
        for (KZxFragmentNextNodeIdInterceptor* interceptor : entry->second)
            interceptor->GetNextNodeId(next);
    }
}

void KZxFragmentSkipNodeIdInterceptor::GetNextNodeId(std::uint32_t& next) {
    if (next == m_skippedId)
        ++next;
}
