#pragma once

#include <Hqx/IndexedArray.h>

#include <iterator>
#include <utility>

struct HqxKeyOfPair {
    template <class Pair>
    const auto& operator()(const Pair& pair) const {
        return pair.first;
    }
};

/// A map from unique keys to values that iterates in insertion order. A key must not be changed in place.
template <class K, class V, class Hash = HqxHash<K>, class Equal = std::equal_to<K>>
class HqxHashedMap : public HqxIndexedArray<std::pair<K, V>, K, HqxKeyOfPair, Hash, Equal> {
    using Array = HqxIndexedArray<std::pair<K, V>, K, HqxKeyOfPair, Hash, Equal>;
    using Array::m_entries;

public:
    using iterator = typename std::vector<std::pair<K, V>>::iterator;
    using Array::arraylookup;
    using Array::begin;
    using Array::end;
    using Array::find;
    using Array::hashslot;

    iterator begin() { return m_entries.begin(); }
    iterator end() { return m_entries.end(); }
    iterator find(const K& key) { return Array::IteratorAt(m_entries, this->lookup(key)); }

    /// Adds the key with a default value when it is new.
    V& operator[](const K& key) { return m_entries[this->add({key, V()}, false)].second; }
    const std::pair<K, V>& EntryAt(std::size_t position) const { return m_entries[position]; }

    bool erase(const K& key) { return remove(key) != Array::kAbsent; }
    /// Returns the position that the entry had, or -1.
    std::int32_t remove(const K& key) { return this->remove1(key); }
    /// One pass, however many entries go, keeping the order of the others.
    template <class Predicate>
    void remove_if(Predicate predicate) {
        if (std::erase_if(m_entries, predicate) != 0)
            this->rehash();
    }
};

/// A map from a key to any number of values. It iterates the keys in insertion order and each key's values newest
/// first. Moving one copies it. Every change, or chance of one, moves its version on, so that whoever keeps a copy of
/// what it held can tell when that copy is out of date. Every change but an insert, or chance of one, also moves its
/// reshape count on: while that stands, the pairs listed since some earlier size are all that came.
template <class K, class V, class Hash = HqxHash<K>, class Equal = std::equal_to<K>>
class HqxHashedMultiMap {
public:
    using value_type = std::pair<K, V>;
    /// From a key to the list position of its newest pair.
    using KeyTable = HqxHashedMap<K, std::int32_t, Hash, Equal>;
    static constexpr std::int32_t kNone = -1;

    struct Bucket {
        Bucket() = default;
        Bucket(std::int32_t next, value_type pair) : next(next), pair(std::move(pair)) {}
        /// Makes the pair in its place.
        Bucket(const K& key, const V& value) : pair(key, value) {}

        std::int32_t next = kNone; ///< The list position of the next older pair with this key.
        value_type pair;
    };

    class iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = HqxHashedMultiMap::value_type;
        using difference_type = std::ptrdiff_t;
        using pointer = const value_type*;
        using reference = const value_type&;

        iterator() = default;
        /// At the newest pair of the key in that position, or at the end.
        iterator(const HqxHashedMultiMap* map, std::size_t key)
            : m_map(map), m_key(key), m_position(key < map->m_keys.size() ? map->m_keys.EntryAt(key).second : kNone) {}

        reference operator*() const { return m_map->ListValue(m_position); }
        pointer operator->() const { return &**this; }
        iterator& operator++() {
            m_position = m_map->NextListIdx(m_position);
            return m_position == kNone ? *this = iterator(m_map, m_key + 1) : *this;
        }
        iterator operator++(int) {
            const iterator before = *this;
            ++*this;
            return before;
        }
        bool operator==(const iterator& other) const { return m_position == other.m_position; }

    private:
        const HqxHashedMultiMap* m_map = nullptr;
        std::size_t m_key = 0;
        std::int32_t m_position = kNone;
    };
    using const_iterator = iterator;

    /// The values of one key, newest first, for a range-based loop. Pairs may be inserted meanwhile.
    struct Values {
        const HqxHashedMultiMap* map = nullptr;
        std::int32_t position = kNone;

        bool empty() const { return position == kNone; }
        Values begin() const { return *this; }
        std::default_sentinel_t end() const { return {}; }
        const V& operator*() const { return map->ListValue(position).second; }
        void operator++() { position = map->NextListIdx(position); }
        bool operator==(std::default_sentinel_t) const { return empty(); }
    };

    HqxHashedMultiMap() = default;
    HqxHashedMultiMap(const HqxHashedMultiMap&) = default;
    HqxHashedMultiMap& operator=(const HqxHashedMultiMap& other) {
        m_keys = other.m_keys;
        m_list = other.m_list;
        m_version = std::max(m_version, other.m_version) + 1;
        m_reshapes = std::max(m_reshapes, other.m_reshapes) + 1;
        return *this;
    }

    /// A pair that is already there is stored again.
    iterator insert(value_type pair) {
        ++m_version;
        m_list.push_back({kNone, std::move(pair)});
        return iterator(this, Link(m_list.size() - 1));
    }
    /// The same, with the pair copied straight into its place: a fill of many pairs then makes no pair of its own
    /// first, only to read it back.
    iterator insert(const K& key, const V& value) {
        ++m_version;
        m_list.emplace_back(key, value);
        return iterator(this, Link(m_list.size() - 1));
    }

    iterator find(const K& key) const {
        const std::int32_t position = m_keys.lookup(key);
        return position == kNone ? end() : iterator(this, position);
    }
    Values ValuesOf(const K& key) const {
        const auto entry = m_keys.find(key);
        return {this, entry == MapEnd() ? kNone : entry->second};
    }

    /// Every erase that removes something rebuilds the key table, which orders the keys by their oldest pair left.
    void erase(const value_type& pair) {
        for (const V& value : ValuesOf(pair.first)) {
            if (value == pair.second)
                return erase_if([doomed = pair](const value_type& other) { return other == doomed; });
        }
    }
    void erase(const K& key) {
        if (m_keys.contains(key))
            erase_if([doomed = key](const value_type& other) { return Equal()(other.first, doomed); });
    }
    template <class Predicate>
    void erase_if(Predicate predicate) {
        ++m_version;
        ++m_reshapes;
        if (std::erase_if(m_list, [&](const Bucket& bucket) { return predicate(bucket.pair); }) != 0)
            BuildMap();
    }

    iterator begin() const { return iterator(this, 0); }
    iterator end() const { return iterator(this, m_keys.size()); }
    /// Counts pairs, not keys.
    std::size_t size() const { return m_list.size(); }
    bool empty() const { return m_list.empty(); }

    void clear() {
        ++m_version;
        ++m_reshapes;
        m_keys.clear();
        m_list.clear();
    }
    /// Drops the pairs after the first `count` of the list, which leaves the map as it stood when it held only those: a
    /// cost in proportion to the fewer of the pairs dropped and the pairs kept.
    void KeepFirst(std::size_t count) {
        if (count >= m_list.size())
            return;
        ++m_version;
        ++m_reshapes;
        if (count < m_list.size() - count) {
            m_list.erase(m_list.begin() + static_cast<std::ptrdiff_t>(count), m_list.end());
            BuildMap();
            return;
        }
        // Newest first.
        while (m_list.size() > count) {
            const Bucket& newest = m_list.back();
            // The newest pair heads its key's chain. A key that it leaves without pairs came into the table last, as
            // the table orders keys by their oldest pair.
            std::int32_t& head = m_keys.find(newest.pair.first)->second;
            head = newest.next;
            if (head == kNone)
                m_keys.remove(newest.pair.first);
            m_list.pop_back();
        }
    }
    /// Drops the pairs that `isDropped` picks, and enters the others again in the order in which the map reads them,
    /// key by key and each key's newest first: each key's values then read oldest first. The predicate sees every
    /// pair once, in that order, before anything moves; if it throws, the map is as it was. Nothing is hashed but the
    /// keys left without a pair.
    template <class Predicate>
    void EnterAgainWithout(Predicate isDropped) {
        std::vector<std::int32_t> kept;
        kept.reserve(m_list.size());
        std::vector<std::size_t> keptBefore(m_keys.size() + 1, 0); ///< By key: where its kept pairs end in `kept`.
        for (std::size_t key = 0; key < m_keys.size(); ++key) {
            for (std::int32_t position = m_keys.EntryAt(key).second; position != kNone;
                 position = m_list[position].next) {
                if (!isDropped(std::as_const(m_list[position].pair)))
                    kept.push_back(position);
            }
            keptBefore[key + 1] = kept.size();
        }
        std::vector<value_type> pairs;
        pairs.reserve(kept.size());
        ++m_version;
        ++m_reshapes;
        for (const std::int32_t position : kept)
            pairs.push_back(std::move(m_list[position].pair));
        // The list keeps its room, so that the pairs go back without allocating.
        m_list.clear();
        std::size_t keysLeftEmpty = 0;
        for (std::size_t key = 0; key < m_keys.size(); ++key) {
            std::int32_t& newest = m_keys.begin()[key].second;
            newest = kNone;
            for (std::size_t position = keptBefore[key]; position < keptBefore[key + 1]; ++position) {
                m_list.emplace_back(newest, std::move(pairs[position]));
                newest = static_cast<std::int32_t>(m_list.size() - 1);
            }
            keysLeftEmpty += newest == kNone;
        }
        // Taking a key out of the table moves every slot's position, but hashes only that key.
        constexpr std::size_t kFewKeys = 16;
        if (keysLeftEmpty > kFewKeys) {
            m_keys.remove_if([](const typename KeyTable::value_type& entry) { return entry.second == kNone; });
            return;
        }
        for (std::size_t key = m_keys.size(); keysLeftEmpty != 0 && key-- > 0;) {
            if (m_keys.EntryAt(key).second == kNone) {
                m_keys.remove(K(m_keys.EntryAt(key).first));
                --keysLeftEmpty;
            }
        }
    }
    void reserve(std::size_t count) {
        ++m_version;
        m_keys.reserve(count);
        m_list.reserve(count);
    }
    void rehash() { m_keys.rehash(); }
    std::uint64_t Version() const { return m_version; }
    std::uint64_t Reshapes() const { return m_reshapes; }

    value_type& ListValue(std::int32_t position) {
        ++m_version;
        ++m_reshapes;
        return m_list[position].pair;
    }
    const value_type& ListValue(std::int32_t position) const { return m_list[position].pair; }
    std::int32_t NextListIdx(std::int32_t position) const { return m_list[position].next; }
    const std::vector<Bucket>& GetList() const { return m_list; }
    const KeyTable& GetMap() const { return m_keys; }
    typename KeyTable::const_iterator MapEnd() const { return m_keys.end(); }

    bool operator==(const HqxHashedMultiMap& other) const {
        return std::equal(m_list.begin(), m_list.end(), other.m_list.begin(), other.m_list.end(),
                          [](const Bucket& a, const Bucket& b) { return a.pair == b.pair; });
    }

private:
    /// Makes the pair at that list position the head of its key's chain, and returns the position of the key.
    std::size_t Link(std::size_t position) {
        Bucket& bucket = m_list[position];
        const std::int32_t key = m_keys.add({bucket.pair.first, kNone}, false);
        bucket.next = std::exchange(m_keys.begin()[key].second, static_cast<std::int32_t>(position));
        return key;
    }

    void BuildMap() {
        m_keys.clear();
        for (std::size_t position = 0; position < m_list.size(); ++position)
            Link(position);
    }

    KeyTable m_keys;
    std::vector<Bucket> m_list;
    std::uint64_t m_version = 0;
    std::uint64_t m_reshapes = 0;
};
