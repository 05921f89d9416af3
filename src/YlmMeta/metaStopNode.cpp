/*
 * Restores the compute-last mark after the base data is loaded.
 */
#include <vexadil/graph/StopNode.h>

#include <Ylm/Meta.h>

void KZxStopNode::Load(YlmStream& stream) {
    LoadBaseOnly(this, stream);
    SetComputeLast();
}
