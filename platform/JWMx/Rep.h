#pragma once

#include <Ylm/Segment.h>

/// One representation of a document. It stands for a database while both live.
class VEXADIL_PLATFORM_API JWMxRep {
public:
    static constexpr HqxGUID InterfaceGuid() { return HqxGUID("0C7E91B3-52AD-4F64-B8E0-7D3A16C9F245"); }

    explicit JWMxRep(YlmDatabase* database)
        : m_database(database), m_registration(Ylm::InterfaceSet(database), InterfaceGuid(), this) {}
    virtual ~JWMxRep() = default;

    /// Null once the database is gone.
    YlmDatabase* Database() const { return m_registration.DatabaseInterfaces() ? m_database : nullptr; }

private:
    YlmDatabase* m_database = nullptr;
    YlmInterface m_registration;
};

namespace JWMx {

/// The representation whose database holds the object, or null.
inline JWMxRep* RepOf(const YlmRefBase& object) {
    return Ylm::FindInterface<JWMxRep>(Ylm::InterfaceSet(object));
}

} // namespace JWMx
