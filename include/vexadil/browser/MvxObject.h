#pragma once

#include <vexadil/Export.h>

#include <Mvx/Object.h>
#include <Ylm/Ref.h>

class KZxObject;

/// Presents one of the library's objects to the host's feature browser.
class VEXADIL_API KZxMvxObject : public MvxObjectBase {
public:
    /// With the object's own type.
    explicit KZxMvxObject(const YlmRef<KZxObject>& object);
    KZxMvxObject(YlmRef<KZxObject> object, Mvx::ObjectTypeEnum type) : m_object(std::move(object)), m_type(type) {}

    /// A new wrapper on the path to its object's database.
    MvxPathedObject Pathed() const;

    /// Null once the object is gone.
    KZxObject* Object() const;
    YlmRef<KZxObject> ObjectRef() const { return m_object; }
    std::int32_t GetClientID() const { return m_clientId; }
    void SetClientID(std::int32_t id) { m_clientId = id; }

    Mvx::ObjectTypeEnum Type() const override { return m_type; }
    MvxObject::EMajorType MajorType() const override { return MvxObject::kKernelObject; }
    YlmDatabase* Database() const override;
    JWMxRep* Rep() const override;
    /// Both compare the object, then the client id, but not the type. False for anything but a `KZxMvxObject`.
    bool Equals(const MvxObjectBase* other) const override;
    bool Less(const MvxObjectBase* other) const override;
    KZxMvxObject* KZxObj() override { return this; }
    const KZxMvxObject* KZxObj() const override { return this; }

private:
    YlmRef<KZxObject> m_object;
    Mvx::ObjectTypeEnum m_type{};
    std::int32_t m_clientId = 0;
};
