/*
 * Checks the life of objects made in segments: their references, records, order, memory and
 * observers. Thing notes at birth which segment and class it is told, counts its death in a
 * counter lent by the test, and may own another Thing; the classes derived from it vary size,
 * alignment and base layout to reach different ways of allocating. Tests on memory run the same
 * work once to warm up, read the bytes in use from mallinfo2, run it again and compare. Others
 * fill objects with a mark and read it back to notice rooms given out twice.
 */
#include <support/Host.h>

#include <Hqx/String.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <iterator>
#include <malloc.h>
#include <random>
#include <ranges>
#include <set>
#include <utility>

using testing::ElementsAre;

namespace {

struct Side {
    virtual ~Side() = default;
};

struct Thing : YlmIDed {
    YLM_DECLARE_CLASS(Thing, YlmIDed)

    explicit Thing(int* deaths = nullptr) : deaths(deaths) {}
    // Counts a death only if a reference made from within the destructor still finds the object,
    // so a test that counts deaths also checks that. The counter belongs to the test and must
    // outlive the object.
    ~Thing() override {
        if (deaths && YlmRef<Thing>(this).HasTarget())
            ++*deaths;
    }

    int* deaths = nullptr;
    // Read in a member initialiser, before the constructor's body runs, so the answer must be
    // known from the moment the memory is handed out.
    YlmSegment* segmentAtBirth = Ylm::SegmentOf(this);
    YlmMetaType* metaAtBirth = Ylm::MetaTypeOf(this);
    YlmOwned<Thing> child;
};
REGISTER_TEST_CLASS(Thing);

// Side comes first among the bases, so a Side pointer and a Thing pointer to the same Special hold
// different addresses.
struct Special : Side, Thing {
    YLM_DECLARE_CLASS(Special, Thing)

    explicit Special(Thing* = nullptr) {}
};
REGISTER_TEST_CLASS(Special);

/// Too large to share a chunk of the segment's memory with others.
struct Big : Thing {
    YLM_DECLARE_CLASS(Big, Thing)

    std::array<char, 4096> bytes{};
};
REGISTER_TEST_CLASS(Big);

/// Over-aligned, as a host's class with vector lanes may be.
struct Lanes : Thing {
    YLM_DECLARE_CLASS(Lanes, Thing)

    alignas(32) std::array<double, 4> lanes{};
};
REGISTER_TEST_CLASS(Lanes);

struct Line : Thing {
    YLM_DECLARE_CLASS(Line, Thing)

    alignas(64) char line[64]{};
};
REGISTER_TEST_CLASS(Line);

struct BigLines : Thing {
    YLM_DECLARE_CLASS(BigLines, Thing)

    alignas(64) std::array<char, 4096> bytes{};
};
REGISTER_TEST_CLASS(BigLines);

/// As large as an object that still shares a chunk with others may be, so that few of them fill many chunks.
struct Wide : Thing {
    YLM_DECLARE_CLASS(Wide, Thing)
    explicit Wide(char mark = 0) { bytes.fill(mark); }
    std::array<char, 1900> bytes{};
};
REGISTER_TEST_CLASS(Wide);

using Objects = DocumentTest;

TEST_F(Objects, AReferenceOutlivesItsTarget) {
    const YlmRef<Thing> first = Make<Thing>(), second = Make<Special>();
    // The hash is taken before the deletion to show that it does not depend on the target; if it
    // changed, a hashed container could no longer find its entry.
    const std::uint32_t hash = first.HashVal(1000);
    delete first.GetTarget();
    const YlmRef<Thing> later = Make<Thing>();

    EXPECT_TRUE(first.IsTargetDeleted() && first.IsNotNull() && !first.HasTarget());
    EXPECT_EQ(first.HashVal(1000), hash);
    // The order is that of creation, with the null reference first, and a deleted target keeps its
    // place in it.
    EXPECT_TRUE(YlmRefBase() < first && first < second && second < later);
    // The new object may get the memory of the deleted one, yet the old reference must not become
    // equal to a reference to it.
    EXPECT_NE(first, later);
    EXPECT_EQ(YlmRef<YlmIDed>(first), first);
    // A downcast gives null for a target that is gone, even to its own class, and in the next line
    // for a live one of the wrong class.
    EXPECT_TRUE(YlmRef<Thing>::DownCastFrom(first).IsNull());
    EXPECT_TRUE(YlmRef<Special>::DownCastFrom(later).IsNull());
    // Side is no base of Thing, so the cast has to go by the class of the object itself, a
    // Special.
    EXPECT_EQ(YlmRef<Side>::DownCastFrom(second).GetTarget(), Ylm::Cast<Special>(second));
}

TEST_F(Objects, AReferenceNamesNoSegmentOnceItsTargetIsGoneWhateverSegmentsComeAfter) {
    YlmSegment* other = database.CreateSegment(L"Other");
    const YlmRef<Thing> deleted = Make<Thing>(), closed = Ylm::New<Thing>(other), kept = Make<Thing>();
    // This value must vanish with its object: those made below start without auxiliary data, even
    // if they take over what this one leaves.
    deleted->GetOrCreateAuxData().SetValue("key", std::int32_t{1}, 0);
    Ylm::Delete(deleted);
    database.CloseSegment(other);
    // Those made now may take what the closed one leaves.
    for (int i = 0; i < 3; ++i) {
        YlmSegment* later = database.CreateSegment(L"Later");
        const YlmRef<Thing> made = Ylm::New<Thing>(later);
        EXPECT_EQ(Ylm::SegmentOf(made), later);
        EXPECT_EQ(made->GetAuxData(), nullptr);
        made->GetOrCreateAuxData().SetValue("key", std::int32_t{2}, 0);
        std::int32_t value = 0;
        EXPECT_TRUE(made->GetAuxData()->GetValue("key", value) && value == 2);
    }
    EXPECT_TRUE(deleted.IsTargetDeleted() && closed.IsTargetDeleted());
    EXPECT_EQ(Ylm::SegmentOf(deleted), nullptr);
    EXPECT_EQ(Ylm::SegmentOf(closed), nullptr);
    EXPECT_EQ(Ylm::SegmentOf(kept), segment);
}

TEST_F(Objects, KnowTheirSegmentAndClassWhileTheyAreConstructed) {
    YlmSegment other(L"Other");
    // The memory of the Special is allocated first, then the argument makes a Thing in the other
    // segment, and only then does the Special's constructor run. A segment remembered in one
    // shared place would by then be the wrong one.
    const Special* outer = new (YlmMeta<Special>::Get(), segment) Special(Ylm::New<Thing>(&other));
    EXPECT_EQ(outer->segmentAtBirth, segment);
    EXPECT_EQ(outer->metaAtBirth, YlmMeta<Special>::Get());
    EXPECT_EQ(Ylm::InterfaceSet(outer), database.Interfaces());
    // An object on the stack belongs to no segment and must be told so, not be given the segment
    // of the last allocation.
    EXPECT_EQ(Thing().segmentAtBirth, nullptr);
}

TEST_F(Objects, ClosingASegmentDestroysEachOnceWhoeverOwnsWhom) {
    int deaths = 0;
    const YlmRef<Thing> a = Make<Thing>(&deaths), b = Make<Thing>(&deaths), c = Make<Thing>(&deaths);
    // Three kinds of ownership meet here: b owns a, which was made before it, an unnamed Thing
    // owns one made earlier still or later, and c owns itself. Following owners alone would miss c
    // or destroy it twice.
    b->child.reset(a.GetTarget());
    Make<Thing>(&deaths)->child.reset(Make<Thing>(&deaths).GetTarget());
    c->child.reset(c.GetTarget());
    Thing* last = a.GetTarget();
    // The chain hangs on a. If each owner destroyed its child from its own destructor, the calls
    // would nest 100000 deep.
    for (int i = 0; i < 100000; ++i, last = last->child.get())
        last->child = Ylm::MakeOwned<Thing>(segment, &deaths);
    segment->Clear();
    // Three named things, the unnamed pair and the chain: 3 + 2 + 100000.
    EXPECT_EQ(deaths, 100005);
    EXPECT_EQ(segment->LiveObjectCount(), 0u);
}

TEST_F(Objects, EachHasARecordOfItsOwnAfterOthersWereDestroyedInAnyOrder) {
    constexpr int kCount = 5000;
    std::vector<YlmRef<Thing>> things;
    for (int i = 0; i < kCount; ++i)
        things.push_back(Make<Thing>());
    // Every third is destroyed singly and the rest by Clear, so records come back in a mixed
    // order. One listed as free twice would go to two objects below and make the set smaller than
    // 5000.
    for (std::size_t i = 0; i < things.size(); i += 3)
        Ylm::Delete(things[i]);
    things.clear();
    segment->Clear();

    std::set<const YlmIRef*> records;
    for (int i = 0; i < kCount; ++i)
        records.insert(Make<Thing>()->GetIRef());
    EXPECT_EQ(records.size(), std::size_t{kCount});
}

// Two segments take turns, so that each one's list runs through records of many blocks, and the records that one gives
// back go to the other; first and last go too.
TEST_F(Objects, KeepTheirOrderOfCreationWhereverTheirRecordsLie) {
    YlmSegment other(L"Other");
    std::vector<YlmRef<Thing>> here, there;
    const auto expectListed = [](const YlmSegment& place, const std::vector<YlmRef<Thing>>& made) {
        std::vector<YlmRef<Thing>> live;
        // References without a target are filtered out, so what remains of the list of all made is
        // the expected order.
        std::ranges::copy_if(made, std::back_inserter(live), &YlmRefBase::HasTarget);
        EXPECT_EQ(place.Objects<Thing>(), live);
        EXPECT_EQ(place.LiveObjectCount(), live.size());
        EXPECT_EQ(place.First<Thing>(), live.empty() ? nullptr : live.front().GetTarget());
    };
    for (int round = 0; round < 3; ++round) {
        for (int i = 0; i < 40000; ++i)
            (i % 3 == 0 ? there : here).push_back(Ylm::New<Thing>(i % 3 == 0 ? &other : segment));
        // The start moves on by one each round, so the loop picks other objects each time, and new
        // ones are then made between gaps of different age.
        for (std::size_t i = round; i < here.size(); i += 4)
            Ylm::Delete(here[i]);
        // In the first round the loop has already deleted this one, and later rounds name it
        // again, so Delete must also accept a reference whose target is gone.
        Ylm::Delete(here.front());
        Ylm::Delete(here.back());
        Ylm::Delete(there.back());
        expectListed(*segment, here);
        expectListed(other, there);
    }
    other.Clear();
    expectListed(other, {});
    expectListed(*segment, here);
}

TEST_F(Objects, GiveTheirMemoryBackWhenDestroyedInAnyOrderAndThroughAnyBase) {
    const auto makeAndDestroy = [&] {
        std::vector<Thing*> things;
        // Multiples of 700 give five Big objects; the other even numbers give Things and the odd
        // ones Specials, so sizes alternate in memory.
        for (int i = 0; i < 3000; ++i)
            things.push_back(i % 700 == 0 ? Make<Big>().GetTarget()
                             : i % 2      ? Make<Special>().GetTarget()
                                          : Make<Thing>().GetTarget());
        for (std::size_t i = 0; i < things.size(); i += 3)
            Ylm::Delete(std::exchange(things[i], nullptr));
        for (Thing* thing : things | std::views::reverse) {
            if (!thing)
                continue;
            EXPECT_EQ(thing->segmentAtBirth, segment);
            // Deleting through Side passes an address that is not the one of the Thing within, so
            // the memory has to be found from the whole object.
            if (auto* special = dynamic_cast<Special*>(thing))
                delete static_cast<Side*>(special);
            else
                delete thing;
        }
        EXPECT_EQ(segment->LiveObjectCount(), 0u);
    };
    // The first round leaves the pools of records grown.
    makeAndDestroy();
    // The field counts the bytes that malloc has given out and not got back, so an equal number
    // after the second round means that it left nothing behind.
    const std::size_t heap = mallinfo2().uordblks;
    makeAndDestroy();
    EXPECT_EQ(mallinfo2().uordblks, heap);
}

TEST_F(Objects, OfALargeModelKeepTheirBytesAndGiveTheirMemoryBack) {
    // Enough for the segment's chunks to come from large pages, and then for a run of them to empty and fill again.
    constexpr int kCount = 60000;
    const auto makeAndDestroy = [&] {
        std::vector<Wide*> wides;
        for (int i = 0; i < kCount; ++i)
            wides.push_back(Make<Wide>(static_cast<char>(i)).GetTarget());
        // Objects 40000 to 49999 go in one run, which empties whole chunks; the 12000 made next
        // are more than were deleted, so they fill that room and go beyond it.
        for (int i = kCount * 2 / 3; i < kCount * 5 / 6; ++i)
            Ylm::Delete(std::exchange(wides[i], nullptr));
        for (int i = 0; i < kCount / 5; ++i)
            wides.push_back(Make<Wide>(static_cast<char>(i + 7)).GetTarget());
        int spoilt = 0;
        for (std::size_t i = 0; i < wides.size(); ++i) {
            // The second batch is marked from 7 on: the object at index 60003 was the fourth made
            // and carries 10. A mark that differs means that another object wrote there.
            const char mark = static_cast<char>(i < kCount ? i : i - kCount + 7);
            spoilt += wides[i] && (wides[i]->bytes.front() != mark || wides[i]->bytes.back() != mark);
        }
        EXPECT_EQ(spoilt, 0);
        for (std::size_t i = 0; i < wides.size(); i += 2)
            delete std::exchange(wides[i], nullptr);
        for (Wide* wide : wides | std::views::reverse)
            delete wide;
        EXPECT_EQ(segment->LiveObjectCount(), 0u);
    };
    makeAndDestroy();
    const auto heap = static_cast<std::int64_t>(mallinfo2().uordblks);
    makeAndDestroy();
    // Memory on a large page's boundary takes a few bytes more or less from the heap as the heap lies; a chunk that
    // stayed would take 64 KB.
    EXPECT_LT(std::abs(static_cast<std::int64_t>(mallinfo2().uordblks) - heap), 4096);
}

TEST_F(Objects, LieAtTheAlignmentOfTheirClassInChunksAndOnTheHeap) {
    const auto misaligned = [](const Thing* thing, std::size_t alignment) {
        return reinterpret_cast<std::uintptr_t>(thing) % alignment != 0;
    };
    // Plain objects between the aligned ones leave every offset in a chunk; the transient segment and no segment at
    // all take the heap.
    for (YlmSegment* place : {segment, Ylm::TransientSegment(), static_cast<YlmSegment*>(nullptr)}) {
        std::vector<Thing*> things;
        int misplaced = 0;
        for (int i = 0; i < 3000; ++i) {
            things.push_back(Ylm::New<Thing>(place));
            things.push_back(Ylm::New<Lanes>(place));
            misplaced += misaligned(things.back(), 32);
            // Made through the meta type instead of New<Line>, so that both ways of making an
            // object are held to the alignment.
            things.push_back(static_cast<Thing*>(YlmMeta<Line>::Get()->New(place)));
            misplaced += misaligned(things.back(), 64);
            if (i % 100 == 0) {
                things.push_back(Ylm::New<BigLines>(place));
                misplaced += misaligned(things.back(), 64);
            }
        }
        EXPECT_EQ(misplaced, 0) << (place ? place->GetName() : L"no segment");
        for (Thing* thing : things)
            delete thing;
    }
}

TEST_F(Objects, HoldNoMoreMemoryThanALongRunOfEditsLeavesLive) {
    // Each edit makes objects that soon go and one that stays, so every chunk of the segment keeps a few objects.
    std::vector<YlmRef<Thing>> kept;
    const auto edit = [&](int count) {
        for (int i = 0; i < count; ++i) {
            std::vector<Thing*> passing;
            for (int j = 0; j < 40; ++j)
                passing.push_back(Make<Thing>().GetTarget());
            kept.push_back(Make<Thing>());
            for (Thing* thing : passing)
                Ylm::Delete(thing);
        }
    };
    // The warm-up lets chunks and pools grow, so that only steady growth is measured afterwards.
    edit(2000);
    const std::size_t heap = mallinfo2().uordblks;
    edit(20000);
    const std::size_t perKept = (mallinfo2().uordblks - heap) / 20000;
    // Each edit makes 41 objects and keeps one. If the rooms of the 40 others were not used again,
    // about 41 times the size of a Thing would be held for it.
    EXPECT_LT(perKept, 3 * sizeof(Thing) + 64) << "bytes held for each object kept";
    for (const YlmRef<Thing>& thing : kept)
        Ylm::Delete(thing.GetTarget());
}

#ifndef VEXADIL_SANITIZE
TEST_F(Objects, GiveTheRoomOfOneDeletedAmongOthersToTheNextOfItsSize) {
    // Intermediate results, made and deleted among the objects that stay, as units are while equations are read.
    std::vector<YlmRef<Thing>> kept;
    // Room for all 42000 references is taken before the first reading, so growth of the vector
    // does not count as memory of the objects.
    kept.reserve(50000);
    const auto build = [&](int count) {
        for (int i = 0; i < count; ++i) {
            kept.push_back(Make<Thing>());
            // Made between two objects that stay, so its chunk never empties and only reuse of the
            // single room can save the memory. Two classes take turns, so that rooms must go to
            // objects they fit.
            Thing* passing = i % 2 ? static_cast<Thing*>(Make<Special>().GetTarget()) : Make<Lanes>().GetTarget();
            kept.push_back(Make<Thing>());
            Ylm::Delete(passing);
        }
    };
    build(1000);
    const std::size_t heap = mallinfo2().uordblks;
    // Each pass keeps two objects, hence the division by 40000 below.
    build(20000);
    // Each kept object takes its own room and its record; the others' rooms would add about half as much again.
    const std::size_t perKept = (mallinfo2().uordblks - heap) / 40000;
    EXPECT_LT(perKept, sizeof(Thing) + sizeof(YlmIRef) + 24) << "bytes held for each object kept";
    for (const YlmRef<Thing>& thing : kept)
        Ylm::Delete(thing.GetTarget());
}
#endif

/// Deaths at random leave rooms in many chunks, and runs of deaths empty whole chunks, whose rooms must go with them.
/// An object given a room that another object still holds, or one in memory that went back, would lose its bytes.
TEST_F(Objects, KeepTheirBytesWhileTheRoomsOfOthersAreUsedAgain) {
    struct Entry {
        YlmRef<Wide> object;
        char mark = 0;
    };
    const auto isIntact = [](const Entry& entry) {
        return std::ranges::all_of(entry.object->bytes, [&](char byte) { return byte == entry.mark; });
    };
    std::mt19937 random(5);
    std::vector<Entry> live; // In the order in which they were made.
    const auto kill = [&](std::size_t first, std::size_t count) {
        // All bytes are checked just before each deletion, since damage done by a neighbour could
        // no longer be seen afterwards.
        for (std::size_t at = first; at < first + count; ++at) {
            ASSERT_TRUE(isIntact(live[at])) << at;
            Ylm::Delete(live[at].object.GetTarget());
        }
        // Erasing in the middle keeps the order of creation, which lets a later run of neighbours
        // in the list be neighbours in memory as well.
        live.erase(live.begin() + static_cast<std::ptrdiff_t>(first),
                   live.begin() + static_cast<std::ptrdiff_t>(first + count));
    };
    for (int step = 0; step < 30000; ++step) {
        const std::uint32_t draw = random() % 100;
        // Beyond 100 live objects a step makes 0.55 on average and deletes 0.44 singly and 0.80 in
        // runs, so the number keeps sinking back towards 100 and rooms are used again over and
        // over.
        if (live.size() < 100 || draw < 55) {
            // Marks run from 1 to 255 and leave out 0, so memory that was merely zeroed cannot
            // pass for intact.
            const auto mark = static_cast<char>(random() % 255 + 1);
            live.push_back({Make<Wide>(mark), mark});
        } else if (draw < 99) {
            kill(random() % live.size(), 1);
        } else {
            // A run made together shares chunks, which then empty.
            constexpr std::size_t kRun = 80;
            const std::size_t count = std::min(kRun, live.size());
            kill(random() % (live.size() - count + 1), count);
        }
    }
    kill(0, live.size());
}

#ifdef VEXADIL_SANITIZE
TEST_F(Objects, AreSeenUsedAfterTheyWereDestroyed) {
    Thing* thing = Make<Thing>().GetTarget();
    // The pointer is taken while the object lives, and volatile keeps the compiler from dropping
    // the read whose result is not used.
    int* volatile* field = &thing->deaths;
    delete thing;
    EXPECT_DEATH(static_cast<void>(*field == nullptr), "use-after");
}
#endif

TEST_F(Objects, ObserversHearTheirEventsAndPhasesThroughAnyBase) {
    const YlmRef<Special> subject = Make<Special>();
    EventLog all(static_cast<Side*>(subject.GetTarget()));
    // Listens for events 0 and 1 and only to the phase after, so of the four notices below just
    // "1>" reaches it.
    EventLog some(subject, YlmEventBit(0) | YlmEventBit(1), YlmTiming::kAfterOnly);
    // Copied before any event is sent: the copy must be registered as an observer too, not merely
    // share what was heard so far.
    const EventLog copy = some;
    for (const std::uint32_t number : {1, 2}) {
        const YlmEvent event(subject, number);
        // The scope sends the phase before when it opens and the phase after when it closes, at
        // the end of each pass.
        const YlmNotifyOf scope(event);
    }
    EXPECT_THAT(all.heard, ElementsAre("1<", "1>", "2<", "2>"));
    EXPECT_THAT(some.heard, ElementsAre("1>"));
    EXPECT_EQ(copy.heard, some.heard);

    // Noted while the subject lives, to ask afterwards whether its deletion has ended the
    // observation.
    const YlmSubject address = subject;
    delete subject.GetTarget();
    EXPECT_FALSE(all.HasSubject(address));
}

TEST_F(Objects, AnObserverMayDestroyAnotherDuringDelivery) {
    EventLog first(nullptr);
    auto second = std::make_unique<EventLog>(nullptr);
    EventLog third(nullptr);
    // While the first phase is being delivered, this removes an observer that has not had its turn
    // and the one being called. The walk through the observers must survive both and still reach
    // the third.
    first.onEvent = [&](const YlmEvent&) {
        second.reset();
        YlmNotifier::EraseObserverOf(nullptr, &first);
    };
    YlmNotifier::NotifyOf(YlmEvent(nullptr, 7), kYlmBefore);
    YlmNotifier::NotifyOf(YlmEvent(nullptr, 7), kYlmAfter);
    EXPECT_THAT(first.heard, ElementsAre("7<"));
    EXPECT_THAT(third.heard, ElementsAre("7<", "7>"));
}

TEST(Results, TellErrorsFromInformationAndRecordTheLastError) {
    const HqxResult error = HqxErrorN(HqxError(0xE01300D0, "Here", 12), {L"d0"});
    const HqxResult information = HqxResultCode(0x201300D3);
    EXPECT_TRUE(error.IsError() && !error.IsOk() && !error.IsWarning());
    // Information is neither an error nor plain success. Making it must not replace the last error
    // either, which the next lines still find with its line and argument.
    EXPECT_TRUE(!information.IsError() && !information.IsOk() && information.IsWarning());
    EXPECT_EQ(HqxResult::GetCurrentResult().Line(), 12);
    EXPECT_THAT(HqxResult::GetCurrentResult().Arguments(), ElementsAre(L"d0"));
}

TEST(Strings, ConvertAsUtf8AndReplaceWhatIsNot) {
    // The four characters take one, two, three and four bytes, so each length of UTF-8 is
    // converted in both directions.
    EXPECT_EQ(Hqx::MakeNarrowString(L"a\u00E9\u20AC\U0001F600"), "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80");
    EXPECT_EQ(Hqx::MakeWideString("a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"), L"a\u00E9\u20AC\U0001F600");
    // An overlong form, an encoded surrogate and a sequence cut off by the end each become a
    // single U+FFFD, not one for each byte.
    EXPECT_EQ(Hqx::MakeWideString("\xC0\xAF|\xED\xA0\x80|\xE2\x82"), L"\uFFFD|\uFFFD|\uFFFD");
}

} // namespace
