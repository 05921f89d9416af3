#pragma once

#include <JWMx/Rep.h>

#include <memory>

/// The document that a database holds. It serves the database while both live.
class VEXADIL_PLATFORM_API JWMxDocument : public YlmVMeta {
public:
    static constexpr HqxGUID InterfaceGuid() { return HqxGUID("A7305D8E-1F62-4C9B-8E43-B5C0927D61FA"); }

    enum Type : std::int32_t { kPart = 1, kAssembly = 2, kDrawing = 3, kPresentation = 4 };

    JWMxDocument(YlmDatabase* database, Type type)
        : m_database(database), m_type(type), m_registration(Ylm::InterfaceSet(database), InterfaceGuid(), this) {}

    Type DocumentType() const { return m_type; }
    /// Whether it was made from a row of a factory.
    bool IsFactoryMember() const { return m_isFactoryMember; }
    void SetFactoryMember(bool isMember) { m_isFactoryMember = isMember; }

    /// The representation of the document's database. Null when there is none and `create` is off.
    JWMxRep* DefaultRep(bool create);

private:
    YlmDatabase* m_database = nullptr;
    Type m_type = kPart;
    bool m_isFactoryMember = false;
    YlmInterface m_registration;
    std::unique_ptr<JWMxRep> m_ownRep; ///< Null where the host has made the representation.
};

namespace JWMx {

/// That of the object's database, or null.
inline JWMxDocument* DocumentOf(const YlmVMeta* object) {
    return Ylm::FindInterface<JWMxDocument>(Ylm::InterfaceSet(object));
}

/// False without a document.
inline bool IsInFactoryMember(const YlmVMeta* object) {
    const JWMxDocument* document = DocumentOf(object);
    return document && document->IsFactoryMember();
}

} // namespace JWMx
