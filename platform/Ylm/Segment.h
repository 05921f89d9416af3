#pragma once

#include <Ylm/Interface.h>
#include <Ylm/Ref.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class YlmDatabase;
class YlmLoader;
class YlmMigrationQueues;

/// Speaks for a segment that the host loads in stages or on demand.
class VEXADIL_PLATFORM_API YlmLoadingAgent {
public:
    static constexpr std::uint32_t kLoaded = 0x20;

    virtual ~YlmLoadingAgent() = default;
    /// Not 0 when the segment has reached that state.
    virtual std::uint32_t QueryState(std::uint32_t state) const = 0;
};

/// Owns objects, and is the unit of saving and loading.
class VEXADIL_PLATFORM_API YlmSegment {
public:
    enum class Kind : std::uint8_t { kDocument, kTemplates, kTransient };

    /// A segment outside any database; see `YlmDatabase::CreateSegment` for the other kind.
    explicit YlmSegment(std::wstring name, Kind kind = Kind::kDocument);
    YlmSegment(const YlmSegment&) = delete;
    YlmSegment& operator=(const YlmSegment&) = delete;
    ~YlmSegment();

    const std::wstring& GetName() const { return m_name; }
    /// Names the segment in references from other segments. A load takes over the stored one.
    const HqxGUID& GetGuid() const { return m_guid; }
    YlmDatabase* GetDatabase() const { return m_database; }
    bool IsTransient() const { return m_kind == Kind::kTransient; }

    /// A document's segment is an event source and transacting, and is muted while it loads or closes.
    bool IsEventSource() const { return m_isEventSource; }
    bool IsEventMuted() const { return m_isEventMuted; }
    void SetEventMuted(bool isMuted) { m_isEventMuted = isMuted; }
    bool IsTransacting() const { return m_isTransacting; }

    std::size_t LiveObjectCount() const { return m_objectCount; }
    /// What the records of its objects name it by.
    std::uint32_t RecordSlot() const { return m_slot; }
    /// The live objects that are a `T`, in order of creation.
    template <class T = YlmVMeta>
    std::vector<YlmRef<T>> Objects() const {
        std::vector<YlmRef<T>> objects;
        for (const YlmIRef* record = YlmIRef::AtOrNull(m_first); record; record = YlmIRef::AtOrNull(record->next)) {
            if (T* object = Ylm::Cast<T>(record->object))
                objects.emplace_back(object);
        }
        return objects;
    }
    /// The oldest of them, or null.
    template <class T>
    T* First() const {
        for (const YlmIRef* record = YlmIRef::AtOrNull(m_first); record; record = YlmIRef::AtOrNull(record->next)) {
            if (T* object = Ylm::Cast<T>(record->object))
                return object;
        }
        return nullptr;
    }

    /// Destroys every object, oldest first. A destructor must not count on any other object being there.
    void Clear();
    /// True during `Clear`, when there is no point in keeping the other objects' lists in order.
    bool IsClosing() const { return m_isClosing; }
    /// Keeps an action to run if the segment closes, or is loaded afresh, before it is next saved; it runs once the
    /// objects are gone. A save forgets it. It serves what the stored copy still holds and no live object does.
    void OnCloseUnsaved(std::function<void()> action) { m_closeUnsavedActions.push_back(std::move(action)); }

    /// Null unless the host has given the segment one.
    YlmLoadingAgent* GetLoadingAgent() const { return m_loadingAgent.get(); }
    void SetLoadingAgent(std::unique_ptr<YlmLoadingAgent> agent) { m_loadingAgent = std::move(agent); }

    /// Null unless the segment is being loaded.
    YlmMigrationQueues* MigrationQueues() const { return m_migrationQueues; }
    /// The open segment with that GUID, by preference one of `database`; or null.
    static YlmSegment* Find(const HqxGUID& guid, const YlmDatabase* database);

private:
    friend class YlmDatabase;
    friend class YlmLoader;
    friend class YlmSaver;
    friend class YlmVMeta;

    void Enter(YlmIRef& record);
    void Leave(YlmIRef& record);
    void RunCloseUnsavedActions();

    std::wstring m_name;
    HqxGUID m_guid{HqxGUID::kUnique};
    YlmDatabase* m_database = nullptr;
    std::uint32_t m_first = 0; ///< The numbers of the oldest and the newest record, or 0.
    std::uint32_t m_last = 0;
    std::size_t m_objectCount = 0;
    std::uint32_t m_lastId = 0;
    Kind m_kind = Kind::kDocument;
    bool m_isEventSource = false;
    bool m_isEventMuted = false;
    bool m_isTransacting = false;
    bool m_isClosing = false;
    std::uint32_t m_slot = 0; ///< What the records of its objects name it by.
    YlmMigrationQueues* m_migrationQueues = nullptr;
    std::unique_ptr<YlmLoadingAgent> m_loadingAgent;
    std::vector<std::function<void()>> m_closeUnsavedActions;
};

/// One document: its segments and the host interfaces that serve it.
class VEXADIL_PLATFORM_API YlmDatabase {
public:
    YlmDatabase() = default;
    YlmDatabase(const YlmDatabase&) = delete;
    YlmDatabase& operator=(const YlmDatabase&) = delete;
    /// Closes the segments, newest first.
    ~YlmDatabase();

    YlmSegment* CreateSegment(std::wstring name);
    /// Destroys the segment with its objects.
    void CloseSegment(YlmSegment* segment);
    /// The oldest open one, or null.
    YlmSegment* FirstSegment() const { return m_segments.empty() ? nullptr : m_segments.front().get(); }

    YlmInterfaceSet* Interfaces() const { return &m_interfaces; }

    /// The meaning of the bits is the host's.
    std::uint32_t GetFlags() const { return m_flags; }
    void SetFlags(std::uint32_t flags) { m_flags = flags; }

private:
    mutable YlmInterfaceSet m_interfaces;
    std::vector<std::unique_ptr<YlmSegment>> m_segments;
    std::uint32_t m_flags = 0;
};

namespace Ylm {

/// Where objects that belong to no document live. Kinds 0 and 1 are two segments; neither ever closes.
VEXADIL_PLATFORM_API YlmSegment* TransientSegment(int kind = 1);
/// Where built-in templates live.
VEXADIL_PLATFORM_API YlmSegment* TemplateSegment();

/// These answer null for a null or targetless argument, and for an object outside any segment or database.
inline YlmSegment* SegmentOf(const YlmVMeta* object) {
    return object ? object->GetIRef()->Segment() : nullptr;
}
inline YlmSegment* SegmentOf(const YlmRefBase& reference) {
    return reference.IsNull() ? nullptr : reference.GetIRef()->Segment();
}

inline YlmDatabase* DatabaseOf(const YlmSegment* segment) {
    return segment ? segment->GetDatabase() : nullptr;
}
inline YlmDatabase* DatabaseOf(const YlmVMeta* object) {
    return DatabaseOf(SegmentOf(object));
}
inline YlmDatabase* DatabaseOf(const YlmRefBase& reference) {
    return DatabaseOf(SegmentOf(reference));
}

inline YlmInterfaceSet* InterfaceSet(const YlmDatabase* database) {
    return database ? database->Interfaces() : nullptr;
}
/// Of the database of a segment, an object or a reference's target.
template <class Place, class = decltype(DatabaseOf(std::declval<const Place&>()))>
YlmInterfaceSet* InterfaceSet(const Place& place) {
    return InterfaceSet(DatabaseOf(place));
}

/// Whether saving the object's segment would store it.
inline bool CanPersist(const YlmVMeta* object) {
    const YlmSegment* segment = SegmentOf(object);
    return segment && !segment->IsTransient() && MetaTypeOf(object)->IsPersistent();
}

} // namespace Ylm
