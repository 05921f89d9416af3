#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <stdexcept>
#include <type_traits>
#include <utility>

/// A vector that keeps up to `N` elements in place and moves them to one heap block beyond that. It is used as
/// `std::vector` is, with pointers for iterators, and destroys its elements from the first to the last. The block
/// keeps its own capacity, so that the vector is a pointer and a count: the four bytes after the count are free for an
/// owner that declares the vector `[[no_unique_address]]`.
///
/// Elements must move without throwing. Whatever fails to allocate or to construct an element leaves the elements as
/// they were (a `resize` may have grown the room), and an element given by its constructor's arguments is not made.
/// An element may be made from another of the same vector.
template <class T, std::uint32_t N = 1>
class HqxSmallVector {
    static_assert(N > 0, "a small vector keeps at least one element in place");
    static_assert(std::is_nothrow_move_constructible_v<T> && std::is_nothrow_move_assignable_v<T>);

public:
    using value_type = T;
    using size_type = std::size_t;
    using difference_type = std::ptrdiff_t;
    using reference = T&;
    using const_reference = const T&;
    using iterator = T*;
    using const_iterator = const T*;

    HqxSmallVector() noexcept {}
    HqxSmallVector(HqxSmallVector&& other) noexcept : HqxSmallVector() { TakeFrom(other); }
    HqxSmallVector& operator=(HqxSmallVector&& other) noexcept {
        if (&other != this) {
            clear();
            FreeBlock();
            TakeFrom(other);
        }
        return *this;
    }
    HqxSmallVector(const HqxSmallVector&) = delete;
    HqxSmallVector& operator=(const HqxSmallVector&) = delete;
    ~HqxSmallVector() {
        clear();
        FreeBlock();
    }

    size_type size() const { return m_count & kSizeMask; }
    bool empty() const { return size() == 0; }
    size_type capacity() const { return IsOnHeap() ? BlockCapacity(m_heap) : N; }
    static constexpr size_type max_size() { return kMaxSize; }
    /// Whether the elements lie in a heap block.
    bool IsOnHeap() const { return (m_count & kOnHeap) != 0; }

    T* data() { return IsOnHeap() ? m_heap : InPlace(); }
    const T* data() const { return IsOnHeap() ? m_heap : InPlace(); }
    iterator begin() { return data(); }
    iterator end() { return data() + size(); }
    const_iterator begin() const { return data(); }
    const_iterator end() const { return data() + size(); }
    T& operator[](size_type position) { return data()[position]; }
    const T& operator[](size_type position) const { return data()[position]; }
    T& front() { return data()[0]; }
    const T& front() const { return data()[0]; }
    T& back() { return data()[size() - 1]; }
    const T& back() const { return data()[size() - 1]; }

    void reserve(size_type count) {
        if (count > capacity())
            MoveTo(Allocate(count));
    }

    /// New elements are value-initialised.
    void resize(size_type count) {
        if (count <= size()) {
            erase(begin() + count, end());
            return;
        }
        reserve(count);
        T* elements = data();
        size_type made = size();
        try {
            for (; made < count; ++made)
                ::new (static_cast<void*>(elements + made)) T();
        } catch (...) {
            std::destroy(elements + size(), elements + made);
            throw;
        }
        SetSize(count);
    }

    /// Keeps the capacity.
    void clear() noexcept {
        std::destroy(begin(), end());
        SetSize(0);
    }

    template <class... Arguments>
    T& emplace_back(Arguments&&... arguments) {
        const size_type index = size();
        if (index == capacity()) {
            EmplaceGrowing(index, std::forward<Arguments>(arguments)...);
        } else {
            ::new (static_cast<void*>(data() + index)) T(std::forward<Arguments>(arguments)...);
            ++m_count;
        }
        return data()[index];
    }
    void push_back(T&& element) { emplace_back(std::move(element)); }
    void push_back(const T& element) { emplace_back(element); }
    void pop_back() noexcept {
        --m_count;
        std::destroy_at(data() + size());
    }

    template <class... Arguments>
    iterator emplace(const_iterator position, Arguments&&... arguments) {
        const auto index = static_cast<size_type>(position - begin());
        const size_type count = size();
        if (count == capacity()) {
            EmplaceGrowing(index, std::forward<Arguments>(arguments)...);
        } else if (T* elements = data(); index == count) {
            ::new (static_cast<void*>(elements + index)) T(std::forward<Arguments>(arguments)...);
            ++m_count;
        } else {
            // The arguments may name an element, so the new one is made before any moves.
            T element(std::forward<Arguments>(arguments)...);
            ::new (static_cast<void*>(elements + count)) T(std::move(elements[count - 1]));
            std::move_backward(elements + index, elements + count - 1, elements + count);
            elements[index] = std::move(element);
            ++m_count;
        }
        return begin() + index;
    }
    iterator insert(const_iterator position, T&& element) { return emplace(position, std::move(element)); }

    iterator erase(const_iterator first, const_iterator last) noexcept {
        T* from = begin() + (first - begin());
        if (first != last) {
            T* const newEnd = std::move(from + (last - first), end(), from);
            std::destroy(newEnd, end());
            SetSize(static_cast<size_type>(newEnd - begin()));
        }
        return from;
    }
    iterator erase(const_iterator position) noexcept { return erase(position, position + 1); }

    void swap(HqxSmallVector& other) noexcept {
        if (IsOnHeap() && other.IsOnHeap()) {
            std::swap(m_heap, other.m_heap);
            std::swap(m_count, other.m_count);
            return;
        }
        HqxSmallVector kept(std::move(other));
        other = std::move(*this);
        *this = std::move(kept);
    }
    friend void swap(HqxSmallVector& a, HqxSmallVector& b) noexcept { a.swap(b); }

private:
    static constexpr std::uint32_t kOnHeap = std::uint32_t{1} << 31;
    static constexpr std::uint32_t kSizeMask = kOnHeap - 1;
    static constexpr size_type kMaxSize = kSizeMask;
    /// A block holds its capacity in front of its elements.
    static constexpr size_type kHeader = alignof(T) > sizeof(std::uint32_t) ? alignof(T) : sizeof(std::uint32_t);
    static_assert(kHeader % alignof(T) == 0 && alignof(T) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__);

    T* InPlace() { return std::launder(reinterpret_cast<T*>(m_inPlace)); }
    const T* InPlace() const { return std::launder(reinterpret_cast<const T*>(m_inPlace)); }

    static std::byte* BlockOf(T* elements) { return reinterpret_cast<std::byte*>(elements) - kHeader; }
    static size_type BlockCapacity(T* elements) { return *reinterpret_cast<const std::uint32_t*>(BlockOf(elements)); }

    /// Room for `count` elements, none of them made.
    static T* Allocate(size_type count) {
        if (count > kMaxSize)
            throw std::length_error("HqxSmallVector");
        auto* block = static_cast<std::byte*>(::operator new(kHeader + count * sizeof(T)));
        ::new (static_cast<void*>(block)) std::uint32_t(static_cast<std::uint32_t>(count));
        return reinterpret_cast<T*>(block + kHeader);
    }
    static void Deallocate(T* elements) noexcept { ::operator delete(BlockOf(elements)); }

    void SetSize(size_type count) { m_count = (m_count & kOnHeap) | static_cast<std::uint32_t>(count); }

    void FreeBlock() noexcept {
        if (IsOnHeap()) {
            Deallocate(m_heap);
            m_count &= kSizeMask;
        }
    }

    /// Moves the elements into fresh room, and keeps it.
    void MoveTo(T* fresh) noexcept {
        Relocate(begin(), end(), fresh);
        FreeBlock();
        m_heap = fresh;
        m_count |= kOnHeap;
    }

    static void Relocate(T* first, T* last, T* target) noexcept {
        for (; first != last; ++first, ++target) {
            ::new (static_cast<void*>(target)) T(std::move(*first));
            std::destroy_at(first);
        }
    }

    template <class... Arguments>
    void EmplaceGrowing(size_type index, Arguments&&... arguments) {
        const size_type count = size();
        T* const fresh = Allocate(std::max(count + 1, std::min(2 * capacity(), kMaxSize)));
        try {
            ::new (static_cast<void*>(fresh + index)) T(std::forward<Arguments>(arguments)...);
        } catch (...) {
            Deallocate(fresh);
            throw;
        }
        Relocate(begin() + index, end(), fresh + index + 1);
        SetSize(index);
        MoveTo(fresh);
        SetSize(count + 1);
    }

    /// This vector is empty and holds no block.
    void TakeFrom(HqxSmallVector& other) noexcept {
        if (other.IsOnHeap())
            m_heap = other.m_heap;
        else
            Relocate(other.begin(), other.end(), InPlace());
        m_count = std::exchange(other.m_count, 0);
    }

    union {
        alignas(T) std::byte m_inPlace[N * sizeof(T)];
        T* m_heap;
    };
    /// The size, and in the top bit whether the elements lie on the heap.
    std::uint32_t m_count = 0;
};
