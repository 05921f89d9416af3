#pragma once

#include <vexadil/object/Object.h>

class KZxNode;

/// Data that hangs on an object, which owns it. Deleting an attribute takes it out of its owner's chain.
class VEXADIL_API KZxAttribute : public KZxObject {
    YLM_DECLARE_CLASS(KZxAttribute, KZxObject)

    KZxAttribute() = default;
    explicit KZxAttribute(const YlmStream* stream) : KZxObject(stream) {}
    /// The copy names its source's owner and neighbours but is in no chain.
    KZxAttribute(const KZxAttribute&) = default;
    /// An attribute that is in a chain keeps its place.
    KZxAttribute& operator=(const KZxAttribute& other);
    ~KZxAttribute() override;

    YlmRef<KZxObject> OwnerNode() const { return m_owner; }
    YlmRef<KZxAttribute> previous() const { return m_previous; }
    YlmRef<KZxAttribute> next() const { return m_next; }

    void BeginModify() {}
    void EndModify() {}

    void Accept(KZxNodeVisitorVexadil* visitor) override;

    void Save(YlmStream& stream) const;
    void Load(YlmStream& stream);
    void LoadMigrate(YlmStream& stream);
    void FixPtrs(YlmMetaContext& context);
    void FixPtrsMigrate(YlmMetaContext& context);
    HqxResult PostRestore(YlmMetaContext& context);
    HqxResult Clone(KZxAttribute* target, YlmCloneCommander* commander) const;

protected:
    /// Hangs the attribute at the end of the owner's chain, if there is an owner.
    explicit KZxAttribute(const YlmRef<KZxObject>& owner);

private:
    friend class KZxObject;

    /// The reference that leads to this attribute from the head of its chain; null when it is in no chain.
    YlmRef<KZxAttribute>* IncomingLink() const;
    /// These two search from this attribute onwards.
    bool FindAttribute(const YlmRef<KZxAttribute>& attribute) const;
    KZxAttribute* FindLastAttribute();
    /// Closes the chain over this attribute, whose own references stay.
    void RemoveAttribute();

    YlmRef<KZxObject> m_owner;
    YlmRef<KZxAttribute> m_previous;
    YlmRef<KZxAttribute> m_next;
};

/// Holds a node's flag word from `KZxNode::CacheValue` to `RestoreValue`. Saving or loading one raises an alert.
class VEXADIL_API KZxFlagsValueAttribute : public KZxAttribute {
    YLM_DECLARE_CLASS(KZxFlagsValueAttribute, KZxAttribute)

    explicit KZxFlagsValueAttribute(const YlmRef<KZxNode>& owner, std::uint32_t flags = 0);
    explicit KZxFlagsValueAttribute(const YlmStream* stream) : KZxAttribute(stream) {}

    /// The cached word, not the attribute's own.
    const std::uint32_t& GetFlags() const { return m_cachedFlags; }
    void SetFlags(std::uint32_t flags) { m_cachedFlags = flags; }

    void Save(YlmStream& stream) const;
    void Load(YlmStream& stream);
    HqxResult Clone(KZxFlagsValueAttribute* target, YlmCloneCommander* commander) const;
    HqxResult PostClone(KZxFlagsValueAttribute* source, YlmCloneCommander* commander);

private:
    std::uint32_t m_cachedFlags = 0;
};

template <class T>
T* KZxObject::FirstAttribute() const {
    for (KZxAttribute* each = m_firstAttribute.GetTarget(); each; each = each->m_next.GetTarget()) {
        if (T* found = Ylm::Cast<T>(each))
            return found;
    }
    return nullptr;
}

/// Steps through those of an object's attributes that are a `T`. After the last one it starts again.
template <class T>
class KZxAttributeIterator {
public:
    explicit KZxAttributeIterator(YlmRef<KZxObject> object) : m_object(std::move(object)) {}

    bool Next() {
        YlmRef<KZxAttribute> candidate;
        if (m_current.HasTarget())
            candidate = m_current->next();
        else if (m_current.IsNull() && m_object.HasTarget())
            candidate = m_object->GetAttributeChain();
        while (candidate.HasTarget() && !Ylm::Cast<T>(candidate))
            candidate = candidate->next();
        m_current = YlmRef<T>::DownCastFrom(candidate);
        return m_current.IsNotNull();
    }
    /// Null at the end.
    YlmRef<T> GetNext() {
        Next();
        return m_current;
    }
    const YlmRef<T>& Current() const { return m_current; }

private:
    YlmRef<KZxObject> m_object;
    YlmRef<T> m_current;
};

/// The object's first attribute that is a `T`, or null.
template <class T>
YlmRef<T> GetAttribute(const YlmRef<KZxObject>& object) {
    return object.HasTarget() ? object->template FirstAttribute<T>() : nullptr;
}
