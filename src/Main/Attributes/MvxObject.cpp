#include <vexadil/browser/MvxObject.h>

#include <vexadil/object/Object.h>

#include <JWMx/Rep.h>
#include <Ylm/Segment.h>

#include <tuple>

KZxMvxObject::KZxMvxObject(const YlmRef<KZxObject>& object)
    : m_object(object), m_type{object.HasTarget() ? object->GetObjectType() : KZxObject::kPlainObjectType} {}

MvxPathedObject KZxMvxObject::Pathed() const {
    return {MvxPath(Database()), std::make_shared<KZxMvxObject>(*this)};
}

KZxObject* KZxMvxObject::Object() const {
    return m_object.GetTarget();
}

YlmDatabase* KZxMvxObject::Database() const {
    return Ylm::DatabaseOf(m_object);
}

JWMxRep* KZxMvxObject::Rep() const {
    return JWMx::RepOf(m_object);
}

bool KZxMvxObject::Equals(const MvxObjectBase* other) const {
    const KZxMvxObject* peer = other ? other->KZxObj() : nullptr;
    return peer && m_object == peer->m_object && m_clientId == peer->m_clientId;
}

bool KZxMvxObject::Less(const MvxObjectBase* other) const {
    const KZxMvxObject* peer = other ? other->KZxObj() : nullptr;
    return peer && std::tie(m_object, m_clientId) < std::tie(peer->m_object, peer->m_clientId);
}
