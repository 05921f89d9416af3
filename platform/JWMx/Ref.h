#pragma once

#include <JWMx/Component.h>
#include <Ylm/Notifier.h>

#include <set>

/// An object's reference to an instance, whose notifications it hands on to its reactors.
///
/// Instances are not stored. So a stream, or a clone, keeps only whether the reference named the factory link of its
/// owner's representation, and takes the link that is there when it is fixed up or cloned.
class VEXADIL_PLATFORM_API JWMxRef : private YlmObjectObserver {
public:
    JWMxRef(const JWMxRef&) = delete;
    JWMxRef& operator=(const JWMxRef&) = delete;
    ~JWMxRef() override;

    /// The object of which the reference is a member.
    const YlmVMeta* Owner() const { return m_owner; }
    /// Null when there is none, or no longer.
    JWMxInstance* Instance() const { return m_instance.GetTarget(); }

    /// The owner calls these from its own routines. The record starts with a type entry.
    void Save(YlmStream& stream) const;
    void Load(YlmStream& stream);
    void FixPtrs(YlmMetaContext& context);
    void Clone(const JWMxRef& source, YlmCloneCommander* commander);

protected:
    explicit JWMxRef(const YlmVMeta* owner) : m_owner(owner) {}

    void SetInstance(JWMxInstance* instance);

private:
    JWMxInstance* FactoryLink() const;
    void Follow(JWMxInstance* instance);
    void OnEvent(const YlmEvent* event) override;

    const YlmVMeta* m_owner = nullptr;
    YlmRef<JWMxInstance> m_instance;
    bool m_namesFactoryLink = false; ///< Stays set while the link is missing, so that a save does not lose it.
};

/// A reference that names its instance directly, not through a path of others.
class VEXADIL_PLATFORM_API JWMxRootRef : public JWMxRef {
public:
    explicit JWMxRootRef(const YlmVMeta* owner) : JWMxRef(owner) {}

    using JWMxRef::SetInstance;
};

/// Hears the chosen notification fields of whatever instance its reference names.
class VEXADIL_PLATFORM_API JWMxRefReactor : private YlmObjectObserver {
public:
    /// `name` tells the reactors of one reference apart.
    JWMxRefReactor(JWMxRef* reference, std::int32_t name);
    JWMxRefReactor(const JWMxRefReactor&) = delete;
    JWMxRefReactor& operator=(const JWMxRefReactor&) = delete;

    /// Null once the reference is gone.
    JWMxRef* Ref() const { return m_reference; }
    std::int32_t Name() const { return m_name; }
    void Observe(std::int32_t field, bool isObserved);

    virtual void OnFieldNotification(const JWMxNotificationField& field) = 0;

private:
    void OnEvent(const YlmEvent* event) override;
    void Erased(void*) override { m_reference = nullptr; }

    JWMxRef* m_reference = nullptr;
    std::int32_t m_name = 0;
    std::set<std::int32_t> m_fields;
};
