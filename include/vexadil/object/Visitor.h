#pragma once

#include <vexadil/Export.h>

class KZxAttribute;
class KZxBool;
class KZxChronoConstraint;
class KZxComponentDef;
class KZxComponentInstance;
class KZxComponentPattern;
class KZxConstraint;
class KZxDirectedConstraint;
class KZxEnum;
class KZxGeometry;
class KZxGeometry3;
class KZxGroup;
class KZxInstance;
class KZxInt;
class KZxNode;
class KZxObject;
class KZxReal;
class KZxScalar;
class KZxSolver;
class KZxState;
class KZxStateCollector;
class KZxStateSet;
class KZxStopNode;
class KZxTemplateArgInfo;
class KZxTemplateArgPreviewHint;
class KZxTransform;
class KZxTransformer;
class KZxUndirectedConstraint;
class KZxVariable;
class KZxWeldFeature;

/// The base of a host's visitors: see `KZxObject::Accept`.
class VEXADIL_API KZxNodeVisitorVexadil {
public:
    virtual ~KZxNodeVisitorVexadil() = default;

    virtual void Visit(KZxObject*) {}
    virtual void Visit(KZxAttribute*) {}
    virtual void Visit(KZxNode*) {}
    virtual void Visit(KZxConstraint*) {}
    virtual void Visit(KZxDirectedConstraint*) {}
    virtual void Visit(KZxReal*) {}

    // The library's own classes call none of the rest.
    virtual void Visit(KZxBool*) {}
    virtual void Visit(KZxChronoConstraint*) {}
    virtual void Visit(KZxComponentDef*) {}
    virtual void Visit(KZxComponentInstance*) {}
    virtual void Visit(KZxComponentPattern*) {}
    virtual void Visit(KZxEnum*) {}
    virtual void Visit(KZxGeometry*) {}
    virtual void Visit(KZxGeometry3*) {}
    virtual void Visit(KZxGroup*) {}
    virtual void Visit(KZxInstance*) {}
    virtual void Visit(KZxInt*) {}
    virtual void Visit(KZxScalar*) {}
    virtual void Visit(KZxSolver*) {}
    virtual void Visit(KZxState*) {}
    virtual void Visit(KZxStateCollector*) {}
    virtual void Visit(KZxStateSet*) {}
    virtual void Visit(KZxStopNode*) {}
    virtual void Visit(KZxTemplateArgInfo*) {}
    virtual void Visit(KZxTemplateArgPreviewHint*) {}
    virtual void Visit(KZxTransform*) {}
    virtual void Visit(KZxTransformer*) {}
    virtual void Visit(KZxUndirectedConstraint*) {}
    virtual void Visit(KZxVariable*) {}
    virtual void Visit(KZxWeldFeature*) {}
};
