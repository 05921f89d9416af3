#include <JWMx/Ref.h>

#include <JWMx/Rep.h>
#include <Ylm/Stream.h>

// A notification travels as an event whose number is the field's id: from the instance to its references, and from
// each of them to its reactors.

namespace {

constexpr YlmTypeCode kRefTypeCode{0x30000010};

} // namespace

JWMxRef::~JWMxRef() {
    YlmNotifier::EraseSubject(this);
}

JWMxInstance* JWMxRef::FactoryLink() const {
    const JWMxRep* rep = JWMx::RepOf(m_owner);
    return rep ? rep->GetInstanceToFactory() : nullptr;
}

void JWMxRef::SetInstance(JWMxInstance* instance) {
    m_namesFactoryLink = instance && instance == FactoryLink();
    Follow(instance);
}

void JWMxRef::Follow(JWMxInstance* instance) {
    YlmNotifier::EraseObserverOf(m_instance, this);
    m_instance = instance;
    if (instance)
        YlmNotifier::NotifyOnEventTo(instance, kYlmAllEvents, this, YlmTiming::kAfterOnly);
}

void JWMxRef::OnEvent(const YlmEvent* event) {
    YlmNotifier::NotifyOf(YlmEvent(this, event->Event()), kYlmAfter);
}

void JWMxRef::Save(YlmStream& stream) const {
    stream.Write(kRefTypeCode);
    stream.Write(m_namesFactoryLink);
}

void JWMxRef::Load(YlmStream& stream) {
    if (stream.Read<YlmTypeCode>().value != kRefTypeCode.value)
        stream.Fail("a reference to an instance is of an unknown type");
    stream.Read(m_namesFactoryLink);
}

void JWMxRef::FixPtrs(YlmMetaContext&) {
    if (m_namesFactoryLink)
        Follow(FactoryLink());
}

void JWMxRef::Clone(const JWMxRef& source, YlmCloneCommander*) {
    m_namesFactoryLink = source.m_namesFactoryLink;
    Follow(m_namesFactoryLink ? FactoryLink() : source.Instance());
}

JWMxRefReactor::JWMxRefReactor(JWMxRef* reference, std::int32_t name) : m_reference(reference), m_name(name) {
    YlmNotifier::NotifyOnEventTo(reference, kYlmAllEvents, this);
}

void JWMxRefReactor::Observe(std::int32_t field, bool isObserved) {
    if (isObserved)
        m_fields.insert(field);
    else
        m_fields.erase(field);
}

void JWMxRefReactor::OnEvent(const YlmEvent* event) {
    const JWMxNotificationField field(static_cast<std::int32_t>(event->Event()));
    if (m_fields.contains(field.FieldID()))
        OnFieldNotification(field);
}
