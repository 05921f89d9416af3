#pragma once

#include <vexadil/object/Attribute.h>

#include <Qix/AttribHost.h>

/// Keeps the host's attribute sets for a node of a template, where the host cannot attach them. It does not own them,
/// and a clone holds none.
class VEXADIL_API KZxBvxAttributeCollector : public KZxAttribute {
    YLM_DECLARE_CLASS(KZxBvxAttributeCollector, KZxAttribute)

    KZxBvxAttributeCollector(const YlmRef<KZxObject>& owner, const QixAttribSetRecords& sets);
    explicit KZxBvxAttributeCollector(const YlmStream* stream) : KZxAttribute(stream) {}

    void Append(const QixAttribSetRecords& sets);
    /// The sets that still exist.
    QixAttribSetRecords Records() const;

    void Save(YlmStream& stream) const;
    void Load(YlmStream& stream);
    void FixPtrs(YlmMetaContext& context);

private:
    std::vector<YlmRef<YlmVMeta>> m_sets;
};
