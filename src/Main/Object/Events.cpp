/*
 * Defines the events that report changes to nodes, databases and dependencies, and the rules by
 * which two events count as equal. Each Equal first goes through Matching and then compares the
 * fields that identify the event. Entity events also share static state: a delete lock, an edit
 * lock and the converter that turns a node into a path.
 */
#include <vexadil/object/Events.h>

#include <vexadil/browser/MvxObject.h>
#include <vexadil/object/Node.h>

#include <Ylm/Segment.h>

namespace {

/// `other`, if it is of the event's class and has its subject and number.
template <class Event>
const Event* Matching(const Event& event, const YlmEvent* other) {
    // The base comparison is called by its qualified name; a plain call would come back to the
    // derived Equal and recurse without end.
    return event.YlmEvent::Equal(other) ? dynamic_cast<const Event*>(other) : nullptr;
}

} // namespace

bool KZxEntityEvent::s_bDeleteEventLock = false;
bool KZxEntityEvent::s_bEditEventLock = false;
KZxEntityEvent::KZxNodeToMvxPathedObject* KZxEntityEvent::s_converter = nullptr;

KZxEntityEvent::KZxEntityEvent(KZxNode* node, EntityEventsType type)
    : YlmEvent(GetSubject(), type), m_database(Ylm::DatabaseOf(node)), m_segment(Ylm::SegmentOf(node)), m_node(node),
      m_newObjectType(node ? node->GetObjectType() : 0) {}

// Creating an event for the edit-locking object type raises the shared edit lock as a side effect.
KZxEntityEvent::KZxEntityEvent(YlmSegment* segment, EntityEventsType type, std::uint32_t newObjectType)
    : YlmEvent(GetSubject(), type), m_database(Ylm::DatabaseOf(segment)), m_segment(segment),
      m_newObjectType(newObjectType) {
    if (newObjectType == kEditLockingObjectType)
        s_bEditEventLock = true;
}

// The end of a created or cloned event drops the edit lock, whichever constructor made the event.
// For other event types the lock stays until such an event ends or SetEventLock clears it.
KZxEntityEvent::~KZxEntityEvent() {
    if (Event() == kCreated || Event() == kCloned)
        s_bEditEventLock = false;
}

YlmMetaType* KZxEntityEvent::GetSubject() {
    return YlmMeta<KZxNode>::Get();
}

// Until a converter is set, the result is an empty path.
MvxPathedObject KZxEntityEvent::GetTarget() const {
    return s_converter ? s_converter->Convert(m_node) : MvxPathedObject();
}

void KZxEntityEvent::SetMvxPathedObjectConverter(KZxNodeToMvxPathedObject* converter) {
    s_converter = converter;
}

void KZxEntityEvent::AddContextObject(KZxObject* object) {
    AddContextObject(KZxMvxObject(object).Pathed());
}

// Deleting and editing are the two types that can be locked; for others this returns false and
// SetEventLock does nothing.
bool KZxEntityEvent::GetEventLock(EntityEventsType type) {
    return (type == kDeleted && s_bDeleteEventLock) || (type == kEdited && s_bEditEventLock);
}

void KZxEntityEvent::SetEventLock(EntityEventsType type, bool isLocked) {
    if (type == kDeleted)
        s_bDeleteEventLock = isLocked;
    else if (type == kEdited)
        s_bEditEventLock = isLocked;
}

// While the delete lock is on, no node is valid, whatever its type.
bool KZxEntityEvent::ValidEntity(KZxNode* node) {
    return !s_bDeleteEventLock && node && node->GetObjectType() != KZxObject::kPlainObjectType;
}

// Segment and new object type are not compared.
bool KZxEntityEvent::Equal(const YlmEvent* other) const {
    const auto* same = Matching(*this, other);
    return same && same->m_node == m_node;
}

void* KZxUnpredictedModelChangeEvent::s_subject = nullptr;

KZxUnpredictedModelChangeEvent::KZxUnpredictedModelChangeEvent(const YlmDatabase* database, ModelChangeEventsType type,
                                                               bool ignoreRequestChangeClass)
    : YlmEvent(s_subject, type), m_database(database), m_ignoreRequestChangeClass(ignoreRequestChangeClass) {}

// The subject is read when an event is constructed, so it has to be set before the first one is
// made.
void KZxUnpredictedModelChangeEvent::SetDbChangeEventsSubject(void* subject) {
    s_subject = subject;
}

bool KZxUnpredictedModelChangeEvent::Equal(const YlmEvent* other) const {
    const auto* same = Matching(*this, other);
    return same && same->m_database == m_database;
}

bool KZxNodeEvent::Equal(const YlmEvent* other) const {
    const auto* same = Matching(*this, other);
    return same && same->m_node == m_node && same->m_meta == m_meta && same->m_nodes == m_nodes &&
           same->m_flag == m_flag;
}

// The dependent must not be null, as its fragment becomes the subject of the event.
KZxSubfragmentDependentEvent::KZxSubfragmentDependentEvent(KZxNode* dependent, KZxNode* dependency)
    : YlmEvent(dependent->GetFragment(), 0), m_dependent(dependent), m_dependency(dependency) {}

bool KZxSubfragmentDependentEvent::Equal(const YlmEvent* other) const {
    const auto* same = Matching(*this, other);
    return same && same->m_dependent == m_dependent && same->m_dependency == m_dependency;
}
