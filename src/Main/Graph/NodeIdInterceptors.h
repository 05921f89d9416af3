#pragma once

#include <vexadil/graph/NodeIdInterceptor.h>

#include <map>
#include <vector>

/// The living interceptors of each fragment, in their order of construction.
struct KZxNodeIdInterceptors {
    std::map<YlmRef<KZxFragment>, std::vector<KZxFragmentNextNodeIdInterceptor*>> m_mapFragmentToNodeIdInterceptor;
};
