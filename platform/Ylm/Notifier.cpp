#include <Ylm/Notifier.h>

#include <Os/Immortal.h>

#include <algorithm>
#include <unordered_map>

namespace {

using Observers = std::vector<YlmObjectObserver*>;

/// Holds no empty list.
std::unordered_map<const void*, Observers>& ObserversBySubject() {
    return Os::Immortal<std::unordered_map<const void*, Observers>>();
}

bool IsSubscribed(YlmSubject subject, YlmObjectObserver* observer) {
    const auto found = ObserversBySubject().find(subject.Address());
    return found != ObserversBySubject().end() && std::ranges::find(found->second, observer) != found->second.end();
}

} // namespace

YlmObjectObserver& YlmObjectObserver::operator=(const YlmObjectObserver& other) {
    if (this != &other) {
        DropAll();
        for (const Interest& interest : other.m_interests)
            Add(interest);
    }
    return *this;
}

YlmObjectObserver::~YlmObjectObserver() {
    DropAll();
}

bool YlmObjectObserver::HasSubject(YlmSubject subject) const {
    return std::ranges::find(m_interests, subject, &Interest::subject) != m_interests.end();
}

void YlmObjectObserver::Add(const Interest& interest) {
    const auto known = std::ranges::find(m_interests, interest.subject, &Interest::subject);
    if (known != m_interests.end()) {
        known->beforeEvents |= interest.beforeEvents;
        known->afterEvents |= interest.afterEvents;
        return;
    }
    // Both lists take the subscription or neither does: an interest that the subject does not list could never be
    // dropped again.
    m_interests.reserve(m_interests.size() + 1);
    auto& observersBySubject = ObserversBySubject();
    const auto [entry, isNew] = observersBySubject.try_emplace(interest.subject.Address());
    try {
        entry->second.push_back(this);
    } catch (...) {
        if (isNew)
            observersBySubject.erase(entry);
        throw;
    }
    m_interests.push_back(interest);
    if (const YlmVMeta* object = interest.subject.Object())
        object->GetIRef()->isObserved = true;
}

void YlmObjectObserver::DropAll() {
    while (!m_interests.empty())
        YlmNotifier::EraseObserverOf(m_interests.back().subject, this);
}

void YlmNotifier::NotifyOnEventTo(YlmSubject subject, std::uint64_t events, YlmObjectObserver* observer,
                                  YlmTiming timing) {
    if (observer)
        observer->Add(
            {subject, timing == YlmTiming::kAfterOnly ? 0 : events, timing == YlmTiming::kBeforeOnly ? 0 : events});
}

void YlmNotifier::EraseObserverOf(YlmSubject subject, YlmObjectObserver* observer) {
    const auto found = ObserversBySubject().find(subject.Address());
    if (found == ObserversBySubject().end() || std::erase(found->second, observer) == 0)
        return;
    if (found->second.empty())
        ObserversBySubject().erase(found);
    std::erase_if(observer->m_interests, [&](const auto& interest) { return interest.subject == subject; });
}

void YlmNotifier::EraseSubject(YlmSubject subject) {
    while (HasObservers(subject)) {
        YlmObjectObserver* observer = ObserversBySubject().at(subject.Address()).front();
        EraseObserverOf(subject, observer);
        observer->Erased(const_cast<void*>(subject.Address()));
    }
}

bool YlmNotifier::HasObservers(YlmSubject subject) {
    return ObserversBySubject().contains(subject.Address());
}

void YlmNotifier::Deliver(const YlmEvent& event, std::uint64_t phase) {
    const auto found = ObserversBySubject().find(event.m_subject.Address());
    if (found == ObserversBySubject().end())
        return;
    // A copy, checked entry by entry, because an observer may change the list or destroy another observer.
    for (YlmObjectObserver* observer : Observers(found->second)) {
        if (!IsSubscribed(event.m_subject, observer))
            continue;
        const auto& interest =
            *std::ranges::find(observer->m_interests, event.m_subject, &YlmObjectObserver::Interest::subject);
        event.m_phase = phase;
        const std::uint64_t wanted =
            (event.IsBefore() ? interest.beforeEvents : 0) | (event.IsAfter() ? interest.afterEvents : 0);
        if (wanted & YlmEventBit(event.m_event))
            observer->OnEvent(&event);
    }
}
