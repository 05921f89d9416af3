/*
 * Sends a small graph of linked objects through a segment's byte stream and checks what comes
 * back, what is migrated and what is refused. The test classes save, load, fix and clone their
 * base before their own members, so a stream holds the base's fields first. The fixture builds a
 * link and a box that refers to the link, to itself and to an owned part. Tests save that graph,
 * at times with a writer that replaces one class level, then compare the loaded objects or the
 * failure text.
 */
#include <support/Host.h>

#include <Ylm/Migration.h>

using testing::ElementsAre;
using testing::HasSubstr;

namespace {

// Has a pointer of each kind: next merely refers and may lead in a circle or into another segment,
// while child owns its target.
struct Link : YlmIDed {
    YLM_DECLARE_CLASS(Link, YlmIDed)

    void Save(YlmStream& stream) const {
        SaveBaseOnly(this, stream);
        stream.Write(next);
        stream.Write(child);
    }
    void Load(YlmStream& stream) {
        LoadBaseOnly(this, stream);
        stream.Read(next);
        stream.Read(child);
    }
    void FixPtrs(YlmMetaContext& context) {
        FixPtrsBaseOnly(this, context);
        YlmFixPtr(next, context);
        YlmFixPtr(child, context);
    }
    HqxResult Clone(Link* target, YlmCloneCommander* commander) const {
        CloneBaseOnly(this, target, commander);
        // A target that the commander already maps stays shared; otherwise it is cloned too, which
        // is how cloning the head of a chain copies all of it. The child has one owner, so the
        // clone gets its own.
        commander->CloneRef(next, target->next);
        target->child = commander->ClonePtr(child);
        return {};
    }

    YlmRef<Link> next;
    YlmOwned<Link> child;
};
REGISTER_TEST_CLASS(Link);

/// Revision 1 stored the length as a whole number.
struct Measured : Link {
    YLM_DECLARE_CLASS(Measured, Link)

    void Save(YlmStream& stream) const {
        SaveBaseOnly(this, stream);
        stream.Write(length);
    }
    void Load(YlmStream& stream) {
        LoadBaseOnly(this, stream);
        stream.Read(length);
    }
    // Revision 1 wrote 16 bits, so a stored 21 becomes 21.0. For any other stored revision this
    // level reads nothing and length becomes 0.
    void LoadMigrate(YlmStream& stream) {
        LoadBaseOnly(this, stream);
        length = stream.StoredRevision() == 1 ? stream.Read<std::int16_t>() : 0;
    }
    // The 3 is the number that Doubler passes to TakeQueue, so its Migrate receives this object.
    HqxResult PostRestoreMigrate(YlmMetaContext& context) {
        Ylm::QueueForMigration(this, context.GetMT(), 3);
        return PostRestoreBaseOnly(this, context);
    }

    double length = 0.0;
};
YLM_REGISTER_CLASS(Measured, GuidFromName("Measured"), 2, kYlmConcreteClass);

struct Box : Measured {
    YLM_DECLARE_CLASS(Box, Measured)

    template <class Self, class Step>
    static void Containers(Self& box, Step step) {
        // The fold runs from left to right, so the order in std::tie is the order in the stream.
        // Save, Load and FixPtrs share it and cannot disagree. Clone needs pairs of containers and
        // lists them itself, so a new container must be added there too.
        std::apply([&](auto&... each) { (step(each), ...); },
                   std::tie(box.links, box.parts, box.named, box.set, box.texts));
    }
    void Save(YlmStream& stream) const {
        SaveBaseOnly(this, stream);
        Containers(*this, [&](const auto& container) { YlmStreamOut(stream, container); });
    }
    void Load(YlmStream& stream) {
        LoadBaseOnly(this, stream);
        Containers(*this, [&](auto& container) { YlmStreamIn(stream, container); });
    }
    void FixPtrs(YlmMetaContext& context) {
        FixPtrsBaseOnly(this, context);
        Containers(*this, [&](auto& container) { YlmFixPtrs(container, context); });
    }
    HqxResult Clone(Box* target, YlmCloneCommander* commander) const {
        CloneBaseOnly(this, target, commander);
        YlmCloneElements(links, target->links, commander);
        YlmCloneElements(parts, target->parts, commander);
        YlmCloneElements(named, target->named, commander);
        YlmCloneElements(set, target->set, commander);
        YlmCloneElements(texts, target->texts, commander);
        return {};
    }

    std::vector<YlmRef<Link>> links;
    std::list<YlmOwned<Link>> parts;
    std::map<HqxGUID, YlmRef<Link>> named;
    HqxSequentialSet<YlmRef<Link>> set;
    std::vector<std::wstring> texts;
};
REGISTER_TEST_CLASS(Box);

// A stream that names Crate as the class is loaded as a Box.
YLM_DECLARE_ALIAS(Crate, Box);
YLM_REGISTER_CLASS(Crate, GuidFromName("Crate"), 0, kYlmAliasClass);

struct Stranger : YlmIDed {
    YLM_DECLARE_CLASS(Stranger, YlmIDed)
};
REGISTER_TEST_CLASS(Stranger);

struct Fleeting : Link {
    YLM_DECLARE_CLASS(Fleeting, Link)
};
YLM_REGISTER_CLASS(Fleeting, HqxGUID(), 0, kYlmTransientClass);

/// Refuses to be restored. A class derived from it without a post-restore of its own answers success all the same.
struct Refusing : YlmIDed {
    YLM_DECLARE_CLASS(Refusing, YlmIDed)

    HqxResult PostRestore(YlmMetaContext&) { return HqxError(kYlmMisuse, "Refusing", 1); }
};
REGISTER_TEST_CLASS(Refusing);

struct Heedless : Refusing {
    YLM_DECLARE_CLASS(Heedless, Refusing)
};
REGISTER_TEST_CLASS(Heedless);

// Doubles each queued length, so the value itself proves that migration ran: 21 from an old stream
// ends as 42.
struct Doubler : YlmSegmentMigrator {
    Doubler() : YlmSegmentMigrator(L"Doubler") { TakeQueue<Measured>(3); }
    void Migrate(YlmSegmentMigrationContextYlmRef* context) override {
        for (const YlmRef<YlmIDed>& object : context->Queue())
            Ylm::Cast<Measured>(object)->length *= 2;
    }
};

class Persistence : public DocumentTest {
protected:
    Persistence() {
        box->length = 2.5;
        box->next = link;
        // Assigning three elements keeps the capacity of 8, which the stream records after the
        // count.
        box->links.reserve(8);
        box->links = {link, nullptr, box};
        box->parts.emplace_back(Make<Link>().GetTarget());
        box->named[kKey] = link;
        // Here box precedes link although it was made later, so a set that sorted its elements
        // would be noticed.
        box->set = {box, link};
        box->texts = {L"a\U0001F600"};
        box->GetOrCreateAuxData().SetValue("key", std::int16_t{-3}, 99);
    }

    // Serves loaded boxes and clones: the caller names the expected link, while references to the
    // original box must now lead to copy itself. Callers check length, since migration changes it.
    void ExpectFilled(Box& copy, const YlmRef<Link>& itsLink) {
        const YlmRef<Link> self = &copy;
        EXPECT_EQ(copy.next, itsLink);
        EXPECT_THAT(copy.links, ElementsAre(itsLink, YlmRef<Link>(), self));
        EXPECT_TRUE(copy.parts.size() == 1 && copy.parts.front());
        EXPECT_EQ(copy.named.at(kKey), itsLink);
        EXPECT_THAT(copy.set.Set(), ElementsAre(self, itsLink));
        EXPECT_THAT(copy.texts, ElementsAre(L"a\U0001F600"));
        std::int16_t value = 0;
        EXPECT_TRUE(copy.GetAuxData()->GetValue("key", value) && value == -3 && copy.GetAuxData()->HasNewerData());
    }

    template <class Level>
    YlmBytes SavedWith(const std::function<void(YlmStream&)>& fields) {
        // Replaces what one class level writes in each object that has it, so SavedWith<Link> also
        // changes the Link part of a Box. The base and the derived levels are written as usual.
        YlmSaveOptions options;
        options.writers[YlmMeta<Level>::Get()] = [&](const YlmVMeta* object, YlmStream& stream) {
            SaveBaseOnly(object, stream);
            fields(stream);
        };
        return Ylm::SaveSegment(*segment, options);
    }

    static constexpr HqxGUID kKey{"00000001-0002-0003-0405-060708090A0B"};
    // Declared before box and so made first: link is object 1 in the stream and box is object 2,
    // which the expected tokens and messages rely on.
    const YlmRef<Link> link = Make<Link>();
    const YlmRef<Box> box = Make<Box>();
};

TEST_F(Persistence, WritesFieldsAndContainersInTheirOrder) {
    // A token such as @1 is an object's number in the stream, and @0 is null: link is 1, box 2 and
    // the part 3. The first row holds next, child and length, and each further row one container.
    // A vector has its capacity behind its count, hence 3 and then 8 for links.
    const std::string code = "u32:2147483648";
    // clang-format off
    EXPECT_EQ(TokensOf(box), (Texts{
        "@1", "@0", "2.5",
        "u32:805306370", "u32:3", "u32:8", code, "@1", "@0", "@2",
        "u32:805306371", "u32:1", code, "@3",
        "u32:805306374", "u32:1", code, code, "{00000001-0002-0003-0405-060708090A0B}", "@1",
        "u32:805306376", "u32:2", code, "@2", "@1",
        "u32:805306370", "u32:1", "u32:1", code, "\"a\xF0\x9F\x98\x80\""}));
    // clang-format on
}

TEST_F(Persistence, LoadsEqualObjectsThatSaveToTheSameBytes) {
    const YlmBytes bytes = Reload();
    EXPECT_TRUE(box.IsTargetDeleted());
    ExpectFilled(*segment->First<Box>(), segment->First<Link>());
    EXPECT_EQ(segment->First<Box>()->length, 2.5);
    EXPECT_EQ(Ylm::SaveSegment(*segment), bytes);
}

TEST_F(Persistence, PlacesObjectsWhoseIdsAreSharedOrFarApart) {
    // A damaged document may give two objects one id; a long edit leaves the ids of the survivors far apart.
    box->GetIRef()->id = link->GetIRef()->id;
    for (const int deleted : {0, 20000}) {
        for (int i = 0; i < deleted; ++i)
            delete Make<Link>().GetTarget();
        const YlmBytes bytes = Reload();
        // These are link, box and the part; merging the two that shared an id would leave 2.
        EXPECT_EQ(segment->LiveObjectCount(), 3u);
        ExpectFilled(*segment->First<Box>(), segment->First<Link>());
        EXPECT_EQ(Ylm::SaveSegment(*segment), bytes);
    }
}

TEST_F(Persistence, MigratesAnOlderMiddleLevelAndLoadsAnAliasAsItsClass) {
    const Doubler doubler;
    YlmSaveOptions old;
    // Stores the level between Link and Box in its old form, so LoadMigrate reads the 16-bit 21
    // and Doubler makes it 42. The writer replaces all of Measured::Save and must therefore save
    // the base itself.
    old.revisions[YlmMeta<Measured>::Get()] = 1;
    old.writers[YlmMeta<Measured>::Get()] = [](const YlmVMeta* object, YlmStream& stream) {
        SaveBaseOnly(object, stream);
        stream.Write(std::int16_t{21});
    };
    old.storedClasses[box] = YlmMeta<Crate>::Get()->GetID();
    Reload(old);
    ExpectFilled(*segment->First<Box>(), segment->First<Link>());
    EXPECT_EQ(segment->First<Box>()->length, 42.0);
    EXPECT_EQ(segment->First<Box>()->GetMeta(), YlmMeta<Box>::Get());
    // This save uses the current revision, so nothing is migrated again; a second doubling would
    // give 84.
    Reload();
    EXPECT_EQ(segment->First<Box>()->length, 42.0);
}

TEST_F(Persistence, ACloneHasItsOwnChildrenAndSharesWhatWasMapped) {
    const YlmRef<Box> clone = CloneOf(box, {link});
    // Takes the part of box with it. Of five objects, link, the clone and the clone's own part
    // remain.
    delete box.GetTarget();
    ExpectFilled(*clone, link);
    EXPECT_EQ(segment->LiveObjectCount(), 3u);
}

TEST_F(Persistence, KeepsWhatReferencesOutOfTheSegmentMean) {
    YlmSegment* other = database.CreateSegment(L"Other");
    Ylm::New<Link>(other);
    const YlmRef<Link> transient = Ylm::New<Link>(Ylm::TransientSegment());
    // One reference each to another segment, to the transient segment, to an object of a transient
    // class, and to link, which is deleted before the save.
    box->links = {Ylm::New<Measured>(other), transient, Make<Fleeting>(), link};
    delete link.GetTarget();
    const YlmBytes otherBytes = Ylm::SaveSegment(*other);
    const YlmBytes bytes = Ylm::SaveSegment(*segment);
    delete transient.GetTarget();
    segment->Clear();
    other->Clear();

    Ylm::LoadSegment(*segment, bytes);
    const std::vector<YlmRef<Link>> links = segment->First<Box>()->links;
    // While other is empty the target cannot be found, yet the reference is not null: it must
    // still lead to the Measured once other is loaded.
    EXPECT_TRUE(links[0].IsTargetBogus());
    EXPECT_EQ(Ylm::SegmentOf(links[1]), segment);
    EXPECT_TRUE(links[2].IsNull() && links[3].IsNull());

    Ylm::LoadSegment(*other, otherBytes);
    Reload();
    EXPECT_EQ(segment->First<Box>()->links[0].GetTarget(), other->First<Measured>());
}

TEST_F(Persistence, SavesTheSameWhenAnotherSaveRunsWithinIt) {
    // Each save gives the objects of the other segment places of its own.
    YlmSegment* other = database.CreateSegment(L"Other");
    Ylm::New<Link>(other);
    Ylm::New<Box>(other)->links = {box, link};
    const YlmBytes otherAlone = Ylm::SaveSegment(*other), alone = Ylm::SaveSegment(*segment);
    std::vector<YlmBytes> inner;
    YlmSaveOptions nesting;
    // Runs for link, box and the part, each time saving other in the middle of the outer save. It
    // writes the same fields as Link::Save, so the outer bytes must equal alone. The inner save
    // gets no options and so does not enter this writer again.
    nesting.writers[YlmMeta<Link>::Get()] = [&](const YlmVMeta* object, YlmStream& stream) {
        inner.push_back(Ylm::SaveSegment(*other));
        SaveBaseOnly(object, stream);
        stream.Write(Ylm::Cast<Link>(object)->next);
        stream.Write(Ylm::Cast<Link>(object)->child);
    };
    EXPECT_EQ(Ylm::SaveSegment(*segment, nesting), alone);
    EXPECT_THAT(inner, testing::Each(otherAlone));
}

TEST_F(Persistence, FailsOnlyWhereTheObjectsOwnPostRestoreFails) {
    segment->Clear();
    Make<Heedless>();
    Reload();
    EXPECT_TRUE(segment->First<Heedless>());
    Make<Refusing>();
    EXPECT_THAT(LoadFailure(Ylm::SaveSegment(*segment)), HasSubstr("could not be restored"));
}

TEST_F(Persistence, HandlesALongChainInEitherOrderOfCreation) {
    constexpr std::size_t kLength = 100000;
    // Forwards, a reference is met before its target, which was made later; backwards, the head of
    // the chain is the last object made. Recursion along next would go 100000 calls deep.
    for (const bool forwards : {true, false}) {
        segment->Clear();
        YlmRef<Link> previous = Make<Link>();
        for (std::size_t i = 1; i < kLength; ++i) {
            const YlmRef<Link> made = Make<Link>();
            (forwards ? previous : made)->next = forwards ? made : previous;
            previous = made;
        }
        Reload();
        const std::vector<YlmRef<Link>> links = segment->Objects<Link>();
        std::size_t length = 0;
        // Clones compare greater than the last original, so the walk counts clones only. A next
        // that led back to an original would end it early and leave length short.
        for (auto at = CloneOf(forwards ? links.front() : links.back()); at > links.back(); at = at->next)
            ++length;
        EXPECT_EQ(length, kLength);
    }
}

TEST_F(Persistence, RefusesEveryTruncationAndFlippedByte) {
    const YlmBytes good = Ylm::SaveSegment(*segment);
    for (std::size_t position = 0; position < good.size(); ++position) {
        YlmBytes cut(good.begin(), good.begin() + position);
        EXPECT_NE(LoadFailure(cut), "") << position;
        // With the checksum matching again, the load must notice by itself that the content ends
        // too soon.
        Ylm::SealStream(cut);
        EXPECT_NE(LoadFailure(cut), "") << position;

        YlmBytes flipped = good;
        flipped[position] ^= 0x82;
        // Past the magic number and the length, a change is refused for the checksum, whatever it did to the framing.
        const std::string failure = LoadFailure(flipped);
        EXPECT_NE(failure, "") << position;
        if (position >= 2 * sizeof(std::uint64_t)) {
            EXPECT_THAT(failure, HasSubstr("the checksum does not match")) << position;
        }
        // Behind a matching checksum the change may be harmless, but must never be unsafe.
        Ylm::SealStream(flipped);
        LoadFailure(flipped);
    }
}

TEST_F(Persistence, SaysWhatIsWrongWithAStream) {
    const YlmRef<Stranger> stranger = Make<Stranger>();
    const auto linksAs = [&](const YlmRefBase& next, const YlmRefBase& child) {
        return SavedWith<Link>([&](YlmStream& stream) {
            stream.Write(next);
            stream.Write(child);
        });
    };
    const auto storedAs = [&](const HqxGUID& guid) {
        YlmSaveOptions options;
        options.storedClasses[box] = guid;
        return Ylm::SaveSegment(*segment, options);
    };
    YlmSaveOptions newer;
    newer.revisions[YlmMeta<Measured>::Get()] = 3;
    const YlmBytes hugeCount = SavedWith<Box>([](YlmStream& stream) {
        stream.Write(YlmTypeCode{kYlmVectorTag});
        stream.Write(0xFFFFFFFF);
    });

    // Read as a Link, box leaves its length and containers over. The int 1 stands where Measured
    // reads a double. The huge count has no elements behind it.
    const std::pair<YlmBytes, const char*> cases[] = {
        {hugeCount, "object 2, Box: a count of 4294967295"},
        {storedAs(kKey), "unknown class {00000001-0002-0003-0405-060708090A0B}"},
        {storedAs(YlmMeta<YlmIDed>::Get()->GetID()), "abstract class YlmIDed"},
        {storedAs(YlmMeta<Link>::Get()->GetID()), "holds more than its class reads"},
        {Ylm::SaveSegment(*segment, newer), "Measured has the newer revision 3"},
        {SavedWith<Measured>([](YlmStream& stream) { stream.Write(1); }), "wrong type"},
        {linksAs(stranger, {}), "a reference names an object of the wrong class"},
        {linksAs({}, stranger), "an owning pointer names an object of the wrong class"},
        {linksAs({}, box), "not its to own"},
    };
    for (const auto& [bytes, problem] : cases)
        EXPECT_THAT(LoadFailure(bytes), HasSubstr(problem));
}

TEST_F(Persistence, RefusesOwnersThatLoopOrNestTooDeeply) {
    // Written as plain references, the children pass the save's own check of the owners.
    YlmSaveOptions asReferences;
    asReferences.writers[YlmMeta<Link>::Get()] = [](const YlmVMeta* object, YlmStream& stream) {
        const Link& link = *static_cast<const Link*>(object);
        SaveBaseOnly(object, stream);
        stream.Write(link.next);
        stream.Write(YlmRefBase(link.child.get()));
    };
    // Gives two texts for the graph as it stands at the call: why a plain save refused it, and why
    // loading the asReferences form failed. An empty text means success.
    const auto failures = [&] {
        const std::optional<HqxException> refusal = ExceptionOf([&] { Ylm::SaveSegment(*segment); });
        return std::pair(std::string(refusal ? refusal->what() : ""),
                         LoadFailure(Ylm::SaveSegment(*segment, asReferences)));
    };

    Link* last = link.GetTarget();
    // Counts from 1 because link is the first level, so the chain gets exactly kMaxOwnedDepth
    // objects: a limit of 3 would add two children. Then last is the deepest, and one more child
    // is too many.
    for (std::uint32_t depth = 1; depth < YlmMetaContext::kMaxOwnedDepth; ++depth, last = last->child.get())
        last->child = Ylm::MakeOwned<Link>(segment);
    EXPECT_EQ(failures(), std::pair(std::string(), std::string()));
    EXPECT_EQ(LoadFailure(Ylm::SaveSegment(*segment)), "");
    last->child = Ylm::MakeOwned<Link>(segment);
    const auto [deepSave, deepLoad] = failures();
    EXPECT_THAT(deepSave, HasSubstr("owned objects nest too deeply to be loaded again"));
    EXPECT_THAT(deepLoad, HasSubstr("nest too deeply"));
    // The deepest object now owns the first. The ring is longer than the limit, but the complaint
    // must name the cycle and not the depth.
    last->child->child.reset(link.GetTarget());
    const auto [loopSave, loopLoad] = failures();
    EXPECT_THAT(loopSave, HasSubstr("owning pointers form a cycle"));
    EXPECT_THAT(loopLoad, HasSubstr("form a cycle"));
}

TEST_F(Persistence, MeasuresOwnersThatComeAfterWhatTheyOwn) {
    // Each owner is made after its child, so no owner's depth is known yet when its child is met.
    YlmSaveOptions asReferences;
    asReferences.writers[YlmMeta<Link>::Get()] = [](const YlmVMeta* object, YlmStream& stream) {
        const Link& each = *static_cast<const Link*>(object);
        SaveBaseOnly(object, stream);
        stream.Write(each.next);
        stream.Write(YlmRefBase(each.child.get()));
    };
    Link* top = link.GetTarget();
    for (std::uint32_t depth = 1; depth < YlmMetaContext::kMaxOwnedDepth; ++depth) {
        Link* owner = Make<Link>().GetTarget();
        // The new owner receives the old top and becomes the top itself, so the chain grows
        // upwards to exactly kMaxOwnedDepth objects.
        owner->child.reset(std::exchange(top, owner));
    }
    EXPECT_EQ(LoadFailure(Ylm::SaveSegment(*segment)), "");
    Make<Link>()->child.reset(top);
    const std::optional<HqxException> refusal = ExceptionOf([&] { Ylm::SaveSegment(*segment); });
    EXPECT_THAT(refusal ? refusal->what() : "", HasSubstr("owned objects nest too deeply to be loaded again"));
    EXPECT_THAT(LoadFailure(Ylm::SaveSegment(*segment, asReferences)), HasSubstr("nest too deeply"));
}

TEST_F(Persistence, RemovesLaterDuplicatesAndNulls) {
    std::vector<YlmRef<Link>> links = {box, link, box, nullptr, link};
    // Keeps the first of equal references in their old order. What lies behind the returned end is
    // left over, so erase must cut it off.
    links.erase(RemoveDuplicateRefs(links.begin(), links.end(), {}), links.end());
    EXPECT_THAT(links, ElementsAre(box, link));
}

} // namespace
