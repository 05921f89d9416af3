#pragma once

#include <Ylm/Ref.h>

#include <exception>
#include <vector>

/// The masks with which an event is posted before and after the change that it announces.
constexpr std::uint64_t kYlmBefore = 0x1555555555555555;
constexpr std::uint64_t kYlmAfter = 0x2AAAAAAAAAAAAAAA;

/// The phases in which an observer wants to hear.
enum class YlmTiming : std::uint8_t { kBoth = 1, kBeforeOnly, kAfterOnly };

/// The member of an event set that stands for one event number. Numbers above 62 are only in `kYlmAllEvents`.
constexpr std::uint64_t YlmEventBit(std::uint32_t event) {
    return event < 63 ? std::uint64_t{2} << event : 1;
}
constexpr std::uint64_t kYlmAllEvents = ~std::uint64_t{0};

/// The number of the event that `Ylm::NotifyOfDelete` posts.
constexpr std::uint32_t kYlmDeleteEvent = 30;

/// What an event is about: an object, through any of its bases; a meta type; an opaque pointer; or null.
class YlmSubject {
public:
    YlmSubject(std::nullptr_t) {}
    YlmSubject(const YlmRefBase& reference) : YlmSubject(reference.GetTarget()) {}
    template <class T>
    YlmSubject(T* subject) {
        if constexpr (std::is_convertible_v<T*, const YlmVMeta*>)
            m_object = subject;
        else if constexpr (std::is_polymorphic_v<T>)
            m_object = dynamic_cast<const YlmVMeta*>(subject);
        m_address = m_object ? m_object : static_cast<const void*>(subject);
    }

    const void* Address() const { return m_address; }
    /// Null unless the subject is an object.
    const YlmVMeta* Object() const { return m_object; }
    bool operator==(const YlmSubject& other) const { return m_address == other.m_address; }

private:
    const void* m_address = nullptr;
    const YlmVMeta* m_object = nullptr;
};

class VEXADIL_PLATFORM_API YlmEvent {
public:
    YlmEvent(YlmSubject subject, std::uint32_t event) : m_subject(subject), m_event(event) {}
    YlmEvent(const YlmEvent&) = default;
    YlmEvent& operator=(const YlmEvent&) = default;
    virtual ~YlmEvent() = default;

    YlmSubject Subject() const { return m_subject; }
    std::uint32_t Event() const { return m_event; }
    /// The phase in which the event is being delivered.
    bool IsBefore() const { return (m_phase & kYlmBefore) != 0; }
    bool IsAfter() const { return (m_phase & kYlmAfter) != 0; }

    virtual bool Equal(const YlmEvent* other) const {
        return other && other->m_subject == m_subject && other->m_event == m_event;
    }
    /// For an observer that keeps an event beyond its delivery.
    std::unique_ptr<YlmEvent> Copy() const { return std::unique_ptr<YlmEvent>(Clone()); }

private:
    friend class YlmNotifier;

    virtual YlmEvent* Clone() const { return new YlmEvent(*this); }

    YlmSubject m_subject;
    std::uint32_t m_event = 0;
    mutable std::uint64_t m_phase = 0;
};

/// Destroying an observer unsubscribes it. A copy hears what its source hears.
class VEXADIL_PLATFORM_API YlmObjectObserver {
public:
    YlmObjectObserver() = default;
    YlmObjectObserver(const YlmObjectObserver& other) { *this = other; }
    YlmObjectObserver& operator=(const YlmObjectObserver& other);
    virtual ~YlmObjectObserver();

    /// Gets the poster's own event. It may subscribe and unsubscribe anyone, itself included.
    virtual void OnEvent(const YlmEvent* event) = 0;
    /// An observed object is gone, and with it the subscription.
    virtual void Erased(void* /*subject*/) {}
    virtual bool HasSubject(YlmSubject subject) const;

private:
    friend class YlmNotifier;

    struct Interest {
        YlmSubject subject;
        std::uint64_t beforeEvents = 0;
        std::uint64_t afterEvents = 0;
    };

    void Add(const Interest& interest);
    void DropAll();

    std::vector<Interest> m_interests; ///< One for each subject.
};

class VEXADIL_PLATFORM_API YlmNotifier {
public:
    /// `events` is a union of `YlmEventBit`s. Subscribing again widens the subscription.
    static void NotifyOnEventTo(YlmSubject subject, std::uint64_t events, YlmObjectObserver* observer,
                                YlmTiming timing = YlmTiming::kBoth);
    static void EraseObserverOf(YlmSubject subject, YlmObjectObserver* observer);
    /// Ends every subscription to the subject. An object's destructor does this by itself.
    static void EraseSubject(YlmSubject subject);

    /// Delivers at once, in order of subscription.
    static void NotifyOf(const YlmEvent& event, std::uint64_t phase) {
        if (IsObserved(event.m_subject))
            Deliver(event, phase);
    }
    /// Lets a poster skip building an event that nobody would hear.
    static bool IsObserved(YlmSubject subject) {
        return subject.Object() ? subject.Object()->GetIRef()->isObserved : HasObservers(subject);
    }

private:
    static bool HasObservers(YlmSubject subject);
    static void Deliver(const YlmEvent& event, std::uint64_t phase);
};

/// Posts the before phase now and the after phase at the end of the scope, unless an exception ends it.
class YlmNotifyOf {
public:
    explicit YlmNotifyOf(const YlmEvent& event) : m_event(event) { YlmNotifier::NotifyOf(event, kYlmBefore); }
    explicit YlmNotifyOf(YlmEvent&&) = delete;
    ~YlmNotifyOf() noexcept(false) {
        if (std::uncaught_exceptions() == m_exceptionsAtStart)
            YlmNotifier::NotifyOf(m_event, kYlmAfter);
    }
    YlmNotifyOf(const YlmNotifyOf&) = delete;
    YlmNotifyOf& operator=(const YlmNotifyOf&) = delete;

private:
    const YlmEvent& m_event;
    int m_exceptionsAtStart = std::uncaught_exceptions();
};

namespace Ylm {

/// Tells the object's observers that it is about to be deleted. It deletes nothing.
inline void NotifyOfDelete(YlmSubject object) {
    YlmNotifier::NotifyOf(YlmEvent(object, kYlmDeleteEvent), kYlmBefore);
}

} // namespace Ylm
