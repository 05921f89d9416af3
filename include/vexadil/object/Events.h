#pragma once

// The events that the library posts through `YlmNotifier`, in the before phase, the after phase or both.

#include <vexadil/Export.h>
#include <vexadil/object/Collections.h>

#include <Mvx/EditRecord.h>
#include <Mvx/Object.h>
#include <Ylm/Notifier.h>

#include <list>

class YlmDatabase;

/// A node was created, cloned, deleted or edited. One subscription to `GetSubject()` covers every node.
class VEXADIL_API KZxEntityEvent : public YlmEvent {
public:
    enum EntityEventsType : std::uint32_t { kCreated = 0, kCloned = 1, kDeleted = 2, kEdited = 3 };

    /// An event and its copies share the records.
    using EditContext = std::list<std::shared_ptr<MvxObjectEditRecord>>;

    class KZxNodeToMvxPathedObject {
    public:
        virtual ~KZxNodeToMvxPathedObject() = default;
        virtual MvxPathedObject Convert(KZxNode* node) = 0;
    };

    /// Announcing a new object of this type sets the edit lock.
    static constexpr std::uint32_t kEditLockingObjectType = 0x4001330;

    KZxEntityEvent(KZxNode* node, EntityEventsType type);
    /// About an object that the segment does not hold yet.
    KZxEntityEvent(YlmSegment* segment, EntityEventsType type, std::uint32_t newObjectType);
    KZxEntityEvent(const KZxEntityEvent&) = default;
    KZxEntityEvent& operator=(const KZxEntityEvent&) = default;
    /// The end of any created or cloned event clears the edit lock.
    ~KZxEntityEvent() override;

    static YlmMetaType* GetSubject();

    /// Null for an event about a segment.
    KZxNode* GetNode() const { return m_node; }
    YlmDatabase* GetDatabase() const { return m_database; }
    YlmSegment* GetSegment() const { return m_segment; }
    std::uint32_t GetNewObjectType() const { return m_newObjectType; }
    /// The node as the host's converter presents it; empty without a converter.
    MvxPathedObject GetTarget() const;
    /// The converter stays the caller's.
    static void SetMvxPathedObjectConverter(KZxNodeToMvxPathedObject* converter);

    EditContext& GetEditContext() { return m_editContext; }
    const EditContext& GetEditContext() const { return m_editContext; }
    const std::vector<MvxPathedObject>& GetContextObjects() const { return m_contextObjects; }
    void AddContextObject(const MvxPathedObject& object) { m_contextObjects.push_back(object); }
    void AddContextObject(KZxObject* object);

    /// For an observer of the before phase.
    void CancelIt() const { m_isCancelled = true; }
    bool IsCancelled() const { return m_isCancelled; }

    /// Only deletions and edits have a lock. The locks are process-wide and for the host to consult.
    static bool GetEventLock(EntityEventsType type);
    static void SetEventLock(EntityEventsType type, bool isLocked);
    /// False while the delete lock is set, and for a node without an object type of its own.
    static bool ValidEntity(KZxNode* node);

    bool Equal(const YlmEvent* other) const override;

protected:
    KZxEntityEvent(YlmSegment* segment, EntityEventsType type) : KZxEntityEvent(segment, type, 0) {}

private:
    YlmEvent* Clone() const override { return new KZxEntityEvent(*this); }

    static bool s_bDeleteEventLock;
    static bool s_bEditEventLock;
    static KZxNodeToMvxPathedObject* s_converter;

    YlmDatabase* m_database = nullptr;
    YlmSegment* m_segment = nullptr;
    KZxNode* m_node = nullptr;
    std::uint32_t m_newObjectType = 0;
    mutable bool m_isCancelled = false;
    EditContext m_editContext;
    std::vector<MvxPathedObject> m_contextObjects;
};

/// A database's model changed in a way that the host cannot predict. Only the host posts it.
class VEXADIL_API KZxUnpredictedModelChangeEvent : public YlmEvent {
public:
    /// The values are the host's.
    enum ModelChangeEventsType : std::uint32_t {};

    KZxUnpredictedModelChangeEvent(const YlmDatabase* database, ModelChangeEventsType type,
                                   bool ignoreRequestChangeClass);

    /// The subject of the events constructed from now on.
    static void SetDbChangeEventsSubject(void* subject);

    const YlmDatabase* GetDatabase() const { return m_database; }
    bool GetIgnoreRequestChangeClass() const { return m_ignoreRequestChangeClass; }

    bool Equal(const YlmEvent* other) const override;

private:
    YlmEvent* Clone() const override { return new KZxUnpredictedModelChangeEvent(*this); }

    static void* s_subject;

    const YlmDatabase* m_database = nullptr;
    bool m_ignoreRequestChangeClass = false;
};

/// A node entered or left a fragment, or its label, health or suppression changed. The subject is the fragment's
/// container.
class VEXADIL_API KZxNodeEvent : public YlmEvent {
public:
    enum Code : std::uint32_t { kAdded = 0, kRemoved = 1, kChanged = 2 };

    KZxNodeEvent(YlmSubject source, KZxNode* node, YlmMetaType* meta, std::uint32_t code)
        : YlmEvent(source, code), m_node(node), m_meta(meta) {}

    /// It may be under construction or destruction: `GetMetaType` tells its final class.
    KZxNode* GetNode() const { return m_node; }
    YlmMetaType* GetMetaType() const { return m_meta; }
    /// Empty and true in every event that the library posts.
    const KZxNodes& GetNodes() const { return m_nodes; }
    bool GetFlag() const { return m_flag; }

    bool Equal(const YlmEvent* other) const override;

private:
    YlmEvent* Clone() const override { return new KZxNodeEvent(*this); }

    KZxNode* m_node = nullptr;
    KZxNodes m_nodes;
    YlmMetaType* m_meta = nullptr;
    bool m_flag = true;
};

/// A node depends on a node of another fragment. The subject is the dependent's fragment.
class VEXADIL_API KZxSubfragmentDependentEvent : public YlmEvent {
public:
    KZxSubfragmentDependentEvent(KZxNode* dependent, KZxNode* dependency);

    KZxNode* GetDependent() const { return m_dependent; }
    KZxNode* GetDependency() const { return m_dependency; }

    bool Equal(const YlmEvent* other) const override;

private:
    YlmEvent* Clone() const override { return new KZxSubfragmentDependentEvent(*this); }

    KZxNode* m_dependent = nullptr;
    KZxNode* m_dependency = nullptr;
};
