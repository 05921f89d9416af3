#include <vexadil/browser/CollectorChild.h>

#include <vexadil/graph/Constraint.h>

#include <Main/Startup/ClassDefinition.h>

KZX_DEFINE_CLASS(KZxBrowserCollectorChildAttribute, "FD590AA5-8748-11D3-84FB-00C04F6B9CE8", 0, kYlmConcreteClass);
KZX_DEFINE_CLASS(KZxDirectFeatureChildAttr, "48CF71CA-5408-44E1-89E8-5099A0AE99A8", 0, kYlmConcreteClass);
KZX_DEFINE_CLASS(KZxBrowserFlangeChildAttribute, "7A1BCDC6-E566-11D3-A9E2-0060B0EFCC9D", 0, kYlmConcreteClass);
KZX_DEFINE_CLASS(KZxBrowserCFlangeChildAttribute, "BB2150BF-364E-11D4-AA29-0060B0EFCC9D", 1, kYlmConcreteClass);
KZX_DEFINE_CLASS(KZxBrowserClientFeatureChildAttribute, "ED7D8445-D5D0-4701-9385-5308E211895D", 1, kYlmConcreteClass);
KZX_DEFINE_CLASS(KZxPartitionFeatureChildAttr, "433DC151-0F8D-42BD-8CD6-71EAB0CE9803", 0, kYlmConcreteClass);

KZxBrowserCollectorChildAttribute::KZxBrowserCollectorChildAttribute(const YlmRef<KZxNode>& node,
                                                                     YlmRef<KZxDirectedConstraint> collector)
    : KZxAttribute(node), m_parent(std::move(collector)) {}

void KZxBrowserCollectorChildAttribute::Dump_Children(ChildrenType type, std::wstring& label,
                                                      std::vector<IDumpObj*>& children) {
    KZxAttribute::Dump_Children(type, label, children);
    if (type != kDefaultChildren || !m_parent.HasTarget())
        return;
    auto* folder = new YlmTempDumpObj(L"[ParentCollector]");
    children.push_back(folder);
    folder->AddChild(m_parent.GetTarget());
}

KZxBrowserClientFeatureChildAttribute::KZxBrowserClientFeatureChildAttribute(
    const YlmRef<KZxNode>& node, const YlmRef<KZxDirectedConstraint>& collector, bool visible, bool editable,
    bool highlightWithFeature)
    : KZxBrowserCollectorChildAttribute(node, collector) {
    SetVisible(visible);
    SetEditable(editable);
    SetHighlightWithFeature(highlightWithFeature);
}
