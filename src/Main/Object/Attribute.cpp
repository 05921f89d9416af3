/*
 * Keeps the attributes of an object in a doubly linked list whose head is held by the owner.
 * Constructing an attribute with a live owner adds it to that list, and destroying it takes it out
 * again. Links are checked from the other side before they are changed, so an attribute that
 * merely holds copied links does not disturb the list.
 */
#include <vexadil/object/Attribute.h>

#include <vexadil/object/Node.h>
#include <vexadil/object/Visitor.h>

#include <Main/Startup/ClassDefinition.h>

KZX_DEFINE_CLASS(KZxAttribute, "21E870BC-D2D0-11D0-BCCC-080009DC6306", 1, kYlmConcreteClass);
KZX_DEFINE_CLASS(KZxFlagsValueAttribute, "216EF1BA-F1D0-11D2-ABB4-0060B03C43C8", 0, kYlmConcreteClass);

KZxAttribute::KZxAttribute(const YlmRef<KZxObject>& owner) {
    if (owner.HasTarget())
        owner->AddAttribute(this);
}

// An attribute that something already links to keeps its own place; taking over the other's links
// would cut its list.
KZxAttribute& KZxAttribute::operator=(const KZxAttribute& other) {
    if (!IncomingLink()) {
        m_owner = other.m_owner;
        m_previous = other.m_previous;
        m_next = other.m_next;
    }
    return *this;
}

KZxAttribute::~KZxAttribute() {
    RemoveAttribute();
}

void KZxAttribute::Accept(KZxNodeVisitorVexadil* visitor) {
    KZxObject::Accept(visitor);
    visitor->Visit(this);
}

// Finds the reference that leads to this attribute: the predecessor's m_next, or the owner's head
// for the first one. Null means that it is in no list.
YlmRef<KZxAttribute>* KZxAttribute::IncomingLink() const {
    // The cast fails for a neighbour that is half destroyed.
    if (auto* previous = Ylm::Cast<KZxAttribute>(m_previous); previous && previous->m_next == YlmRefBase(this))
        return &previous->m_next;
    if (m_owner.HasTarget() && m_owner->m_firstAttribute == YlmRefBase(this))
        return &m_owner->m_firstAttribute;
    return nullptr;
}

bool KZxAttribute::FindAttribute(const YlmRef<KZxAttribute>& attribute) const {
    const KZxAttribute* each = this;
    while (each && each != attribute.GetTarget())
        each = each->m_next.GetTarget();
    return each != nullptr;
}

KZxAttribute* KZxAttribute::FindLastAttribute() {
    KZxAttribute* last = this;
    while (last->m_next.HasTarget())
        last = last->m_next.GetTarget();
    return last;
}

// Own links are left as they were, yet a second call changes nothing, since no neighbour points
// back any more.
void KZxAttribute::RemoveAttribute() {
    if (YlmRef<KZxAttribute>* link = IncomingLink())
        *link = m_next;
    if (auto* next = Ylm::Cast<KZxAttribute>(m_next); next && next->m_previous == YlmRefBase(this))
        next->m_previous = m_previous;
}

KZxFlagsValueAttribute::KZxFlagsValueAttribute(const YlmRef<KZxNode>& owner, std::uint32_t flags)
    : KZxAttribute(owner), m_cachedFlags(flags) {}
