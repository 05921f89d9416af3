#include <JWMx/Document.h>

JWMxRep* JWMxDocument::DefaultRep(bool create) {
    const YlmInterfaceSet* interfaces = m_registration.DatabaseInterfaces();
    if (create && interfaces && !Ylm::FindInterface<JWMxRep>(interfaces))
        m_ownRep = std::make_unique<JWMxRep>(m_database);
    return Ylm::FindInterface<JWMxRep>(interfaces);
}
