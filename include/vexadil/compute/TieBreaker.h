#pragma once

#include <vexadil/Export.h>

#include <Ylm/Ref.h>

class KZxNode;

/// The nodes that the sort could place next. A host's own one decides the order among independent nodes.
class VEXADIL_API KZxTieBreakerFunctionObject {
public:
    virtual ~KZxTieBreakerFunctionObject() = default;

    virtual void push(YlmRef<KZxNode> ready) = 0;
    virtual YlmRef<KZxNode> pop() = 0;
    virtual bool empty() = 0;
};
