#pragma once

#include <Ylm/Ref.h>

#include <type_traits>

/// The part of `YlmOwned` that does not depend on the class.
class YlmOwnedBase {
public:
    YlmOwnedBase(const YlmOwnedBase&) = delete;
    YlmOwnedBase& operator=(const YlmOwnedBase&) = delete;

    const YlmRefBase& Ref() const { return m_child; }
    explicit operator bool() const { return m_child.HasTarget(); }
    /// Holds a stored index until fix-up, and acts as null meanwhile.
    void HoldIndex(std::uint32_t index) {
        Reset(nullptr);
        m_child = YlmRefBase::FromIndex(index);
    }

protected:
    YlmOwnedBase() = default;
    YlmOwnedBase(YlmOwnedBase&& other) noexcept : m_child(std::move(other.m_child)) {}
    YlmOwnedBase& operator=(YlmOwnedBase&& other) noexcept {
        Replace(std::move(other.m_child));
        return *this;
    }
    ~YlmOwnedBase() {
        if (m_child.IsNotNull())
            Ylm::Delete(m_child);
    }

    void Reset(const YlmVMeta* child) {
        if (child)
            child->GetIRef()->isOwned = true;
        Replace(child);
    }
    void Release() {
        if (YlmIRef* record = m_child.GetIRef())
            record->isOwned = false;
        m_child = YlmRefBase();
    }

private:
    void Replace(YlmRefBase child) {
        std::swap(m_child, child);
        if (child.IsNotNull() && child != m_child)
            Ylm::Delete(child);
    }

    YlmRefBase m_child;
};

/// The owning pointer to a child object. It is used like `std::unique_ptr`, but turns null when the child is deleted
/// by someone else, so that a closing segment can destroy its objects in any order. `T` may be incomplete wherever
/// the child is not touched.
template <class T>
class YlmOwned : public YlmOwnedBase {
    static void Accept(T*);

public:
    YlmOwned() = default;
    YlmOwned(std::nullptr_t) {}
    explicit YlmOwned(T* child) { Reset(child); }
    template <class Derived, class = decltype(Accept(std::declval<Derived*>()))>
    YlmOwned(YlmOwned<Derived>&& derived) noexcept : YlmOwnedBase(std::move(derived)) {}
    YlmOwned(YlmOwned&&) noexcept = default;
    YlmOwned& operator=(YlmOwned&&) noexcept = default;

    T* get() const { return static_cast<T*>(Ref().GetTarget()); }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }

    /// Stores the new child, then deletes the old one unless it is the same.
    void reset(T* child = nullptr) { Reset(child); }
    T* release() {
        T* child = get();
        Release();
        return child;
    }
};

namespace Ylm {

template <class T, class... Arguments>
YlmOwned<T> MakeOwned(YlmSegment* segment, Arguments&&... arguments) {
    return YlmOwned<T>(New<T>(segment, std::forward<Arguments>(arguments)...));
}

/// Whether a `YlmOwned` holds the target.
inline bool IsOwned(const YlmRefBase& reference) {
    return reference.HasTarget() && reference.GetIRef()->isOwned;
}

namespace Detail {

template <class Argument>
constexpr bool kIsOwned = false;
template <class T>
constexpr bool kIsOwned<YlmOwned<T>> = true;

template <class Argument>
YlmRefBase ChildIn(const Argument& argument) {
    if constexpr (kIsOwned<Argument>)
        return argument.Ref();
    else
        return {};
}

template <class Argument>
decltype(auto) HandedOver(Argument&& argument) {
    if constexpr (kIsOwned<std::remove_cvref_t<Argument>>)
        return argument.release();
    else
        return std::forward<Argument>(argument);
}

} // namespace Detail

/// `MakeOwned` for a constructor that takes children over as raw pointers: each `YlmOwned` argument becomes its raw
/// pointer. The children that the constructor had not taken over when the object failed to be made are deleted.
template <class T, class... Arguments>
YlmOwned<T> MakeOwnedAdopting(YlmSegment* segment, Arguments&&... arguments) {
    const YlmRefBase children[] = {YlmRefBase(), Detail::ChildIn(arguments)...};
    try {
        return MakeOwned<T>(segment, Detail::HandedOver(std::forward<Arguments>(arguments))...);
    } catch (...) {
        // A child that a constructor had taken over went with the constructor's members.
        for (const YlmRefBase& child : children) {
            if (child.HasTarget() && !IsOwned(child))
                Delete(child);
        }
        throw;
    }
}

} // namespace Ylm
