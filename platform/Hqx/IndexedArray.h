#pragma once

#include <Hqx/Hash.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <vector>

/// Entries in insertion order with an optional linear-probing index: what the sequential set and the hashed map share.
/// `KeyOf` picks the key out of an entry. Positions are signed, and -1 means absent.
template <class Entry, class Key, class KeyOf, class Hash, class Equal>
class HqxIndexedArray {
public:
    using value_type = Entry;
    using const_iterator = typename std::vector<Entry>::const_iterator;

    std::size_t size() const { return m_entries.size(); }
    bool empty() const { return m_entries.empty(); }
    std::size_t capacity() const { return m_entries.capacity(); }
    const_iterator begin() const { return m_entries.begin(); }
    const_iterator end() const { return m_entries.end(); }

    /// The slots: -1 or a position each. Empty while there is no index.
    const std::vector<std::int32_t>& HashTable() const { return m_slots; }

    std::int32_t lookup(const Key& key) const { return m_slots.empty() ? arraylookup(key) : m_slots[hashslot(key)]; }
    bool contains(const Key& key) const { return lookup(key) != kAbsent; }
    const_iterator find(const Key& key) const { return IteratorAt(m_entries, lookup(key)); }

    /// Returns the position of the entry, or of the one that already has its key. `append` skips that search, and so
    /// allows duplicates and drops the index.
    std::int32_t add(const Entry& entry, bool append) {
        const auto position = static_cast<std::int32_t>(size());
        if (append) {
            m_entries.push_back(entry);
            m_slots.clear();
        } else if (m_slots.empty()) {
            if (const std::int32_t found = arraylookup(KeyOf()(entry)); found != kAbsent)
                return found;
            m_entries.push_back(entry);
            if (size() >= kIndexThreshold)
                rehash();
        } else {
            std::int32_t& slot = m_slots[hashslot(KeyOf()(entry))];
            if (slot != kAbsent)
                return slot;
            m_entries.push_back(entry);
            slot = position;
            if (static_cast<float>(size()) / static_cast<float>(m_slots.size()) > kMaxLoad)
                rehash();
        }
        return position;
    }

    /// Keeps both capacities.
    void clear() {
        m_slots.clear();
        m_entries.clear();
    }

    void reserve(std::size_t count) {
        if (capacity() >= count)
            return;
        m_entries.reserve(count);
        rehash();
    }

    /// Rebuilds the index, or drops it when the entries are too few to need one.
    void rehash() {
        m_slots.clear();
        if (size() < kIndexThreshold)
            return;
        m_slots.assign(std::max(2 * capacity(), m_slots.capacity()), kAbsent);
        for (std::size_t position = 0; position < size(); ++position)
            Enter(static_cast<std::int32_t>(position));
    }

protected:
    static constexpr std::int32_t kAbsent = -1;
    static constexpr std::size_t kIndexThreshold = 16;
    static constexpr double kMaxLoad = 0.8;

    template <class Entries>
    static auto IteratorAt(Entries& entries, std::int32_t position) {
        return position == kAbsent ? entries.end() : entries.begin() + position;
    }

    std::int32_t arraylookup(const Key& key) const {
        for (std::size_t position = 0; position < size(); ++position) {
            if (equal(KeyOf()(m_entries[position]), key))
                return static_cast<std::int32_t>(position);
        }
        return kAbsent;
    }

    /// The slot that holds the key, or the empty one where the search ended.
    std::size_t hashslot(const Key& key) const {
        std::size_t slot = hashval(key);
        while (m_slots[slot] != kAbsent && !equal(KeyAt(m_slots[slot]), key))
            slot = NextSlot(slot);
        return slot;
    }

    /// Puts an entry whose key is not there yet at that position; those from there on move one place back.
    void insertAt(std::size_t position, const Entry& entry) {
        m_entries.insert(m_entries.begin() + static_cast<std::ptrdiff_t>(position), entry);
        if (m_slots.empty() || static_cast<float>(size()) / static_cast<float>(m_slots.size()) > kMaxLoad) {
            rehash();
            return;
        }
        if (position + 1 != size()) {
            for (std::int32_t& slot : m_slots)
                slot += slot >= static_cast<std::int32_t>(position);
        }
        Enter(static_cast<std::int32_t>(position));
    }

    /// Removes one entry, keeping the order of the others, and returns the position it had. `key` may be its own.
    std::int32_t remove1(const Key& key) {
        const std::int32_t position = m_slots.empty() ? arraylookup(key) : RemoveFromIndex(key);
        if (position != kAbsent)
            m_entries.erase(m_entries.begin() + position);
        return position;
    }

    static bool equal(const Key& a, const Key& b) { return Equal()(a, b); }

    std::vector<std::int32_t> m_slots;
    std::vector<Entry> m_entries;

private:
    const Key& KeyAt(std::int32_t position) const { return KeyOf()(m_entries[position]); }
    std::size_t hashval(const Key& key) const { return Hash()(key, static_cast<std::uint32_t>(m_slots.size() - 1)); }
    std::size_t NextSlot(std::size_t slot) const { return slot + 1 == m_slots.size() ? 0 : slot + 1; }

    std::size_t newslot(const Key& key) const {
        std::size_t slot = hashval(key);
        while (m_slots[slot] != kAbsent)
            slot = NextSlot(slot);
        return slot;
    }

    void Enter(std::int32_t position) { m_slots[newslot(KeyAt(position))] = position; }

    std::int32_t RemoveFromIndex(const Key& key) {
        const std::size_t hole = hashslot(key);
        const std::int32_t position = m_slots[hole];
        if (position == kAbsent)
            return kAbsent;
        m_slots[hole] = kAbsent;

        // The rest of the cluster may have probed past the hole. Entering it again only ever moves an entry backwards.
        for (std::size_t slot = NextSlot(hole); m_slots[slot] != kAbsent; slot = NextSlot(slot)) {
            const std::int32_t displaced = m_slots[slot];
            m_slots[slot] = kAbsent;
            Enter(displaced);
        }
        if (static_cast<std::size_t>(position) + 1 != size()) {
            for (std::int32_t& slot : m_slots)
                slot -= slot > position;
        }
        return position;
    }
};
