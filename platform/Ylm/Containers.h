#pragma once

// Saving, loading, fixing up and cloning vectors, lists, ordered maps and sequential sets, and classes derived from
// them. An element is a reference, an owning pointer or any value that `YlmStream` can write.

#include <Hqx/SequentialSet.h>
#include <Ylm/Clone.h>
#include <Ylm/Stream.h>

#include <algorithm>
#include <list>
#include <map>
#include <unordered_set>

enum YlmContainerTag : std::uint32_t {
    kYlmVectorTag = 0x30000002,
    kYlmListTag = 0x30000003,
    kYlmMapTag = 0x30000006,
    kYlmSetTag = 0x30000008,
};

namespace Ylm::Detail {

template <class C>
constexpr YlmContainerTag TagOf() {
    using Element = typename C::value_type;
    if constexpr (std::is_base_of_v<std::vector<Element>, C>)
        return kYlmVectorTag;
    else if constexpr (std::is_base_of_v<std::list<Element>, C>)
        return kYlmListTag;
    else if constexpr (std::is_base_of_v<HqxSequentialSet<Element>, C>)
        return kYlmSetTag;
    else
        return kYlmMapTag;
}

/// A stored capacity is a hint from outside, so it may not ask for much more than the elements need. The writer
/// applies the same bound, which makes a loaded vector save as it was stored.
constexpr std::uint32_t BoundedCapacity(std::size_t capacity, std::size_t count) {
    return static_cast<std::uint32_t>(std::clamp(capacity, count, 2 * count + 16));
}

template <class T>
void FixElement(T& element, YlmMetaContext& context) {
    if constexpr (std::is_base_of_v<YlmRefBase, T> || std::is_base_of_v<YlmOwnedBase, T>)
        YlmFixPtr(element, context);
}

template <class T>
T CloneElement(const T& source, YlmCloneCommander* commander) {
    if constexpr (std::is_base_of_v<YlmRefBase, T>) {
        T target;
        commander->CloneRef(source, target);
        return target;
    } else if constexpr (std::is_base_of_v<YlmOwnedBase, T>) {
        return commander->ClonePtr(source);
    } else {
        return source;
    }
}

} // namespace Ylm::Detail

template <class C>
YlmStream& YlmStreamOut(YlmStream& stream, const C& container) {
    constexpr YlmContainerTag tag = Ylm::Detail::TagOf<C>();
    stream.Write(YlmTypeCode{tag});
    stream.Write(static_cast<std::uint32_t>(container.size()));
    if (container.empty())
        return stream;
    if constexpr (tag == kYlmVectorTag)
        stream.Write(Ylm::Detail::BoundedCapacity(container.capacity(), container.size()));
    stream.Write(YlmTypeCode());
    if constexpr (tag == kYlmMapTag) {
        stream.Write(YlmTypeCode());
        for (const auto& [key, value] : container) {
            stream.Write(key);
            stream.Write(value);
        }
    } else {
        for (const auto& element : container)
            stream.Write(element);
    }
    return stream;
}

/// Replaces the contents. A set comes back without its index.
template <class C>
void YlmStreamInElements(YlmStream& stream, C& container, std::uint32_t count) {
    constexpr YlmContainerTag tag = Ylm::Detail::TagOf<C>();
    container.clear();
    if (stream.CheckCount(count) == 0)
        return;
    if constexpr (tag == kYlmVectorTag)
        container.reserve(Ylm::Detail::BoundedCapacity(stream.Read<std::uint32_t>(), count));
    stream.Read<YlmTypeCode>();
    if constexpr (tag == kYlmMapTag)
        stream.Read<YlmTypeCode>();
    while (count-- > 0) {
        if constexpr (tag == kYlmMapTag) {
            auto key = stream.Read<typename C::key_type>();
            container.emplace_hint(container.end(), std::move(key), stream.Read<typename C::mapped_type>());
        } else if constexpr (tag == kYlmSetTag) {
            container.push_back(stream.Read<typename C::value_type>(), true);
        } else {
            stream.Read(container.emplace_back());
        }
    }
}

/// The stored tag is not compared with the container's.
template <class C>
YlmStream& YlmStreamIn(YlmStream& stream, C& container) {
    stream.Read<YlmTypeCode>();
    YlmStreamInElements(stream, container, stream.Read<std::uint32_t>());
    return stream;
}

template <class Map>
void YlmFixElementPtrs(Map& map, YlmMetaContext& context) {
    for (auto& entry : map)
        Ylm::Detail::FixElement(entry.second, context);
}

template <class C>
void YlmFixPtrs(C& container, YlmMetaContext& context) {
    constexpr YlmContainerTag tag = Ylm::Detail::TagOf<C>();
    const auto fix = [&context](auto& element) { Ylm::Detail::FixElement(element, context); };
    if constexpr (tag == kYlmMapTag)
        YlmFixElementPtrs(container, context);
    else if constexpr (tag == kYlmSetTag)
        container.ChangeEach(fix);
    else
        std::ranges::for_each(container, fix);
}

/// No kind of element needs anything restored, so this always succeeds.
template <class C>
HqxResult YlmPostRestore(C& /*container*/, YlmMetaContext& /*context*/) {
    return {};
}

/// Appends the clones of the source's elements. A set keeps the duplicates that this may give.
template <class C>
void YlmCloneElements(const C& source, C& destination, YlmCloneCommander* commander) {
    using Ylm::Detail::CloneElement;
    constexpr YlmContainerTag tag = Ylm::Detail::TagOf<C>();
    if (source.empty())
        return;
    if constexpr (tag == kYlmVectorTag)
        destination.reserve(source.capacity());
    for (const auto& element : source) {
        if constexpr (tag == kYlmMapTag)
            destination.emplace_hint(destination.end(), element.first, CloneElement(element.second, commander));
        else if constexpr (tag == kYlmSetTag)
            destination.push_back(CloneElement(element, commander), true);
        else
            destination.push_back(CloneElement(element, commander));
    }
    if (tag == kYlmSetTag && destination.size() != source.size())
        HqxException::Throw(HqxError(kYlmCloneCountMismatch, "CloneT", 289));
}

/// A bare count and the references, every one in its place so that positions keep their meaning. A deleted style is
/// written as null; one of a document that was closed when this one was loaded is written as it was stored, so that it
/// is found again once that document is open.
template <class Style>
void SaveStyleRefVector(const std::vector<YlmRef<Style>>& styles, YlmStream& stream) {
    stream.Write(static_cast<std::uint32_t>(styles.size()));
    for (const YlmRefBase& style : styles)
        stream.Write(style);
}

/// Appends.
template <class Style>
void LoadStyleRefVector(std::vector<YlmRef<Style>>& styles, YlmStream& stream) {
    for (std::uint32_t count = stream.ReadCount(); count > 0; --count)
        stream.Read(styles.emplace_back());
}

/// Drops every reference equal to `value` or to an earlier one, keeping the order, and returns the new end.
template <class Iterator>
Iterator RemoveDuplicateRefs(Iterator first, Iterator last, const YlmRefBase& value) {
    std::unordered_set<YlmRefBase> seen{value};
    return std::remove_if(first, last, [&seen](const YlmRefBase& reference) { return !seen.insert(reference).second; });
}
