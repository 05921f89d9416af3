#pragma once

#include <Hqx/IndexedArray.h>

#include <initializer_list>
#include <limits>
#include <utility>

/// A set that iterates in insertion order. Moving one copies it: the source keeps its elements.
/// Removing any element but the last costs a pass over the set.
template <class T, class Hash = HqxHash<T>, class Equal = std::equal_to<T>>
class HqxSequentialSet : public HqxIndexedArray<T, T, std::identity, Hash, Equal> {
    using Array = HqxIndexedArray<T, T, std::identity, Hash, Equal>;
    using Array::m_entries;

public:
    using iterator = typename Array::const_iterator;

    HqxSequentialSet() = default;
    explicit HqxSequentialSet(std::size_t capacity) { m_entries.reserve(capacity); }
    HqxSequentialSet(std::initializer_list<T> elements) {
        for (const T& element : elements)
            insert(element);
    }
    HqxSequentialSet(const HqxSequentialSet&) = default;
    HqxSequentialSet& operator=(const HqxSequentialSet&) = default;

    /// The flag says that the element was new.
    std::pair<iterator, bool> insert(const T& element) {
        const std::size_t oldSize = this->size();
        const std::int32_t position = this->add(element, false);
        return {this->begin() + position, static_cast<std::size_t>(position) == oldSize};
    }
    iterator insert(iterator /*hint*/, const T& element) { return insert(element).first; }
    /// `append` is for elements known to be new. It drops the index: call `rehash` before searching a large set.
    void push_back(const T& element, bool append = false) { this->add(element, append); }

    /// For an element known to be new. Costs a pass over the index unless it goes at the end.
    void InsertAt(std::size_t position, const T& element) { this->insertAt(position, element); }

    std::size_t erase(const T& element) { return this->remove1(element) == Array::kAbsent ? 0 : 1; }
    iterator erase(iterator position) { return Array::IteratorAt(std::as_const(m_entries), this->remove1(*position)); }
    void pop_back() {
        if (!this->empty())
            this->remove1(back());
    }
    /// Removes every element equal to `element`.
    void remove(const T& element) {
        remove_if([doomed = element](const T& other) { return Array::equal(other, doomed); });
    }
    /// One pass, however many elements go. The predicate must not search this set.
    template <class Predicate>
    void remove_if(Predicate predicate) {
        if (std::erase_if(m_entries, predicate) != 0)
            this->rehash();
    }

    void swap(HqxSequentialSet& other) noexcept {
        m_entries.swap(other.m_entries);
        this->m_slots.swap(other.m_slots);
    }

    const T& operator[](std::size_t position) const { return m_entries[position]; }
    const T& front() const { return m_entries.front(); }
    const T& back() const { return m_entries.back(); }
    auto rbegin() const { return m_entries.rbegin(); }
    auto rend() const { return m_entries.rend(); }
    std::size_t max_size() const { return std::numeric_limits<std::int64_t>::max(); }
    const std::vector<T>& Set() const { return m_entries; }
    /// Iterators carry no debugging state here, so there is nothing to switch off.
    void DisallowIteratorDebugging() const {}

    /// Order counts.
    bool operator==(const HqxSequentialSet& other) const { return m_entries == other.m_entries; }
    bool operator<(const HqxSequentialSet& other) const {
        return std::lexicographical_compare(this->begin(), this->end(), other.begin(), other.end());
    }

    /// Changes elements in place, which drops the index.
    template <class Change>
    void ChangeEach(Change change) {
        this->m_slots.clear();
        for (T& element : m_entries)
            change(element);
    }
};
