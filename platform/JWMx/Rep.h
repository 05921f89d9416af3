#pragma once

#include <JWMx/Factory.h>
#include <Ylm/Segment.h>

#include <memory>

/// One representation of a document. It stands for a database while both live.
class VEXADIL_PLATFORM_API JWMxRep {
public:
    static constexpr HqxGUID InterfaceGuid() { return HqxGUID("0C7E91B3-52AD-4F64-B8E0-7D3A16C9F245"); }

    explicit JWMxRep(YlmDatabase* database)
        : m_database(database), m_registration(Ylm::InterfaceSet(database), InterfaceGuid(), this) {}
    virtual ~JWMxRep() = default;

    /// Null once the database is gone.
    YlmDatabase* Database() const { return m_registration.DatabaseInterfaces() ? m_database : nullptr; }

    /// Null unless this represents a member of a family.
    JWMxInstanceToFactory* GetInstanceToFactory() const { return m_factoryLink.get(); }
    /// Replaces the link. References to the former one lose their instance.
    JWMxInstanceToFactory* LinkToFactory(JWMxFactory* factory, std::wstring rowKey) {
        m_factoryLink = std::make_unique<JWMxInstanceToFactory>(this, factory, std::move(rowKey));
        return m_factoryLink.get();
    }

private:
    YlmDatabase* m_database = nullptr;
    YlmInterface m_registration;
    std::unique_ptr<JWMxInstanceToFactory> m_factoryLink;
};

namespace JWMx {

/// The representation whose database holds the object, or null.
inline JWMxRep* RepOf(const YlmRefBase& object) {
    return Ylm::FindInterface<JWMxRep>(Ylm::InterfaceSet(object));
}

} // namespace JWMx
