#include <JWMx/Component.h>

#include <Ylm/Notifier.h>

JWMxNotificationField* JWMxState::NotificationField(std::int32_t id) {
    const auto found = m_fields.find(id);
    return found == m_fields.end() ? nullptr : &found->second;
}

JWMxNotificationField& JWMxState::AddNotificationField(std::int32_t id) {
    return m_fields.try_emplace(id, id).first->second;
}

JWMxState* JWMxComponent::State(const HqxGUID& guid, const std::wstring& name, JWMxStateKind kind) {
    for (auto& [key, state] : m_states) {
        const auto& [stateGuid, stateKind, stateName] = key;
        if (stateGuid == guid && stateKind == kind && (name.empty() || stateName == name))
            return &state;
    }
    return nullptr;
}

JWMxState& JWMxComponent::AddState(const HqxGUID& guid, const std::wstring& name, JWMxStateKind kind) {
    return m_states[{guid, kind, name}];
}

void JWMxInstance::Notify(std::int32_t field) {
    YlmNotifier::NotifyOf(YlmEvent(this, static_cast<std::uint32_t>(field)), kYlmAfter);
}
