// Each operation runs out of memory at every allocation in turn, and must leave nothing behind but the exception.

#include "FailingAllocations.h"

#include <support/GraphHost.h>

#include <vexadil/Library.h>
#include <vexadil/compute/ComputeContext.h>
#include <vexadil/expr/ExprOperators.h>
#include <vexadil/expr/ExprTree.h>
#include <vexadil/graph/Fragment.h>
#include <vexadil/graph/IncrementalMapUpdate.h>
#include <vexadil/parser/EquationParser.h>
#include <vexadil/parser/Token.h>
#include <vexadil/templates/DesignUnit.h>
#include <vexadil/units/Catalogue.h>
#include <vexadil/units/UnitComplex.h>
#include <vexadil/units/UnitContext.h>
#include <vexadil/values/Real.h>
#include <vexadil/values/SimpleValues.h>

#include <Hqx/SmallVector.h>
#include <Hqx/String.h>
#include <Ylm/Clone.h>
#include <Ylm/StreamFormat.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <list>
#include <memory>
#include <optional>

#ifdef VEXADIL_SANITIZE
#include <sanitizer/lsan_interface.h>
#endif

namespace {

using Mode = FailingAllocations::Mode;

/// One operation, and what must hold after it.
struct Trial {
    /// Before each attempt, with nothing failing.
    std::function<void()> prepare = [] {};
    /// What runs out of memory.
    std::function<void()> attempt;
    /// After the attempt threw.
    std::function<void()> expectUnharmed = [] {};
    /// After an attempt that returned, whether or not one of its allocations failed.
    std::function<void()> expectDone = [] {};
    /// Undoes `prepare` and what a finished attempt made, so that the program holds what it held before.
    std::function<void()> tidy = [] {};
    /// Its objects count as the others do.
    YlmSegment* const* working = nullptr;
};

/// The segments that outlive every document.
std::vector<std::size_t> LastingCounts() {
    return {Ylm::TransientSegment(0)->LiveObjectCount(), Ylm::TransientSegment(1)->LiveObjectCount(),
            Ylm::TemplateSegment()->LiveObjectCount()};
}

bool SaysOutOfMemory(const std::string& text) {
    std::string lower;
    for (const char c : text)
        lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower.find("out of memory") != std::string::npos;
}

/// Why the exception is not the one that running out of memory may raise; empty when it is.
std::string WrongException(const std::exception_ptr& thrown) {
    try {
        std::rethrow_exception(thrown);
    } catch (const std::bad_alloc&) {
        return {};
    } catch (const HqxException& exception) {
        return SaysOutOfMemory(exception.what()) ? "" : std::string("HqxException: ") + exception.what();
    } catch (const std::exception& exception) {
        return std::string("std::exception: ") + exception.what();
    } catch (...) {
        return "an exception of an unknown type";
    }
}

/// Failing every allocation of a long operation takes time proportional to the square of its allocations. Past the
/// first 500, every 37th is failed.
std::uint64_t NextN(std::uint64_t n) {
    constexpr std::uint64_t kEveryOne = 500;
    constexpr std::uint64_t kStride = 37;
    return n < kEveryOne ? n + 1 : n + kStride;
}

/// How many values `NextN` takes below n.
std::uint64_t CountPoints(std::uint64_t n) {
    std::uint64_t count = 0;
    for (std::uint64_t m = 1; m < n; m = NextN(m))
        ++count;
    return count;
}

/// Fails allocation n of the attempt, for n = 1, 2, 3 and on, until an attempt returns without reaching n. Stops at
/// the first n after which something is wrong, and names it.
void FailEachAllocation(const Trial& trial, Mode mode) {
    for (std::uint64_t n = 1;; n = NextN(n)) {
        SCOPED_TRACE("allocation " + std::to_string(n) + (mode == Mode::kOnlyNth ? " alone" : " and on"));
        const std::vector<std::size_t> lasting = LastingCounts();
        const std::int64_t blocks = FailingAllocations::LiveBlocks();
        trial.prepare();
        const std::size_t working = trial.working ? (*trial.working)->LiveObjectCount() : 0;

        std::exception_ptr thrown;
        bool reached = false;
        {
            const FailingAllocations failing(n, mode);
            try {
                trial.attempt();
            } catch (...) {
                thrown = std::current_exception();
            }
            reached = failing.HasFailed();
        }

        if (thrown) {
            EXPECT_EQ(WrongException(thrown), "");
            thrown = nullptr;
            if (trial.working) {
                EXPECT_EQ((*trial.working)->LiveObjectCount(), working);
            }
            trial.expectUnharmed();
        } else {
            trial.expectDone();
        }
        trial.tidy();
        // What a finished attempt made may stay.
        if (reached) {
            EXPECT_EQ(LastingCounts(), lasting);
            // A failed expectation holds its message.
            if (!testing::Test::HasFailure()) {
                EXPECT_EQ(FailingAllocations::LiveBlocks(), blocks) << "blocks held";
            }
        }
        if (!reached)
            std::printf("Failed %llu of the %llu allocations in turn.\n",
                        static_cast<unsigned long long>(CountPoints(n)), static_cast<unsigned long long>(n - 1));
        if (!reached || testing::Test::HasFailure()) {
#ifdef VEXADIL_SANITIZE
            EXPECT_EQ(__lsan_do_recoverable_leak_check(), 0);
#endif
            return;
        }
    }
}

std::string Joined(const std::vector<std::string>& tokens) {
    std::string line;
    for (const std::string& token : tokens)
        line += (line.empty() ? "" : " ") + token;
    return line;
}

/// The first object that the two documents store differently; empty when they are the same.
std::string Difference(const YlmBytes& actual, const YlmBytes& expected) {
    if (actual == expected)
        return {};
    const std::vector<YlmDecodedObject> ours = Ylm::DecodeStream(actual), theirs = Ylm::DecodeStream(expected);
    for (std::size_t i = 0; i < std::max(ours.size(), theirs.size()); ++i) {
        if (i < ours.size() && i < theirs.size() && ours[i] == theirs[i])
            continue;
        const YlmDecodedObject& object = i < ours.size() ? ours[i] : theirs[i];
        const YlmMetaType* meta = YlmMetaType::Get(&object.classGuid);
        return "object " + std::to_string(object.index) + " of class " +
               Hqx::MakeNarrowString(meta ? meta->GetName() : object.classGuid.ToString()) + ": " +
               (i < ours.size() ? Joined(ours[i].tokens) : "none") +
               "\nwhere expected: " + (i < theirs.size() ? Joined(theirs[i].tokens) : "none");
    }
    return "the same objects in other headers";
}

/// The stream with its counter of ids set to 0. A failed attempt may have handed out ids to objects that it then
/// destroyed: they are not handed out again, so that the counter stays higher.
YlmBytes WithoutIdCounter(YlmBytes bytes) {
    constexpr std::size_t kCounterAt = Ylm::Format::kSealSize + sizeof(std::uint16_t) + sizeof(HqxGUID);
    std::fill_n(bytes.begin() + kCounterAt, sizeof(std::uint32_t), 0);
    Ylm::SealStream(bytes);
    return bytes;
}

/// Memory that has run out shows a clean-up that needs memory itself. A single refusal shows a failure that is
/// swallowed and taken for something else, such as a missing file.
const Mode kModes[] = {Mode::kFromNthOn, Mode::kOnlyNth};

/// A document with an object of every concrete class of the library, and a design unit whose reals are linked by
/// equations with units. Each attempt works on a copy loaded from `stored`.
class OutOfMemory : public DocumentTest {
protected:
    OutOfMemory() {
        BuildModel();
        Reload();
        stored = Reload();
        database.CloseSegment(std::exchange(segment, nullptr));
        // What the first use of a service makes once, for good, does not count.
        LoadDocument();
        Edit();
        Compute(true);
        Parse();
        UnloadDocument();
        TakeAlerts();
    }

    ~OutOfMemory() override { segment = database.CreateSegment(L"Test"); }

    void BuildModel() {
        for (const YlmMetaType* meta : YlmMetaType::Registered()) {
            if (meta->GetLibraryID() != *GetLibraryGuid() || (meta->GetFlags() & ~kYlmMakesNew) != kYlmConcreteClass)
                continue;
            // An operator without operands is refused on load: the equations below hold the trees.
            if (!YlmMeta<KZxExprTree>::Get()->IsMetaBaseOf(meta))
                meta->New(segment);
        }
        const auto unit = Make<KZxDesignUnit>(GuidFromName("Unit"), std::wstring(L"Unit"), nullptr);
        const YlmRef<KZxFragment> fragment = unit->GetFragment();
        const YlmRef<KZxReal> d0 = Make<KZxReal>(fragment, 2.5, false);
        // Each equation's real is the output of a constraint whose inputs are the reals that the equation names.
        const struct {
            const wchar_t* text;
            std::vector<int> inputs;
        } equations[] = {
            {L"d0 * 2 + 3 mm", {0}},
            {L"-(d1 - d0) / 2 ^ 2 + 10 * sin(30) + (8 % 3) * 1 mm + d0 * cos(pi rad)", {0, 1}},
            {L"d2 * 2 + d1", {1, 2}},
            {L"max(d3; d0) - 1 in", {0, 3}},
        };
        KZxNodes reals{d0};
        for (const auto& [text, inputs] : equations) {
            KZxExprTree* tree = nullptr;
            KZxParserResult result;
            const auto real = Make<KZxReal>(fragment, 0.0, false);
            EXPECT_EQ(KZxUnitEquationParser::ParseExpression(fragment, text, tree, d0->GetUnitType(), result,
                                                             KZxUnitContext(nullptr), false),
                      1)
                << Hqx::MakeNarrowString(text);
            real->SetRoot(tree);
            KZxNodes from;
            for (const int input : inputs)
                from.push_back(reals.at(input));
            Make<TestConstraint>(fragment, from, KZxNodes{real});
            reals.push_back(real);
        }
        Make<KZxInt>(fragment, std::wstring(L"Count"), 3, false, false);
    }

    /// With the constraints that evaluate the equations, since a constraint's action is not stored.
    void LoadDocument() {
        document = database.CreateSegment(L"Document");
        Ylm::LoadSegment(*document, stored);
        for (const YlmRef<TestConstraint>& constraint : document->Objects<TestConstraint>()) {
            constraint->onCompute = [real =
                                         YlmRef<KZxReal>::DownCastFrom(constraint->outputs.at(0))](KZxComputeContext*) {
                double value = 0.0;
                if (real->GetRoot()->CoreEvaluate(value, nullptr))
                    real->SetValue(value);
                return HqxResult();
            };
        }
    }
    void UnloadDocument() { database.CloseSegment(std::exchange(document, nullptr)); }

    YlmBytes Saved() const { return Ylm::SaveSegment(*document); }
    std::vector<std::uint32_t> SortedIds() const {
        KZxNodeSet sorted;
        EXPECT_TRUE(Fragment().GetAllNodesSorted(&sorted).IsOk());
        return IdsOf(sorted);
    }

    /// That of the design unit with the equations; the one of its class that the model begins with has no fragment.
    KZxFragment& Fragment() const { return *document->Objects<KZxDesignUnit>().back()->GetFragment(); }
    KZxReal& Real(const wchar_t* name) const { return *Ylm::Cast<KZxReal>(Fragment().FindVariable(name)); }

    void Edit() { Real(L"d0").EditValue(4.0, true); }
    void Compute(bool all) {
        KZxComputeContext context;
        all ? Fragment().ComputeAll(&context, nullptr) : Fragment().ComputeMinimum(&context, nullptr);
    }

    void Parse() {
        KZxExprTree* tree = nullptr;
        KZxParserResult result;
        KZxReal& real = Real(L"d1");
        KZxUnitEquationParser::ParseExpression(&Fragment(), L"d0 * 3 + 1 in - 2 cm * sin(30)", tree, real.GetUnitType(),
                                               result, KZxUnitContext(nullptr), false);
        YlmOwned<KZxExprTree> owned(tree);
        real.SetRoot(owned.release());
    }

    /// The document after `change`, which runs with nothing failing.
    YlmBytes SavedAfter(const std::function<void()>& change) {
        LoadDocument();
        change();
        const YlmBytes bytes = Saved();
        UnloadDocument();
        TakeAlerts();
        return bytes;
    }

    /// A trial on a document loaded for each attempt.
    Trial OnDocument(std::function<void()> attempt) {
        Trial trial;
        trial.prepare = [this] { LoadDocument(); };
        trial.attempt = std::move(attempt);
        trial.tidy = [this] {
            UnloadDocument();
            TakeAlerts();
        };
        trial.working = &document;
        return trial;
    }

    YlmBytes stored;
    YlmSegment* document = nullptr;
};

TEST_F(OutOfMemory, LeavesTheTargetOfAFailedLoadEmpty) {
    for (const Mode mode : kModes) {
        Trial trial;
        trial.prepare = [this] { document = database.CreateSegment(L"Document"); };
        trial.attempt = [this] { Ylm::LoadSegment(*document, stored); };
        trial.expectDone = [this] { EXPECT_EQ(Difference(Saved(), stored), ""); };
        trial.tidy = [this] {
            UnloadDocument();
            TakeAlerts();
        };
        trial.working = &document;
        FailEachAllocation(trial, mode);
    }
}

TEST_F(OutOfMemory, LeavesTheDocumentWholeAfterAFailedSave) {
    for (const Mode mode : kModes) {
        YlmBytes bytes;
        Trial trial = OnDocument([&] { bytes = Saved(); });
        trial.expectUnharmed = [this] { EXPECT_EQ(Difference(Saved(), stored), ""); };
        trial.expectDone = [&] { EXPECT_EQ(Difference(bytes, stored), ""); };
        const auto tidy = trial.tidy;
        trial.tidy = [&, tidy] {
            tidy();
            bytes = YlmBytes();
        };
        FailEachAllocation(trial, mode);
    }
}

TEST_F(OutOfMemory, LeavesNoCloneOfTheDocument) {
    YlmSegment* copy = nullptr;
    for (const Mode mode : kModes) {
        Trial trial = OnDocument([&] {
            YlmCloneCommander commander;
            commander.Map(document, copy);
            for (const YlmRef<YlmVMeta>& object : document->Objects())
                commander.Add(object);
            EXPECT_TRUE(commander.CloneObjects().IsOk());
        });
        const auto prepare = trial.prepare, tidy = trial.tidy;
        trial.prepare = [&, prepare] {
            prepare();
            copy = database.CreateSegment(L"Copy");
        };
        trial.expectUnharmed = [&] {
            EXPECT_EQ(copy->LiveObjectCount(), 0u);
            EXPECT_EQ(Difference(Saved(), stored), "");
        };
        trial.expectDone = [&] {
            EXPECT_EQ(copy->LiveObjectCount(), document->LiveObjectCount());
            EXPECT_EQ(Difference(Saved(), stored), "");
        };
        trial.tidy = [&, tidy] {
            database.CloseSegment(std::exchange(copy, nullptr));
            tidy();
        };
        FailEachAllocation(trial, mode);
    }
}

TEST_F(OutOfMemory, LetsTheNextComputeGiveTheValuesOfOneThatNeverFailed) {
    const YlmBytes computed = SavedAfter([this] {
        Edit();
        Compute(true);
    });
    for (const bool all : {true, false}) {
        const YlmBytes expected = SavedAfter([&] {
            Edit();
            Compute(all);
        });
        for (const Mode mode : kModes) {
            SCOPED_TRACE(all ? "ComputeAll" : "ComputeMinimum");
            Trial trial = OnDocument([&] { Compute(all); });
            const auto prepare = trial.prepare;
            trial.prepare = [this, prepare] {
                prepare();
                Edit();
            };
            trial.expectUnharmed = [&] {
                Compute(true);
                EXPECT_EQ(Difference(Saved(), computed), "");
            };
            trial.expectDone = [&] { EXPECT_EQ(Difference(Saved(), expected), ""); };
            FailEachAllocation(trial, mode);
        }
    }
}

TEST_F(OutOfMemory, LeavesTheComputeOrderOfTheEditedGraph) {
    std::optional<KZxFragmentIncrementalMapUpdate> scope;
    // Sorted once, then a constraint reads one more real and another joins, as the next sort will hear.
    const auto edit = [&] {
        LoadDocument();
        SortedIds();
        scope.emplace(&Fragment());
        const YlmRef<TestConstraint> last = document->Objects<TestConstraint>().back();
        last->inputs.push_back(&Real(L"d0"));
        Fragment().DependencyChange(last, false);
        const auto real = Ylm::New<KZxReal>(document, &Fragment(), 0.0, false);
        Ylm::New<TestConstraint>(document, &Fragment(), KZxNodes{&Real(L"d1")}, KZxNodes{real});
    };
    const auto tidy = [&] {
        scope.reset();
        UnloadDocument();
        TakeAlerts();
    };
    edit();
    const std::vector<std::uint32_t> expected = SortedIds();
    tidy();
    for (const Mode mode : kModes) {
        Trial trial = OnDocument([this] {
            KZxNodeSet sorted;
            static_cast<void>(Fragment().GetAllNodesSorted(&sorted));
        });
        trial.prepare = edit;
        trial.expectUnharmed = [&] { EXPECT_EQ(SortedIds(), expected); };
        trial.expectDone = trial.expectUnharmed;
        trial.tidy = tidy;
        FailEachAllocation(trial, mode);
    }
}

TEST_F(OutOfMemory, KeepsTheEquationOfARealWhoseNewOneFailed) {
    const YlmBytes expected = SavedAfter([this] { Parse(); });
    for (const Mode mode : kModes) {
        Trial trial = OnDocument([this] { Parse(); });
        trial.expectUnharmed = [this] {
            EXPECT_EQ(Difference(WithoutIdCounter(Saved()), WithoutIdCounter(stored)), "");
        };
        trial.expectDone = [&] { EXPECT_EQ(Difference(Saved(), expected), ""); };
        FailEachAllocation(trial, mode);
    }
}

/// The categories are built once in a process, so each mode has a process of its own.
TEST(OutOfMemoryAtStart, LeavesTheUnitCategoriesUnbuilt) {
    for (const Mode mode : kModes) {
        InFreshProcess([mode] {
            ASSERT_FALSE(KZxUnitCategory::AreBuilt());
            // The first object of the process makes a list that lasts.
            Ylm::Delete(Ylm::New<KZxUnitMeter>(Ylm::TransientSegment(), 1.0));
            Trial trial;
            trial.attempt = [] { KZxUnitCategory::CategoryList(); };
            trial.expectUnharmed = [] { EXPECT_FALSE(KZxUnitCategory::AreBuilt()); };
            trial.expectDone = [] {
                std::vector<std::size_t> sizes;
                for (const KZxUnitCategory* category : *KZxUnitCategory::CategoryList())
                    sizes.push_back(category->Units().size());
                EXPECT_EQ(sizes, (std::vector<std::size_t>{3, 42, 1, 8, 1, 4, 1, 3, 3, 1}));
            };
            FailEachAllocation(trial, mode);
        });
    }
}

TEST(OutOfMemoryAtStart, LeavesTheLibraryDetachedAfterAFailedAttach) {
    // The first and the last of each table, since a table may be cut short.
    const auto messages = [] {
        std::wstring texts;
        for (const std::uint32_t id : {0x601300D2, 0x6013020E, 0x6035012D, 0x60350349})
            texts += HqxResult::GetStringFromId(id) + L'|';
        return texts;
    };
    const std::wstring message = messages();
    ASSERT_EQ(message, L"Object|0|+|Hz|");
    for (const Mode mode : kModes) {
        int attached = 0;
        Trial trial;
        trial.prepare = [] { DllMain(nullptr, Os::kProcessDetach, nullptr); };
        trial.attempt = [&] { attached = DllMain(nullptr, Os::kProcessAttach, nullptr); };
        trial.expectUnharmed = [&] { EXPECT_EQ(messages(), L"||||"); };
        trial.expectDone = [&] {
            EXPECT_EQ(attached, 1);
            EXPECT_EQ(messages(), message);
        };
        trial.tidy = [&] {
            DllMain(nullptr, Os::kProcessDetach, nullptr);
            EXPECT_EQ(DllMain(nullptr, Os::kProcessAttach, nullptr), 1);
        };
        FailEachAllocation(trial, mode);
    }
}

/// Deletion postpones what lies too deep, and the list of postponed deletions grows only when a tree is deeper than
/// any before it in the process.
TEST(OutOfMemoryInDestructors, StillDeletesATreeTooDeepToDeleteAtOnce) {
    InFreshProcess([] {
        YlmSegment segment(L"Deep");
        KZxExprTree* tree = nullptr;
        for (int depth = 0; depth < 300; ++depth)
            tree = Ylm::New<KZxExprParenOp>(&segment, nullptr, tree);
        {
            const FailingAllocations failing(1, Mode::kFromNthOn);
            delete tree;
        }
        EXPECT_EQ(segment.LiveObjectCount(), 0u);
    });
}

/// A small vector that cannot get the room it needs, in place or on the heap, keeps its elements and leaves the new one
/// with the caller.
TEST(OutOfMemoryInASmallVector, LeavesTheListAndTheNewElementAsTheyWere) {
    using Owned = std::unique_ptr<int>;
    using List = HqxSmallVector<Owned>;
    const std::function<void(List&, Owned&)> growths[] = {
        [](List& list, Owned& element) { list.push_back(std::move(element)); },
        [](List& list, Owned& element) { list.emplace(list.begin(), std::move(element)); },
        [](List& list, Owned&) { list.reserve(list.size() + 1); },
        [](List& list, Owned&) { list.resize(list.size() + 1); },
    };
    for (const int count : {1, 2}) {
        for (const auto& grow : growths) {
            List list;
            for (int value = 0; value < count; ++value)
                list.push_back(std::make_unique<int>(value));
            ASSERT_EQ(list.size(), list.capacity());
            Owned element = std::make_unique<int>(7);
            const std::int64_t blocks = FailingAllocations::LiveBlocks();
            {
                const FailingAllocations failing(1, Mode::kOnlyNth);
                EXPECT_THROW(grow(list, element), std::bad_alloc);
            }
            EXPECT_EQ(FailingAllocations::LiveBlocks(), blocks);
            EXPECT_TRUE(element && *element == 7);
            ASSERT_EQ(list.size(), static_cast<std::size_t>(count));
            for (int value = 0; value < count; ++value)
                EXPECT_EQ(*list[static_cast<std::size_t>(value)], value);
        }
    }
}

/// A factor handed to a unit whose list cannot grow for it goes, rather than stay in the segment with no owner.
TEST(OutOfMemoryInAUnit, DeletesAFactorThatItsListHadNoRoomFor) {
    InFreshProcess([] {
        YlmSegment segment(L"Units");
        const YlmOwned<KZxUnitComplex> unit(
            Ylm::New<KZxUnitComplex>(&segment, Ylm::New<KZxUnitMeter>(&segment), false));
        const std::size_t objects = segment.LiveObjectCount();
        KZxUnitSimple* factor = Ylm::New<KZxUnitSecond>(&segment);
        {
            const FailingAllocations failing(1, Mode::kOnlyNth);
            EXPECT_THROW(unit->AddToNumerator(factor), std::bad_alloc);
        }
        EXPECT_EQ(segment.LiveObjectCount(), objects);
        ASSERT_EQ(unit->Numerator().size(), 1u);
        unit->AddToNumerator(Ylm::New<KZxUnitSecond>(&segment));
        EXPECT_EQ(unit->Numerator().size(), 2u);
    });
}

/// A combine that runs out of memory at any allocation leaves no factor without an owner and no empty place in a list,
/// on the short path and on the merge of a long list, when it copies, takes over or is handed its factors.
TEST(OutOfMemoryInAUnit, LeavesEveryFactorWithOneOwner) {
    InFreshProcess([] {
        YlmSegment here(L"Here");
        YlmSegment there(L"There");
        using Units = std::vector<KZxUnitComplex*>;
        // Factors of several classes, in no order, and in either segment.
        const auto factorsIn = [](std::size_t count, const std::function<YlmSegment*(std::size_t)>& segmentOf) {
            std::list<KZxUnitSimple*> factors;
            for (std::size_t index = 0; index < count; ++index) {
                YlmSegment* segment = segmentOf(index);
                KZxUnitSimple* factor = nullptr;
                if (index % 3 == 0)
                    factor = Ylm::New<KZxUnitInch>(segment);
                else if (index % 3 == 1)
                    factor = Ylm::New<KZxUnitSecond>(segment);
                else
                    factor = Ylm::New<KZxUnitMeter>(segment);
                factor->SetPartialPower(index == 5 && count > 9 ? std::nan("") : 1.0 + static_cast<double>(index % 2));
                factors.push_back(factor);
            }
            return factors;
        };
        const auto unitOf = [](YlmSegment* segment, const std::list<KZxUnitSimple*>& factors) {
            auto* unit = Ylm::New<KZxUnitComplex>(segment);
            unit->AddToNumerator(factors);
            return unit;
        };
        struct Case {
            const char* name;
            std::function<void(const Units&)> combine;
            bool isSourceThere;
            std::size_t factors;
        };
        const auto inHere = [&](std::size_t) { return &here; };
        const auto inEither = [&](std::size_t index) { return index % 2 == 0 ? &here : &there; };
        std::list<KZxUnitSimple*> handed;
        const Case cases[] = {
            {"copies", [](const Units& units) { units[0]->Combine(*units[1]); }, true, 3},
            {"copies many", [](const Units& units) { units[0]->Combine(*units[1]); }, true, 12},
            {"takes and copies", [](const Units& units) { units[0]->CombineTaking(*units[1]); }, false, 4},
            {"takes and copies many", [](const Units& units) { units[0]->CombineTaking(*units[1]); }, false, 12},
            {"takes two", [](const Units& units) { units[0]->CombineTaking(*units[1], *units[2]); }, false, 12},
            {"is handed", [&](const Units& units) { units[0]->AddToDenominator(handed); }, false, 3},
            {"is handed many", [&](const Units& units) { units[0]->AddToDenominator(handed); }, false, 12},
        };
        for (const Case& each : cases) {
            SCOPED_TRACE(each.name);
            for (std::uint64_t n = 1;; ++n) {
                SCOPED_TRACE("allocation " + std::to_string(n));
                Units units{unitOf(&here, factorsIn(2, inHere))};
                for (int source = 0; source < 2; ++source)
                    units.push_back(each.isSourceThere ? unitOf(&there, factorsIn(each.factors, inHere))
                                                       : unitOf(&here, factorsIn(each.factors, inEither)));
                handed = std::string_view(each.name).starts_with("is handed") ? factorsIn(each.factors, inHere)
                                                                              : std::list<KZxUnitSimple*>();
                bool isRefused = false;
                {
                    const FailingAllocations failing(n, Mode::kOnlyNth);
                    try {
                        each.combine(units);
                    } catch (const std::bad_alloc&) {
                        isRefused = true;
                    }
                }
                // Every object of either segment is a unit here or a factor of one.
                std::size_t inHereCount = 0;
                std::size_t inThereCount = 0;
                for (const KZxUnitComplex* unit : units) {
                    (Ylm::SegmentOf(unit) == &here ? inHereCount : inThereCount) += 1;
                    for (const auto* factors : {&unit->Numerator(), &unit->Denominator()}) {
                        for (const YlmOwned<KZxUnitSimple>& factor : *factors) {
                            ASSERT_TRUE(factor);
                            (Ylm::SegmentOf(factor.get()) == &here ? inHereCount : inThereCount) += 1;
                        }
                    }
                }
                EXPECT_EQ(here.LiveObjectCount(), inHereCount);
                EXPECT_EQ(there.LiveObjectCount(), inThereCount);
                for (KZxUnitComplex* unit : units)
                    Ylm::Delete(unit);
                if (!isRefused)
                    break;
            }
        }
    });
}

/// Records name their neighbours through the table of the pool's blocks, which may move as the pool grows, whether or
/// not the memory for the new block then comes. The segment's list is walked and grown once that memory was refused.
class OutOfMemoryInTheRecordPool : public DocumentTest {};

TEST_F(OutOfMemoryInTheRecordPool, LeavesTheSegmentsRecordsFound) {
    Make<KZxFragment>();
    const YlmIRef* firstBlock = YlmRecordBlocks::blocks[0];
    std::vector<YlmIRef*> records;
    bool isRefused = false;
    while (!isRefused && records.size() < 200000) {
        // The pool's third allocation as it grows is the block itself.
        const FailingAllocations failing(3, Mode::kOnlyNth);
        try {
            records.push_back(YlmIRef::Make());
        } catch (const std::bad_alloc&) {
            isRefused = true;
        }
    }
    // Small blocks take up what the heap freed, such as the table's earlier room.
    std::vector<std::unique_ptr<std::uint64_t[]>> filler;
    for (int block = 0; block < 64; ++block)
        filler.emplace_back(new std::uint64_t[2]{~std::uint64_t{0}, ~std::uint64_t{0}});
    EXPECT_TRUE(isRefused);
    EXPECT_EQ(YlmRecordBlocks::blocks[0], firstBlock);
    Make<KZxFragment>();
    EXPECT_EQ(segment->Objects().size(), segment->LiveObjectCount());
    for (YlmIRef* record : records)
        record->Release();
}

/// Runs an edit of the table the first time that it is asked for its edges, with one of the edit's allocations failing.
struct EditsUnderFailure : TestConstraint {
    using TestConstraint::TestConstraint;
    void GetDependencies(KZxDependencies* dependencies) const override {
        if (const auto now = std::exchange(edit, {})) {
            const FailingAllocations failing(failsAt, Mode::kOnlyNth);
            try {
                now();
            } catch (const std::bad_alloc&) {
            }
            hasFailed = failing.HasFailed();
        }
        TestConstraint::GetDependencies(dependencies);
    }
    mutable std::function<void()> edit;
    std::uint64_t failsAt = 1;
    mutable bool hasFailed = false;
};

class OutOfMemoryInAMapPass : public GraphTest {};

/// A node that the table lists is found by its id and names the fragment as its own, and one that it does not list
/// neither, whichever allocation of the edit fails.
TEST_F(OutOfMemoryInAMapPass, LeavesANodeThatAHostAddsOrRemovesWhollyInOrOut) {
    const YlmRef<TestState> a = State();
    const YlmRef<TestState> b = State();
    const YlmRef<TestConstraint> reader = Constraint({a}, {b});
    const YlmRef<TestState> stray = Make<TestState>();
    const auto editor = Make<EditsUnderFailure>(root, KZxNodes{b}, KZxNodes{});
    const auto isListed = [&](const YlmRef<KZxNode>& node) { return std::ranges::count(root->GetNodes(), node) != 0; };
    const struct {
        const char* name;
        YlmRef<KZxNode> node;
        std::function<void()> edit;
    } cases[] = {
        {"removed", reader, [&] { root->Remove(reader); }},
        {"added", stray, [&] { root->Add(stray); }},
    };
    for (const auto& [name, node, edit] : cases) {
        const bool wasListed = isListed(node);
        editor->hasFailed = true;
        for (editor->failsAt = 1; editor->hasFailed; ++editor->failsAt) {
            SCOPED_TRACE(std::string(name) + ", allocation " + std::to_string(editor->failsAt));
            root->DependencyChange(nullptr, false);
            editor->edit = edit;
            root->UpdateMaps();
            const bool listed = isListed(node);
            EXPECT_EQ(root->GetNode(node->GetNodeId(), false) == node, listed);
            EXPECT_EQ(node->GetFragment() == root, listed);
            // Back as it was, for the next allocation to fail.
            if (listed != wasListed)
                listed ? root->Remove(node) : root->Add(node);
        }
    }
}

} // namespace
