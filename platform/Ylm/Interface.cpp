/*
 * Links interfaces and their set in both directions, so that whichever is destroyed first takes
 * itself out of the other.
 */
#include <Ylm/Interface.h>

#include <Os/Immortal.h>

YlmInterfaceSet::~YlmInterfaceSet() {
    for (YlmInterface* member : m_members)
        member->m_set = nullptr;
}

void* YlmInterfaceSet::Find(const HqxGUID& guid) const {
    // Searched from the back, so a later registration hides an earlier one under the same GUID
    // while it lives.
    for (auto member = m_members.rbegin(); member != m_members.rend(); ++member) {
        if ((*member)->m_guid == guid)
            return (*member)->m_implementation;
    }
    return nullptr;
}

YlmInterface::YlmInterface(YlmInterfaceSet* set, const HqxGUID& guid, void* implementation)
    : m_set(set), m_guid(guid), m_implementation(implementation) {
    if (m_set)
        m_set->m_members.push_back(this);
}

YlmInterface::~YlmInterface() {
    if (m_set)
        std::erase(m_set->m_members, this);
}

YlmInterfaceSet* Ylm::StaticInterfaceSet() {
    return &Os::Immortal<YlmInterfaceSet>();
}
