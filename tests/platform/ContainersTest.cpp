#include <support/Host.h>

#include <random>

using testing::ElementsAre;
using testing::Pair;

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
                map.erase(model.back());
                model.pop_back();
            } else {
                set.reserve(key);
                map.rehash();
            }
            ASSERT_EQ(set.Set(), model);
            ASSERT_EQ(map.size(), model.size());
            for (std::int32_t position = 0; position < std::ssize(model); ++position)
                ASSERT_TRUE(set.lookup(model[position]) == position && map.lookup(model[position]) == position);
        }
    }
}

TEST(SequentialSet, IndexesFromSixteenElementsAndAppendsDuplicates) {
    HqxSequentialSet<std::uint32_t> set;
    for (std::uint32_t key = 1; key <= 16; ++key) {
        EXPECT_TRUE(set.HashTable().empty());
        set.insert(key);
    }
    EXPECT_GE(set.HashTable().size(), 2 * set.capacity());
    EXPECT_EQ(*set.erase(set.begin()), 2u);
    EXPECT_FALSE(set.HashTable().empty());

    set.push_back(2, true);
    set.push_back(2, true);
    EXPECT_TRUE(set.HashTable().empty());
    set.erase(set.front());
    EXPECT_EQ(set.size(), 16u);
    set.remove(set.back());
    EXPECT_EQ(set.size(), 14u);

    const auto moved = std::move(set);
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
    map.erase({1u, 'w'});
    EXPECT_THAT(map, ElementsAre(Pair(1, 'z'), Pair(1, 'x'), Pair(1, 'x'), Pair(2, 'y')));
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
    ASSERT_EQ(map.size(), judge.size());
    for (std::size_t position = 0; position < map.size(); ++position) {
        ASSERT_EQ(map.GetList()[position].pair, judge.GetList()[position].pair) << position;
        ASSERT_EQ(map.GetList()[position].next, judge.GetList()[position].next) << position;
    }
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
        const auto isDropped = [&](const Multimap::value_type& pair) {
            return pair.first == droppedKey || pair.second == droppedValue || (pair.first + pair.second) % 9 == 0;
        };
        std::vector<Multimap::value_type> seen;
        std::vector<Multimap::value_type> left;
        for (const Multimap::value_type& pair : map) {
            if (!isDropped(pair))
                left.push_back(pair);
        }
        Multimap judge;
        for (const Multimap::value_type& pair : left)
            judge.insert(pair);

        // A predicate that fails part way leaves the map as it was.
        const Multimap before = map;
        if (!map.empty()) {
            std::size_t calls = 0;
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
        map.insert({droppedKey, 99});
        judge.insert({droppedKey, 99});
        ExpectSame(map, judge);
    }
}
