#pragma once

#include <Ylm/Interface.h>
#include <Ylm/Ref.h>

class MvxPathedObject;

constexpr HqxGUID HqxGuidForQixAttribHost() {
    return HqxGUID("EA767303-5A87-4E8C-8446-A777884500C7");
}

/// One attribute set, as the host hands it over.
struct QixAttribSetRecord {
    std::uint64_t tag = 0;
    YlmVMeta* set = nullptr;
    double weight = 0.0;
};
using QixAttribSetRecords = std::vector<QixAttribSetRecord>;

/// What a copy of attribute sets reports back.
struct QixAttribCopyInfo {
    HqxGUID guid;
    std::uint32_t status = 0;
    std::wstring text;
};

/// Attaches the named values of the host's clients to objects.
class VEXADIL_PLATFORM_API QixAttribManager {
public:
    virtual ~QixAttribManager() = default;

    virtual bool HasAttribSets(const MvxPathedObject& object) = 0;
    /// Copies the object's sets into the segment, attached to nothing. A negative result is a failure.
    virtual std::int32_t ExtractAttribSets(const MvxPathedObject& object, YlmSegment* segment,
                                           QixAttribSetRecords& copies, bool includeAll) = 0;
    /// Attaches copies of such sets to the object.
    virtual void AttachAttribSets(const MvxPathedObject& object, const QixAttribSetRecords& sets,
                                  QixAttribSetRecords& copies) = 0;
    virtual void CopyAttribSets(const MvxPathedObject& source, const MvxPathedObject& destination,
                                std::wstring& message, QixAttribCopyInfo& info, QixAttribSetRecords& copies,
                                bool includeAll) = 0;
};

/// The keeper of a database's attribute sets.
class VEXADIL_PLATFORM_API QixAttribHost {
public:
    static constexpr HqxGUID InterfaceGuid() { return HqxGuidForQixAttribHost(); }
    virtual ~QixAttribHost() = default;

    virtual bool IsCopyingEnabled() const = 0;
    /// May be null.
    virtual QixAttribManager* GetManager() = 0;
};
