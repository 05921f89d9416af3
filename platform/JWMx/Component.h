#pragma once

#include <Ylm/Segment.h>

#include <map>
#include <string>
#include <tuple>

/// One thing about a component that the documents which use it can watch.
class JWMxNotificationField {
public:
    enum Id : std::int32_t { kShapeChangePending = 16, kFactoryData = 25, kAttributes = 27, kFactoryRows = 32 };

    explicit JWMxNotificationField(std::int32_t id) : m_id(id) {}

    std::int32_t FieldID() const { return m_id; }

    /// True when it holds of the component itself or of one that it is made of.
    bool CumulativeBool() const { return m_localPart || m_inheritedPart; }
    void LocalPartOfCumulativeBool(bool value) { m_localPart = value; }
    void InheritedPartOfCumulativeBool(bool value) { m_inheritedPart = value; }

    /// A watcher compares it with the one that it saw last.
    const HqxGUID& LocalGuid() const { return m_localGuid; }
    void RevLocalGuid() { m_localGuid = HqxGUID(HqxGUID::kUnique); }

private:
    std::int32_t m_id = 0;
    bool m_localPart = false;
    bool m_inheritedPart = false;
    HqxGUID m_localGuid;
};

/// A component, or one of its states: whatever has notification fields.
class VEXADIL_PLATFORM_API JWMxState {
public:
    /// Null unless the host has added it.
    JWMxNotificationField* NotificationField(std::int32_t id);
    JWMxNotificationField& AddNotificationField(std::int32_t id);

private:
    std::map<std::int32_t, JWMxNotificationField> m_fields;
};

enum class JWMxStateKind : std::int32_t { kPositional = 1 };

/// What a database is to the documents that use it. It serves the database while it lives.
class VEXADIL_PLATFORM_API JWMxComponent : public JWMxState {
public:
    static constexpr HqxGUID InterfaceGuid() { return HqxGUID("5E0B7C19-42D6-4A83-9B1F-C86D30A7E254"); }

    /// The database may be null.
    explicit JWMxComponent(const YlmDatabase* database) : m_entry(Ylm::InterfaceSet(database), InterfaceGuid(), this) {}

    /// Null unless the host has added it. An empty name stands for any.
    JWMxState* State(const HqxGUID& guid, const std::wstring& name, JWMxStateKind kind);
    JWMxState& AddState(const HqxGUID& guid, const std::wstring& name, JWMxStateKind kind);

private:
    YlmInterface m_entry;
    std::map<std::tuple<HqxGUID, JWMxStateKind, std::wstring>, JWMxState> m_states;
};

/// One use of a component in another document.
class VEXADIL_PLATFORM_API JWMxInstance : public YlmVMeta {
public:
    /// The component stays the caller's, and is null while its document cannot be found.
    explicit JWMxInstance(JWMxComponent* component = nullptr) : m_component(component) {}

    JWMxComponent* RefdComponent() const { return m_component; }
    /// Tells the reactors of the references to this instance that a field of the component has changed.
    void Notify(std::int32_t field);

private:
    JWMxComponent* m_component = nullptr;
};

namespace JWMx {

/// That of the object's database, or null.
inline JWMxComponent* ComponentOf(const YlmVMeta* object) {
    return Ylm::FindInterface<JWMxComponent>(Ylm::InterfaceSet(object));
}

constexpr JWMxStateKind PosRep() {
    return JWMxStateKind::kPositional;
}

} // namespace JWMx
