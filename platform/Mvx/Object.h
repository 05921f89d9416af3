#pragma once

#include <Os/Export.h>

#include <cstdint>
#include <memory>

class JWMxRep;
class KZxMvxObject;
class YlmDatabase;

namespace Mvx {

/// The values are the host's.
enum ObjectTypeEnum : std::uint32_t {};

} // namespace Mvx

namespace MvxObject {

/// Which library's object is wrapped.
enum EMajorType : std::int32_t { kKernelObject = 2 };

} // namespace MvxObject

/// Presents an object of any of the host's libraries to the feature browser.
class VEXADIL_PLATFORM_API MvxObjectBase {
public:
    virtual ~MvxObjectBase() = default;

    virtual Mvx::ObjectTypeEnum Type() const = 0;
    virtual MvxObject::EMajorType MajorType() const = 0;
    virtual YlmDatabase* Database() const = 0;
    virtual JWMxRep* Rep() const = 0;
    virtual bool Equals(const MvxObjectBase* other) const = 0;
    virtual bool Less(const MvxObjectBase* other) const = 0;

    /// Null unless this wraps a kernel object.
    virtual KZxMvxObject* KZxObj() { return nullptr; }
    virtual const KZxMvxObject* KZxObj() const { return nullptr; }
};

/// The way to an object's document.
class MvxPath {
public:
    explicit MvxPath(YlmDatabase* database = nullptr) : m_database(database) {}

    YlmDatabase* Database() const { return m_database; }

private:
    YlmDatabase* m_database = nullptr;
};

/// An object and the way to it. Copies share the wrapper.
class MvxPathedObject {
public:
    MvxPathedObject() = default;
    MvxPathedObject(const MvxPath& path, std::shared_ptr<MvxObjectBase> object)
        : m_path(path), m_object(std::move(object)) {}

    bool IsEmpty() const { return !m_object; }
    const MvxPath& Path() const { return m_path; }
    MvxObjectBase* Object() const { return m_object.get(); }

private:
    MvxPath m_path;
    std::shared_ptr<MvxObjectBase> m_object;
};
