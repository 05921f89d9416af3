#pragma once

#include <vexadil/Export.h>

#include <JWMx/Ref.h>

class KZxDeselTable;

/// Keeps the node of a family member's table sick for as long as the member's factory row is missing.
class VEXADIL_API KZxFactoryRefReactor : public JWMxRefReactor {
public:
    /// The bit that a change of the node's health sets in its database's flags, and the event that announces it.
    static constexpr std::uint32_t kDatabaseFlag = 512;
    static constexpr std::uint32_t kHealthEvent = 7;

    /// Observes at once when its document is a factory member.
    explicit KZxFactoryRefReactor(JWMxRootRef* factoryRef);

    void ObserveFactory();
    void SetTable(KZxDeselTable* table) { m_table = table; }

    void OnFieldNotification(const JWMxNotificationField& field) override;

private:
    KZxDeselTable* m_table = nullptr; ///< Until it is set, no health changes.
};

/// A table's reference to the link between its member document and the factory that the member was made from.
class VEXADIL_API KZxFactoryRef : public JWMxRootRef {
public:
    explicit KZxFactoryRef(const YlmVMeta* owner) : JWMxRootRef(owner) {}

    /// Takes the link of the object's representation, if it has one and the object's document is a factory member.
    void BindInstance(const YlmVMeta* object);
    void SetTable(KZxDeselTable* table) { m_reactor.SetTable(table); }
    KZxFactoryRefReactor& Reactor() { return m_reactor; }

private:
    KZxFactoryRefReactor m_reactor{this};
};
