/*
 * Ties the template that owns it to another template's GUID under a type number;
 * KZxTemplate::AssociateWith creates such attributes and GetAssociatedTemplates filters them by
 * type.
 */
#pragma once

#include <vexadil/object/Attribute.h>

/// Hangs on a template and names another one.
class KZxTemplateAssociationAttribute : public KZxAttribute {
    YLM_DECLARE_CLASS(KZxTemplateAssociationAttribute, KZxAttribute)

    KZxTemplateAssociationAttribute(const YlmRef<KZxObject>& owner, const HqxGUID& other, std::uint32_t type)
        : KZxAttribute(owner), m_other(other), m_type(type) {}
    // No type is passed on this path, so m_type starts at 0.
    explicit KZxTemplateAssociationAttribute(const YlmStream* stream)
        : KZxAttribute(stream), m_other(HqxGUID::kUnique) {}

    const HqxGUID& GetGuid() const { return m_other; }
    std::uint32_t GetType() const { return m_type; }

    void Save(YlmStream& stream) const;
    void Load(YlmStream& stream);
    HqxResult Clone(KZxTemplateAssociationAttribute* target, YlmCloneCommander* commander) const;

private:
    HqxGUID m_other;
    std::uint32_t m_type = 0; ///< Not stored.
};
