#pragma once

#include <vexadil/compute/ComputeContext.h>

/// Holds suppressed and unresolved constraints back, and passes bad health on to a constraint's dependents.
/// The first directed constraint that meets a context chains one.
class KZxComputeStateHealthMgmtAttribute final : public KZxComputeStateAttribute {
public:
    HqxResult PreNodeCompute(YlmRef<KZxNode> node) override;
    HqxResult PostNodeCompute(YlmRef<KZxNode> node) override;
    HqxResult PostNodeComputeFailed(YlmRef<KZxNode> node, HqxResult failure) override;
};
