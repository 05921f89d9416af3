/*
 * Checks the containers of Hqx against simpler models: long random runs, drawn from generators
 * with fixed seeds so that a failure repeats, change a container and a std::vector side by side
 * and compare them as they go. The shorter tests pin down what random runs would not single out,
 * such as when a hash index exists, which slot a key gets or where an element lies. The multimap
 * is judged by a second one filled from scratch, and ExpectSame compares the two down to their
 * links. Move-only and throwing elements bring lost, doubled or half-made ones in the vector to
 * light.
 */
#include <support/Host.h>

#include <Hqx/SmallVector.h>

#include <memory>
#include <numeric>
#include <random>
#include <stdexcept>

using testing::ElementsAre;
using testing::Pair;

// Ten of sixteen operations insert, four remove by key and one pops, so a run settles where 10(1 -
// f) = 4f + 1, with about 64 per cent of the keys present: near 13 of 20, 26 of 40 and 257 of 400.
// The smallest range thus wanders about the sixteen elements at which the next test sees the index
// appear.
TEST(SequentialSet, AgreesWithAPlainVectorOverRandomOperations) {
    std::mt19937 random(7);
    for (const std::uint32_t range : {20u, 40u, 400u}) {
        HqxSequentialSet<std::uint32_t> set;
        HqxHashedMap<std::uint32_t, std::uint32_t> map;
        std::vector<std::uint32_t> model;
        for (int step = 0; step < 3000; ++step) {
            const std::uint32_t key = random() % range;
            const bool present = std::ranges::count(model, key) != 0;
            const std::uint32_t operation = random() % 16;
            if (operation < 10) {
                // With true, push_back appends even a key that is present, as the next test shows,
                // so it is tried here only for a new key; otherwise the set would hold a duplicate
                // that the model lacks.
                const bool append = operation == 0 && !present;
                if (append)
                    set.push_back(key, true);
                else
                    ASSERT_EQ(set.insert(key).second, !present);
                map.add({key, key + 1}, append);
                if (!present)
                    model.push_back(key);
            } else if (operation < 14) {
                if (operation == 10)
                    set.remove(key);
                else
                    ASSERT_EQ(set.erase(key), present ? 1u : 0u);
                ASSERT_EQ(map.erase(key), present);
                std::erase(model, key);
            } else if (operation == 14 && !model.empty()) {
                set.pop_back();
                // The map is told the key that the set has just popped, so the model must give it
                // up last.
                map.erase(model.back());
                model.pop_back();
            } else {
                // Reached by operation 15, and by 14 when there is nothing to pop. Neither call
                // may change the contents or the order; the key doubles as the room asked for and
                // may well be less than the set already holds.
                set.reserve(key);
                map.rehash();
            }
            ASSERT_EQ(set.Set(), model);
            ASSERT_EQ(map.size(), model.size());
            // A removal closes the gap: every key behind the erased one must now be found one
            // position lower, whether the lookup scans or goes through the index.
            for (std::int32_t position = 0; position < std::ssize(model); ++position)
                ASSERT_TRUE(set.lookup(model[position]) == position && map.lookup(model[position]) == position);
        }
    }
}

TEST(SequentialSet, IndexesFromSixteenElementsAndAppendsDuplicates) {
    HqxSequentialSet<std::uint32_t> set;
    for (std::uint32_t key = 1; key <= 16; ++key) {
        // Checked before each insertion, so the table must still be empty with fifteen elements,
        // and only the sixteenth may fill it.
        EXPECT_TRUE(set.HashTable().empty());
        set.insert(key);
    }
    EXPECT_GE(set.HashTable().size(), 2 * set.capacity());
    // Taking out 1 leaves fifteen elements and returns the position of 2. The index stays all the
    // same: falling below sixteen again does not drop it.
    EXPECT_EQ(*set.erase(set.begin()), 2u);
    EXPECT_FALSE(set.HashTable().empty());

    // Keys 2 to 16 and two more 2s make 17 elements. With a key that occurs more than once the set
    // gives up its index.
    set.push_back(2, true);
    set.push_back(2, true);
    EXPECT_TRUE(set.HashTable().empty());
    // Of the three 2s, erase takes one, which leaves 16 elements, while remove takes both that are
    // left, which leaves 14.
    set.erase(set.front());
    EXPECT_EQ(set.size(), 16u);
    set.remove(set.back());
    EXPECT_EQ(set.size(), 14u);

    const auto moved = std::move(set);
    // The source is read after the move on purpose: it must still compare equal to the new set, so
    // a move may not empty the source alone.
    EXPECT_EQ(moved, set);
}

TEST(IntegerHash, GivesTheKnownHomeSlots) {
    const struct {
        std::uint32_t key, modulus, wide, narrow;
    } cases[] = {{0, 31, 0, 0}, {1, 31, 6, 6}, {3, 31, 18, 18}, {2, 37, 22, 22}, {0xFFFFFFFF, 31, 29, 25}};
    for (const auto& [key, modulus, wide, narrow] : cases) {
        EXPECT_EQ(HqxHash<std::uint32_t>()(key, modulus), wide) << key;
        EXPECT_EQ(DiagnosisUInt32Hash()(key, modulus), narrow) << key;
    }
}

TEST(HashedMultiMap, ListsValuesNewestFirstAndReordersKeysOnErase) {
    HqxHashedMultiMap<std::uint32_t, char> map;
    for (const auto& pair : {std::pair{1u, 'x'}, {1u, 'x'}, {2u, 'y'}, {1u, 'z'}})
        map.insert(pair);
    // Key 1 exists but has no such value, so nothing may change, not even the order of the keys.
    map.erase({1u, 'w'});
    EXPECT_THAT(map, ElementsAre(Pair(1, 'z'), Pair(1, 'x'), Pair(1, 'x'), Pair(2, 'y')));
    // One call takes out both pairs with 'x'. Key 1 keeps its 'z' but loses its place: it was
    // listed before key 2 and now comes after it.
    map.erase({1u, 'x'});
    EXPECT_THAT(map, ElementsAre(Pair(2, 'y'), Pair(1, 'z')));
    map.erase(2u);
    EXPECT_EQ(map.find(2u), map.end());
    EXPECT_EQ(*map.ValuesOf(1u), 'z');
}

namespace {

using Multimap = HqxHashedMultiMap<std::uint32_t, std::uint32_t>;

/// Everything a reader can tell of the map: its list, each pair's link, its keys in order with their newest pairs, and
/// that every key is found.
void ExpectSame(const Multimap& map, const Multimap& judge) {
    // The sizes come first because the loop indexes both lists. A failed ASSERT leaves only this
    // function, so the calling test runs on.
    ASSERT_EQ(map.size(), judge.size());
    for (std::size_t position = 0; position < map.size(); ++position) {
        ASSERT_EQ(map.GetList()[position].pair, judge.GetList()[position].pair) << position;
        ASSERT_EQ(map.GetList()[position].next, judge.GetList()[position].next) << position;
    }
    // Equal sequences show the same keys in the same order, but not that the index leads to them;
    // the lookups below check that.
    ASSERT_TRUE(std::ranges::equal(map.GetMap(), judge.GetMap()));
    for (const auto& [key, newest] : judge.GetMap())
        ASSERT_EQ(map.GetMap().lookup(key), judge.GetMap().lookup(key));
}

} // namespace

TEST(HashedMultiMap, EntersThePairsLeftAgainAsAFreshFillInReadingOrderWould) {
    std::mt19937 random(11);
    for (int round = 0; round < 400; ++round) {
        // Few keys leave the table one by one, many all at once; small maps have no index.
        const std::uint32_t keys = 1 + random() % (round % 2 == 0 ? 12 : 300);
        Multimap map;
        for (std::uint32_t pairs = random() % 600; pairs-- > 0;)
            map.insert({random() % keys, random() % 40});
        if (random() % 3 == 0)
            map.erase({random() % keys, random() % 40});
        const std::uint32_t droppedKey = random() % keys;
        const std::uint32_t droppedValue = random() % 40;
        // Drops pairs in three patterns: one key with all its values, one value across many keys,
        // and scattered pairs whose sum is a multiple of nine, such as key 4 with value 5.
        const auto isDropped = [&](const Multimap::value_type& pair) {
            return pair.first == droppedKey || pair.second == droppedValue || (pair.first + pair.second) % 9 == 0;
        };
        std::vector<Multimap::value_type> seen;
        std::vector<Multimap::value_type> left;
        for (const Multimap::value_type& pair : map) {
            if (!isDropped(pair))
                left.push_back(pair);
        }
        // Pairs are read newest first within a key, so filling from that reading turns them round:
        // what was read as z, x goes in as z, then x, and reads x, z afterwards. EnterAgainWithout
        // has to give this turned order too.
        Multimap judge;
        for (const Multimap::value_type& pair : left)
            judge.insert(pair);

        // A predicate that fails part way leaves the map as it was.
        const Multimap before = map;
        if (!map.empty()) {
            std::size_t calls = 0;
            // The remainder needs a map that is not empty. It lies below the size, so the
            // predicate is sure to reach the call that throws, perhaps the very first or the last.
            const std::size_t failAt = random() % map.size();
            EXPECT_THROW(map.EnterAgainWithout([&](const Multimap::value_type& pair) {
                if (calls++ == failAt)
                    throw std::bad_alloc();
                return isDropped(pair);
            }),
                         std::bad_alloc);
            ExpectSame(map, before);
        }

        map.EnterAgainWithout([&](const Multimap::value_type& pair) {
            seen.push_back(pair);
            return isDropped(pair);
        });
        EXPECT_TRUE(std::ranges::equal(seen, before)) << "the predicate sees the pairs in reading order";
        ExpectSame(map, judge);
        // The dropped key may be gone altogether, and 99 lies outside the values drawn above.
        // Inserting it in both maps shows whether the one worked on in place also grows like a
        // fresh one.
        map.insert({droppedKey, 99});
        judge.insert({droppedKey, 99});
        ExpectSame(map, judge);
    }
}

namespace {

using Owned = std::unique_ptr<int>;
using Small = HqxSmallVector<Owned>;

/// -1 for an element without a value.
std::vector<int> ValuesOf(const Small& small) {
    std::vector<int> values;
    for (const Owned& element : small)
        values.push_back(element ? *element : -1);
    return values;
}

Small Counting(int count) {
    Small small;
    for (int value = 0; value < count; ++value)
        small.push_back(std::make_unique<int>(value));
    return small;
}

/// Refuses to be made from a negative number.
struct Refusing {
    // The throw happens while the member is initialised, so no object ever comes into being and
    // the container has nothing to destroy.
    explicit Refusing(int value) : value(value < 0 ? throw std::invalid_argument("negative") : value) {}
    int value = 0;
};

} // namespace

/// Every element owns its value, so that one lost or destroyed twice shows to the sanitizer.
TEST(SmallVector, AgreesWithAStandardVectorOverRandomOperations) {
    std::mt19937 random(11);
    Small small, other;
    std::vector<int> model, otherModel;
    int next = 0;
    for (int step = 0; step < 6000; ++step) {
        // The bound itself can be drawn, so positions reach the end of the list and ranges may be
        // empty.
        const auto upTo = [&](std::size_t bound) { return static_cast<std::ptrdiff_t>(random() % (bound + 1)); };
        const std::ptrdiff_t at = upTo(model.size());
        const std::uint32_t operation = random() % 12;
        if (operation < 4) {
            EXPECT_EQ(**small.emplace(small.begin() + at, std::make_unique<int>(next)), next);
            model.insert(model.begin() + at, next++);
        } else if (operation == 4) {
            small.push_back(std::make_unique<int>(next));
            model.push_back(next++);
        } else if (operation == 5 && at < std::ssize(model)) {
            EXPECT_EQ(small.erase(small.begin() + at), small.begin() + at);
            model.erase(model.begin() + at);
        } else if (operation == 6) {
            const std::ptrdiff_t last = at + upTo(model.size() - static_cast<std::size_t>(at));
            // Both sides of the comparison call begin(), in no fixed order, which works only
            // because erasing keeps the elements where they are stored.
            EXPECT_EQ(small.erase(small.begin() + at, small.begin() + last), small.begin() + at);
            model.erase(model.begin() + at, model.begin() + last);
        } else if (operation == 7) {
            const std::size_t count = static_cast<std::size_t>(upTo(model.size() + 2));
            small.resize(count);
            // Elements gained by growing are null pointers, which ValuesOf shows as -1.
            model.resize(count, -1);
        } else if (operation == 8) {
            small.swap(other);
            model.swap(otherModel);
        } else if (operation == 9) {
            other = std::move(small);
            otherModel = std::exchange(model, {});
        } else if (operation == 10) {
            Small moved(std::move(small));
            EXPECT_TRUE(small.empty());
            small = std::move(moved);
        } else if (!model.empty() && random() % 2 == 0) {
            small.pop_back();
            model.pop_back();
        } else {
            small.reserve(static_cast<std::size_t>(upTo(8)));
        }
        ASSERT_EQ(ValuesOf(small), model) << step;
        ASSERT_EQ(ValuesOf(other), otherModel) << step;
        // A list of one or none may be on the heap or not, depending on whether it was ever
        // longer, so only from two elements on is the heap demanded.
        ASSERT_TRUE(small.size() <= small.capacity() && (small.size() < 2 || small.IsOnHeap())) << step;
    }
}

/// A moved list takes its block along, and an in-place one leaves its source empty; erasing keeps the room.
TEST(SmallVector, KeepsOneElementInPlaceAndSpillsBeyondIt) {
    static_assert(sizeof(Small) == 2 * sizeof(void*));
    const struct {
        int count;
        bool isOnHeap;
    } cases[] = {{0, false}, {1, false}, {2, true}, {9, true}};
    for (const auto& [count, isOnHeap] : cases) {
        Small small = Counting(count);
        EXPECT_EQ(small.IsOnHeap(), isOnHeap) << count;
        const Owned* block = small.data();
        Small moved(std::move(small));
        EXPECT_TRUE(small.empty() && !small.IsOnHeap()) << count;
        // A block on the heap changes hands and keeps its address; an element in place lies within
        // the list object, so it must move to another address.
        EXPECT_EQ(moved.data() == block, isOnHeap) << count;
        std::vector<int> values(static_cast<std::size_t>(count));
        std::iota(values.begin(), values.end(), 0);
        EXPECT_EQ(ValuesOf(moved), values) << count;

        const std::size_t capacity = moved.capacity();
        // For 9 this erases eight and leaves one, which would fit in place again; for 0 and 1 the
        // range is empty. The list must stay where it was, with its capacity, even after clear.
        moved.erase(moved.begin() + std::min(count, 1), moved.end());
        moved.clear();
        EXPECT_TRUE(moved.IsOnHeap() == isOnHeap && moved.capacity() == capacity) << count;
    }
}

/// An owner may keep a field in the room that a list leaves at its end, and no operation on the list touches it.
TEST(SmallVector, LeavesTheRoomAtItsEndToItsOwner) {
    struct Owner {
        Small first;
        // The attribute lets flag lie in the tail padding of second, and the size asserted below
        // proves that it does. Copying or exchanging a list as sizeof(Small) raw bytes would
        // overwrite flag.
        [[no_unique_address]] Small second;
        char flag = 0x5a;
    };
    static_assert(sizeof(Owner) == 2 * sizeof(Small));
    Owner owner;
    owner.second = Counting(3);
    owner.second.emplace(owner.second.begin(), std::make_unique<int>(7));
    owner.second.swap(owner.first);
    owner.second = Counting(1);
    // Before this, first holds 7, 0, 1, 2 on the heap and second holds 0 in place, so the exchange
    // crosses the two ways of storing.
    std::swap(owner.first, owner.second);
    owner.second.resize(5);
    owner.second.erase(owner.second.begin());
    owner.second.clear();
    owner.second.reserve(3);
    EXPECT_EQ(owner.flag, 0x5a);
    EXPECT_EQ(ValuesOf(owner.first), (std::vector<int>{0}));
}

/// A new element made from one of the list itself is made before anything moves, whether the list has room or grows.
TEST(SmallVector, MakesAnElementFromOneOfItsOwn) {
    for (const std::size_t count : {1, 2, 3}) {
        HqxSmallVector<int, 2> small;
        for (std::size_t value = 0; value < count; ++value)
            small.push_back(static_cast<int>(value) + 1);
        // For a count of 3 the list goes from 1, 2, 3 to 3, 1, 2, 3 and then to 3, 3, 1, 2, 3.
        // Were the elements shifted before the argument is read, it would name a moved or
        // overwritten one.
        small.emplace(small.begin(), small.back());
        small.emplace(small.begin() + 1, small.front());
        std::vector<int> expected;
        for (std::size_t value = 0; value < count; ++value)
            expected.push_back(static_cast<int>(value) + 1);
        // std::vector also allows an argument that refers to one of its own elements, so it can
        // serve as the model.
        expected.insert(expected.begin(), expected.back());
        expected.insert(expected.begin() + 1, expected.front());
        EXPECT_EQ(std::vector<int>(small.begin(), small.end()), expected) << count;
    }
}

/// An element that cannot be made leaves the list as it was, whether the list had room for it or had to grow.
TEST(SmallVector, KeepsItsElementsWhenANewOneCannotBeMade) {
    for (const int count : {0, 1, 2, 3}) {
        HqxSmallVector<Refusing> small;
        for (int value = 0; value < count; ++value)
            small.emplace_back(value);
        const std::size_t capacity = small.capacity();
        for (const std::ptrdiff_t at : {std::ptrdiff_t{0}, std::ssize(small)}) {
            EXPECT_THROW(small.emplace(small.begin() + at, -1), std::invalid_argument);
            ASSERT_EQ(small.size(), static_cast<std::size_t>(count));
            // The capacity must not change either: a larger block taken for the new element has to
            // be given back when making it fails.
            EXPECT_EQ(small.capacity(), capacity) << count;
            for (int value = 0; value < count; ++value)
                EXPECT_EQ(small[static_cast<std::size_t>(value)].value, value) << count;
        }
    }
}
