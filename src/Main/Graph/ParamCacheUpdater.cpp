#include <vexadil/graph/ParamCacheUpdater.h>

#include <vexadil/values/Scalar.h>

#include <Main/Startup/ClassDefinition.h>

KZX_DEFINE_CLASS(KZxParamCacheUpdater, "4BFDEB89-4BA2-475A-83B1-28AD1211BAF2", 0, kYlmAbstractClass);

void KZxParamCacheUpdater::GetDependencies(KZxDependencies* dependencies) const {
    dependencies->emplace_back(m_parameter);
}

bool KZxParamCacheUpdater::IsPurgeable(const KZxNodeSet& deleted, KZxNodeSet* /*purged*/) const {
    return deleted.contains(m_parameter) || deleted.contains(this);
}
