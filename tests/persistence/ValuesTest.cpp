/*
 * Checks that values, expression trees and their units survive saving and cloning, and that older
 * stored revisions are brought up to date on loading. A test builds objects in the fixture's
 * fragment, may ask through StoreAs for old revisions and field layouts, and calls Reopen, which
 * saves, loads and looks up the fragment, the manager and w again. Other references still name
 * objects from before, so they have to be found anew. Reopen also uses up the options, so a test
 * sets them again for each old load. Further tests store broken trees or bytes and check what the
 * load makes of them.
 */
#include <support/Expressions.h>
#include <support/ExternalModule.h>

#include <vexadil/expr/ExprTerm.h>
#include <vexadil/graph/Solver.h>
#include <vexadil/units/ParserUtil.h>
#include <vexadil/values/SimpleValues.h>

#include <Ojx/CloneContext.h>
#include <Qix/Export.h>
#include <Qix/Migration.h>
#include <Ylm/Migration.h>

using testing::ElementsAre;
using testing::HasSubstr;
using testing::StartsWith;

namespace {

struct MigrationLog : YlmImplements<QixMigration> {
    using YlmImplements::YlmImplements;
    void OnMigrated(std::int32_t change) override { changes.push_back(change); }
    std::vector<std::int32_t> changes;
};

/// Reads the real named "w".
struct SolverOfW : KZxSolver {
    YLM_DECLARE_CLASS(SolverOfW, KZxSolver)
    using KZxSolver::KZxSolver;
    void GetDependencies(KZxDependencies* list) const override {
        list->emplace_back(GetFragment()->FindVariable(L"w"));
    }
    void GetDependents(KZxDependencies*) const override {}
    HqxResult Compute(KZxComputeContext*) override { return {}; }
    void Disband() override { ++disbanded; }
    KZxSolverFactory* GetFactory() override { return nullptr; }
    int disbanded = 0;
};
REGISTER_TEST_CLASS(SolverOfW);

class StoredValues : public ExpressionTest {
protected:
    // The lookup function is shared by the whole process; without the reset, later tests would
    // still get their manager through this fixture's function.
    ~StoredValues() override { KZxUnitManager::OverrideLookupFunction(nullptr); }

    /// Makes the next saves write that level of every `T` as an older program did.
    template <class T>
    void StoreAs(std::uint16_t revision, std::function<void(const T&, YlmStream&)> fields = {}) {
        options.revisions[YlmMeta<T>::Get()] = revision;
        // A writer left from an earlier call is dropped first. Without fields only the revision
        // number is lowered, and the normal writer still writes the level.
        options.writers.erase(YlmMeta<T>::Get());
        if (!fields)
            return;
        // The fields are copied into the writer, which runs only at the next save, after this call
        // has returned.
        options.writers[YlmMeta<T>::Get()] = [fields](const YlmVMeta* object, YlmStream& stream) {
            SaveBaseOnly(object, stream);
            fields(*static_cast<const T*>(object), stream);
        };
    }
    void StoreRealsAs(std::uint16_t revision) {
        // From revision 5 on, the present layout is kept under the older number. Below that, the
        // level ends after the pending value, without the compute type and the precision.
        if (revision >= 5)
            return StoreAs<KZxReal>(revision);
        StoreAs<KZxReal>(revision, [](const KZxReal& real, YlmStream& stream) {
            stream._WriteHelper(real.GetUnitType());
            stream._WriteHelper(real.GetRoot());
            stream.Write(real.GetNominalValue());
            stream.Write(real.GetPendingValue());
        });
    }
    void StoreNumbersAs(std::uint16_t revision) {
        // The old level ends with the precision; the value format is not written.
        StoreAs<KZxExprNumeric>(revision, [](const KZxExprNumeric& number, YlmStream& stream) {
            stream.Write(number.GetCoreValue());
            stream.Write(number.GetPrecision());
        });
    }

    /// Afterwards the options are back to the present format, and the members name the loaded objects.
    void Reopen() {
        // The options are emptied before the reload starts, so they are reset even if the load
        // throws.
        Reload(std::exchange(options, {}));
        fragment = segment->First<KZxFragment>();
        manager = segment->First<KZxUnitManager>();
        w = Find(L"w");
    }
    template <class T = KZxReal>
    YlmRef<T> Find(const std::wstring& name) {
        return YlmRef<T>::DownCastFrom(fragment->FindVariable(name));
    }
    Texts LastTokens(const YlmRefBase& object, std::size_t count) {
        const Texts tokens = TokensOf(object);
        return {tokens.end() - static_cast<std::ptrdiff_t>(count), tokens.end()};
    }
    static void ServeTheSegmentsManager() {
        // Answers each lookup with the manager in the object's own segment, so code that runs
        // during a load finds the manager being loaded with it. It stays in force until the
        // fixture is destroyed.
        KZxUnitManager::OverrideLookupFunction([](YlmRef<YlmIDed> object) -> YlmRef<KZxUnitManager> {
            return Ylm::SegmentOf(object)->First<KZxUnitManager>();
        });
    }
    /// A real whose equation is one inch, as long as an inch used to be.
    void MakeOldInch(const std::wstring& name, const KZxUnitComplex& unit) { MakeReal(name, 2.5400051, unit); }

    YlmSaveOptions options;
    // Lengths are held in centimetres whatever the unit shown, so this 2.5 reads as 25 mm.
    YlmRef<KZxReal> w = MakeReal(L"w", 2.5, mm);
};

TEST_F(StoredValues, WriteTheirFieldsInOrder) {
    const auto index = StartsWith("@");
    w->SetKeyParameter(true);
    w->EditValue(4.0, false);
    w->SetValueType(KZxReal::kMedian);
    EXPECT_THAT(LastTokens(w, 8), ElementsAre("\"w\"", "u32:1", index, index, "2.5", "4", "u16:3", "u16:65535"));
    const auto count = Make<KZxInt>(fragment, 3, false);
    count->EditValue(4);
    EXPECT_THAT(LastTokens(count, 2), ElementsAre("u32:3", "u32:4"));
    EXPECT_THAT(LastTokens(Make<KZxEnum>(fragment, 5, 2), 2), ElementsAre("u16:5", "u16:2"));
    EXPECT_THAT(LastTokens(Make<KZxBool>(fragment, KZxBool::kTrue), 1), ElementsAre("u8:1"));

    const auto constant = Make<KZxExprConstant>(&mm, 1.5, L"k");
    constant->SetValueFormat(KZxUnit::kFeetAndInches);
    EXPECT_THAT(TokensOf(constant), ElementsAre(index, "1.5", "u16:65535", "u32:2", "\"k\""));
    EXPECT_THAT(TokensOf(External(L"M:f", {w})), ElementsAre(index, "u32:805306370", "u32:1", "u32:1", "u32:2147483648",
                                                             index, "u32:25", "\"M\"", "\"f\"", "u32:4294967295"));
    // A null variable is stored as index 0.
    EXPECT_THAT(TokensOf(Make<KZxExprTerm>(nullptr, 0.5)), ElementsAre("@0", "0.5"));
}

TEST_F(StoredValues, EveryKindSurvivesASaveAndAClone) {
    KZxExprNumeric* typed = Leaf(1.5, inch);
    typed->SetValueFormat(KZxUnit::kFractionalInches);
    typed->SetPrecision(1);
    const Tree constant = Make<KZxExprConstant>(&mm, 7.0, L"k").GetTarget();
    // The tree mixes many node kinds and reads w four times: in the sum, in kMax, after the % and
    // in the external call. GetParametersUsed below must list each of these, hence four entries of
    // w.
    const Tree equation =
        -Paren(w + Tree(typed)) * Power(constant, Number(2)) / Call(kMax, {w, Number(3)}) % w - External(L"M:f", {w});
    const std::wstring text = TextOf(equation);
    const YlmRef<KZxReal> original = MakeReal(L"real", 5.0, inch);
    original->SetRoot(equation.node);
    original->EditValue(4.0, false);
    original->SetValueType(KZxReal::kMax);
    original->SetPrecision(3);
    original->SetKeyParameter(true);
    original->SetValueList({L"1 in", L"2 in"});
    original->CacheDefaultValue(5.0);
    Make<KZxNoDeleteAttribute>(original);
    Make<KZxInt>(fragment, L"count", 3, false, false)->EditValue(4);
    Make<KZxBool>(fragment, L"flag", KZxBool::kTrue, true);
    Make<KZxSimpleString>(fragment, L"text", L"words", true);
    Make<KZxEnum>(fragment, 5, 2);
    Make<KZxExprTerm>(w, 0.5);

    Reopen();
    // Each check runs on the loaded object and on a clone of it. Fragment and w are shared with
    // the clone, so its equation still reads the same w.
    const auto both = [&](auto loaded) { return std::array{loaded, CloneOf(loaded, {fragment, w})}; };
    for (const YlmRef<KZxReal>& real : both(Find(L"real"))) {
        KZxReals used;
        real->GetRoot()->GetParametersUsed(&used, nullptr);
        EXPECT_EQ(used, KZxReals(4, w));
        EXPECT_EQ(TextOf(real->GetRoot()), text);
        EXPECT_EQ(*real->GetUnitType(), inch);
        EXPECT_EQ(std::tuple(real->GetValue(), real->GetPendingValue(), real->GetValueType(), real->GetPrecision()),
                  std::tuple(5.0, 4.0, KZxReal::kMax, 3));
        EXPECT_TRUE(real->IsEdited() && real->IsKeyParameter() && real->HasValueList() && real->IsDefaultValue());
        EXPECT_FALSE(real->IsPurgeable({}, nullptr));
    }
    for (const auto& count : both(Find<KZxInt>(L"count")))
        EXPECT_TRUE(count->GetValue() == 3 && count->GetPendingValue() == 4);
    for (const auto& flag : both(Find<KZxBool>(L"flag")))
        EXPECT_EQ(flag->GetValue(), KZxBool::kTrue);
    for (const auto& string : both(Find<KZxSimpleString>(L"text")))
        EXPECT_EQ(string->GetValue(), L"words");
    for (const auto& choice : both(segment->Objects<KZxEnum>().at(0)))
        EXPECT_THAT(LastTokens(choice, 2), ElementsAre("u16:5", "u16:2"));
    for (const auto& term : both(segment->Objects<KZxExprTerm>().at(0)))
        EXPECT_TRUE(term->GetVariable() == w && term->GetCoefficient() == 0.5);
}

TEST_F(StoredValues, ACloneIsRenamedUnlessItsFragmentOrItsContextKeepsTheName) {
    const YlmRef<KZxReal> beside = CloneOf(w, {fragment});
    EXPECT_EQ(Find(L"d0"), beside);
    EXPECT_NE(beside->GetRoot(), w->GetRoot());

    const YlmRef<KZxFragment> whole = CloneOf(fragment);
    EXPECT_EQ(whole->FindVariable(L"w")->GetName(), L"w");
    EXPECT_EQ(whole->FindVariable(L"w")->GetFragment(), whole);

    const YlmRef<KZxFragment> other = Make<KZxFragment>();
    // With this context the clone goes into another fragment under its old name. The mapping must
    // be given before CloneObjects, which uses it to place the clone.
    KZxSheetMetalParameterCloneContext keeping(true);
    YlmCloneCommander commander(&keeping);
    commander.Add(w);
    commander.Map(fragment, other);
    commander.CloneObjects();
    EXPECT_EQ(other->FindVariable(L"w"), commander.CloneOf(w));
}

TEST_F(StoredValues, AnExternalCallCarriesItsSourceThroughATemplate) {
    OneModuleHost<QixExternalFunctionMgr> host(database.Interfaces());
    host.sources[L"Area"] = L"a * b";
    const auto cloneInto = [](YlmSegment* target, const KZxExprExternalFunctionOp* call) {
        YlmCloneCommander commander;
        commander.Add(call);
        commander.Map(Ylm::SegmentOf(call), target);
        commander.CloneObjects();
        return YlmOwned(commander.CloneOf(call).GetTarget());
    };
    // On the way into the template segment, the text after the bar is replaced: "stale" gives way
    // to the host's source "a * b".
    const auto inTemplate = cloneInto(Ylm::TemplateSegment(), External(L"Tools.Math|stale:Area", {}));
    EXPECT_EQ(inTemplate->GetNameAfterBar(), L"a * b");
    // With the host's sources emptied, the text can only come from the call. Cloning out of the
    // template hands it back to the host and leaves a call without a bar.
    host.sources.clear();
    EXPECT_TRUE(cloneInto(segment, inTemplate.get())->IsEqual(External(L"Tools.Math:Area", {})));
    EXPECT_EQ(host.sources[L"Area"], L"a * b");
}

TEST_F(StoredValues, RealsLoadFromTheirOldClassNames) {
    for (const HqxGUID alias :
         {HqxGUID("90874D29-D1F8-11D0-BCCA-080009DC6306"), HqxGUID("90874D30-D1F8-11D0-BCCA-080009DC6306"),
          HqxGUID("90874D31-D1F8-11D0-BCCA-080009DC6306")}) {
        EXPECT_EQ(YlmMetaType::Get(&alias)->GetObjectSize(), sizeof(KZxReal));
        options.storedClasses[w] = alias;
        Reopen();
        EXPECT_EQ(w->GetMeta(), YlmMeta<KZxReal>::Get());
        EXPECT_EQ(w->GetValue(), 2.5);
    }
}

TEST_F(StoredValues, BadNamesOfRealsAndIntegersAreReplaced) {
    const std::wstring stem = KZxUnitParserUtil::GetUnknownVariableName();
    // Number 1 is taken, so the bad names get the next free ones in turn: "2 bad" becomes the stem
    // with 2 and "3 bad" the stem with 3. A KZxBool keeps its name.
    MakeReal(stem + L"1", 1.0, mm);
    MakeReal(L"2 bad", 2.0, mm);
    Make<KZxInt>(fragment, L"3 bad", 3, false, false);
    Make<KZxBool>(fragment, L"4 bad", KZxBool::kTrue, false);
    Reopen();
    EXPECT_EQ(Find(stem + L"2")->GetValue(), 2.0);
    EXPECT_EQ(Find<KZxInt>(stem + L"3")->GetValue(), 3);
    EXPECT_TRUE(Find(L"2 bad").IsNull() && Find<KZxBool>(L"4 bad").HasTarget());
}

TEST_F(StoredValues, OldRealsGetASoundComputeTypeAndPrecision) {
    // Revision 4 is written without either field, so both load as 0. At revision 5, type 3 with
    // precision 15 is kept, while 7 with 16 falls back to 0 for both; at 6 the same pair is kept.
    // The type comes back as a signed 16-bit number: 0x8000 is read as -32768.
    const struct {
        std::uint16_t revision;
        int type, precision, loadedType, loadedPrecision;
    } cases[] = {{4, 2, 3, 0, 0}, {5, 3, 15, 3, 15}, {5, 7, 16, 0, 0}, {6, 7, 16, 7, 16}, {8, 0x8000, -2, -0x8000, -2}};
    for (const auto& each : cases) {
        w->SetValueType(KZxReal::EComputeType{each.type});
        w->SetPrecision(static_cast<std::int16_t>(each.precision));
        w->SetFlag(KZxReal::kReferenceValue | KZxReal::kInternalParameter);
        StoreRealsAs(each.revision);
        Reopen();
        EXPECT_EQ(std::pair(int{w->GetValueType()}, w->GetPrecision()),
                  std::pair(each.loadedType, each.loadedPrecision));
        EXPECT_EQ(w->IsInternalParameter(), each.revision >= 5);
    }
}

TEST_F(StoredValues, AnOldRealWithoutAnEquationGetsItsValueAsOne) {
    const KZxUnitComplex documentLength(KZxLengthDocDef(), true);
    const auto reopenBare = [&](std::uint16_t revision) {
        w->SetUnitType(Make<KZxUnitComplex>(documentLength).GetTarget());
        w->SetRoot(nullptr);
        StoreRealsAs(revision);
        Reopen();
        return w->GetRoot();
    };
    // Revision 8 leaves the equation missing; revision 7 builds a number from the value. Without a
    // manager lookup that number keeps the document's length unit; with one, the stored 2.5 reads
    // as 25 mm.
    EXPECT_EQ(reopenBare(8), nullptr);
    EXPECT_EQ(*reopenBare(7)->Unit(), documentLength);
    ServeTheSegmentsManager();
    const Tree number = reopenBare(7);
    EXPECT_EQ(TextOf(number), L"25 mm");
}

TEST_F(StoredValues, ValuesFromBeforeNamesAndFlagsLoad) {
    for (const YlmRef<KZxScalar>& old : {YlmRef<KZxScalar>(Make<KZxBool>(fragment, L"flag", KZxBool::kTrue, true)),
                                         YlmRef<KZxScalar>(Make<KZxSimpleString>(fragment, L"text", L"words", true))})
        old->SetExportedParameter(true);
    w->SetInvisible();
    w->SetRoot(Call(kSin, {Number(1)}).node);
    // Here only the revision number changes: a bool or string of revision 0 loses its name on
    // loading and becomes an internal parameter.
    StoreAs<KZxBool>(0);
    StoreAs<KZxSimpleString>(0);
    // A scalar of revision 0 has a name but no flags, so the hidden w loads as visible.
    StoreAs<KZxScalar>(0, [](const KZxScalar& scalar, YlmStream& stream) { stream.Write(scalar.GetName()); });
    // No fields are written, so the function is not known after the load and the sine of 1 reads
    // back as its bare argument, "(1 U)".
    StoreAs<KZxExprFunctionOp>(0, [](const KZxExprFunctionOp&, YlmStream&) {});
    Reopen();

    const KZxScalar* flag = segment->First<KZxBool>();
    const KZxScalar* text = segment->First<KZxSimpleString>();
    for (const KZxScalar* old : {flag, text})
        EXPECT_TRUE(old->GetName().empty() && old->IsInternalParameter() && !old->IsUserParameter());
    EXPECT_TRUE(flag->IsExportedParameter() && !text->IsExportedParameter());
    EXPECT_TRUE(w->IsVisible());
    EXPECT_EQ(TextOf(w->GetRoot()), L"(1 U)");

    StoreAs<KZxVariable>(0);
    const std::optional<HqxException> refusal = ExceptionOf([&] { Reopen(); });
    ASSERT_TRUE(refusal);
    EXPECT_EQ(std::tuple(refusal->Code(), refusal->File(), refusal->Line()),
              std::tuple(0xE00203ED, std::string("YlmMeta\\metaVariable"), 337));
}

TEST_F(StoredValues, OldInchesAreCorrected) {
    MakeOldInch(L"one", inch);
    MakeOldInch(L"metric", cm);
    // The equation of w holds an inch number and reads "one", so correcting them reaches the
    // solver that depends on w.
    w->SetRoot((Find(L"one") + Number(1, inch)).node);
    Make<SolverOfW>(fragment);
    const MigrationLog log(database.Interfaces());
    StoreRealsAs(2);
    StoreNumbersAs(2);
    Reopen();
    EXPECT_EQ(Find(L"one")->GetValue(), 2.5400051);

    // Revision 1 is corrected where revision 2 was not, and of the two reals only the one in
    // inches: 2.5400051 becomes 2.54 for "one", while "metric" keeps the same number.
    StoreRealsAs(1);
    StoreNumbersAs(1);
    Reopen();
    EXPECT_NEAR(Find(L"one")->GetValue(), 2.54, 1e-12);
    EXPECT_TRUE(Find(L"one")->IsEdited());
    EXPECT_EQ(Find(L"metric")->GetValue(), 2.5400051);
    EXPECT_EQ(w->GetValue(), 2.5);
    EXPECT_EQ(segment->First<SolverOfW>()->disbanded, 1);

    // Now stored in the present format, the corrected values are not touched again: three loads
    // have reported one change.
    Reopen();
    EXPECT_NEAR(ValueOf(Find(L"one")->GetRoot()), 2.54, 1e-12);
    EXPECT_THAT(log.changes, ElementsAre(2));
}

TEST_F(StoredValues, OldInchesStayWhileTheOldInchIsAskedFor) {
    InFreshProcess([&] {
        // A process of its own keeps the variable away from the other tests.
        setenv("R1INCH", "1", 1);
        MakeOldInch(L"one", inch);
        const MigrationLog log(database.Interfaces());
        StoreRealsAs(1);
        StoreNumbersAs(1);
        Reopen();
        EXPECT_EQ(ValueOf(Find(L"one")->GetRoot()), 2.5400051);
        EXPECT_TRUE(Find(L"one")->GetValue() == 2.5400051 && !Find(L"one")->IsEdited() && log.changes.empty());
    });
}

TEST_F(StoredValues, AnOldNumberInTheDocumentsInchGetsThatUnit) {
    const YlmRef<KZxUnitSimple> replaced = CurrentSystem()->Length();
    CurrentSystem()->ReplaceUnit(Make<KZxUnitInch>());
    Ylm::Delete(replaced);
    MakeOldInch(L"one", KZxUnitComplex(KZxLengthDocDef(), true));
    ServeTheSegmentsManager();
    const MigrationLog log(database.Interfaces());
    // Giving the number its own inch must neither leave an object behind nor lose one.
    const std::size_t objects = segment->LiveObjectCount();
    StoreNumbersAs(0);
    Reopen();
    EXPECT_NEAR(ValueOf(Find(L"one")->GetRoot()), 2.54, 1e-12);
    EXPECT_EQ(*Find(L"one")->GetRoot()->Unit(), inch);
    EXPECT_THAT(log.changes, ElementsAre(2));
    EXPECT_EQ(segment->LiveObjectCount(), objects);
}

TEST_F(StoredValues, OldExportedParametersAreMadeKnownToTheHost) {
    struct Exporter : YlmImplements<QixExport> {
        using YlmImplements::YlmImplements;
        // Only a scalar that is neither exported nor pending may be passed on, and only once over
        // both loads, so names ends up with "new" alone.
        bool IsExported(const YlmRef<KZxScalar>& scalar) override { return scalar->GetName() == L"known"; }
        bool IsExportPending(const YlmRef<KZxScalar>& scalar) override { return scalar->GetName() == L"pending"; }
        void SetExported(const YlmRef<KZxScalar>& scalar, bool) override { names.push_back(scalar->GetName()); }
        std::vector<std::wstring> names;
    } exporter(Ylm::StaticInterfaceSet());
    for (const wchar_t* name : {L"known", L"pending", L"new"})
        MakeReal(name, 1.0, mm)->SetExportedParameter(true);
    for (const std::uint16_t revision : {7, 6}) {
        StoreRealsAs(revision);
        Reopen();
    }
    EXPECT_THAT(exporter.names, ElementsAre(L"new"));
}

TEST_F(StoredValues, OldRealsThatReadOthersAreQueuedForTheHostInAPartsSegment) {
    struct HostMigrator : YlmSegmentMigrator {
        HostMigrator() : YlmSegmentMigrator(L"Host") { TakeQueue<KZxReal>(3); }
        void Migrate(YlmSegmentMigrationContextYlmRef* context) override { queued += context->Objects(); }
        std::uint32_t queued = 0;
    } migrator;
    MakeReal(L"twice", 5.0, mm)->SetRoot((w * Number(2)).node);
    StoreRealsAs(3);
    // Both segments get the same two reals, but of the four loaded only one is queued: the one
    // that reads w, and in just one of the segments, which differ by name.
    for (const wchar_t* name : {L"PmPQSegment2", L"PmPQSegment"})
        Ylm::LoadSegment(*database.CreateSegment(name), Ylm::SaveSegment(*segment, options));
    EXPECT_EQ(migrator.queued, 1u);
}

TEST_F(StoredValues, TreesThatCouldNotBeEvaluatedAreRefused) {
    w->SetRoot((Number(1) + Call(kSin, {w})).node);
    // The first parameter serves only to pick T, the level whose fields are replaced. The writer
    // may capture by reference, since the save happens before this lambda returns.
    const auto failureWith = [&]<class T>(const T*, std::function<void(YlmStream&)> fields) {
        options = {};
        StoreAs<T>(0, [&](const T&, YlmStream& stream) { fields(stream); });
        return LoadFailure(Ylm::SaveSegment(*segment, options));
    };
    const auto refersTo = [](YlmRefBase target) { return [target](YlmStream& stream) { stream.Write(target); }; };
    const auto holdsNull = [](YlmStream& stream) { YlmStreamOut(stream, std::vector<YlmOwned<KZxExprTree>>(1)); };
    EXPECT_THAT(failureWith(w->GetRoot(), refersTo({})), HasSubstr("no unit"));
    EXPECT_THAT(failureWith(segment->First<KZxExprBinaryOp>(), refersTo({})), HasSubstr("lacks an operand"));
    EXPECT_THAT(failureWith(segment->First<KZxExprVarLenOp>(), holdsNull), HasSubstr("lacks an operand"));
    EXPECT_THAT(failureWith(segment->First<KZxExprVariable>(), refersTo(fragment)), HasSubstr("wrong class"));
}

TEST_F(StoredValues, TreesThatCouldNotBeLoadedAgainAreNotSaved) {
    // A node deleted from under its tree leaves a null where the load expects a unit or an operand.
    struct Case {
        std::function<YlmRefBase(KZxExprTree&)> doomed;
        const char* problem;
    };
    const Case cases[] = {
        {[](KZxExprTree& sum) { return YlmRefBase(sum.Unit()); }, "no unit"},
        {[](KZxExprTree& sum) { return YlmRefBase(sum.GetOperands()[1].get()); }, "lacks an operand"},
        {[](KZxExprTree& sum) { return YlmRefBase(sum.GetOperands()[1]->GetOperands()[0].get()); }, "lacks an operand"},
    };
    for (const auto& [doomed, problem] : cases) {
        // A new tree replaces the one damaged in the previous pass, and it is saved while still
        // whole; those bytes have to load afterwards.
        w->SetRoot((Number(1) + Call(kSin, {w})).node);
        const YlmBytes before = Ylm::SaveSegment(*segment);
        Ylm::Delete(doomed(*w->GetRoot()));
        const std::optional<HqxException> refusal = ExceptionOf([&] { Ylm::SaveSegment(*segment); });
        ASSERT_TRUE(refusal) << problem;
        EXPECT_THAT(refusal->what(), HasSubstr(problem));
        EXPECT_THAT(refusal->what(), HasSubstr("to be loaded again"));
        EXPECT_EQ(LoadFailure(before), "");
    }
}

TEST_F(StoredValues, WhateverLoadsFromADamagedStreamIsSafeToUse) {
    const YlmRef<KZxReal> real = MakeReal(L"real", 1.0, inch);
    KZxExprNumeric* fraction = Leaf(1.5, inch);
    fraction->SetValueFormat(KZxUnit::kFractionalInches);
    fraction->SetPrecision(2);
    real->SetRoot(Call(kInUnits, {Power(w, Number(2)) * fraction, Number(1, degree)}, &mm).node);
    Ylm::Delete(manager);

    const YlmBytes good = Ylm::SaveSegment(*segment);
    KZxUnitDisplaySettings settings;
    settings.SetReuseInitialPrecision(true);
    const KZxUnitContext context(nullptr, nullptr, &settings, nullptr);
    for (std::size_t position = 0; position < good.size(); ++position) {
        // 0x01 flips the lowest bit and 0x7E the six bits between it and the highest: 0x41 becomes
        // 0x40 or 0x3F.
        for (const int flip : {0x01, 0x7E}) {
            YlmBytes damaged = good;
            damaged[position] ^= flip;
            // Sealed after the change, so that the seal is made over the damaged bytes and the
            // load goes on to read them.
            Ylm::SealStream(damaged);
            segment->Clear();
            // A refusal is as good as a load here. What counts is that each tree left in the
            // segment can be evaluated, checked for units and printed; the results themselves are
            // not compared.
            ExceptionOf([&] { Ylm::LoadSegment(*segment, damaged); });
            for (const YlmRef<KZxExprTree>& tree : segment->Objects<KZxExprTree>()) {
                double value = 0.0;
                KZxUnitComplex unit;
                std::wstring text;
                tree->CoreEvaluate(value, nullptr);
                tree->UnitEvaluate(segment, unit, false);
                tree->ReconstructString(context, text);
            }
        }
    }
    TakeAlerts();
}

TEST_F(StoredValues, TheDeepestTreeCanBeStoredClonedAndUsed) {
    Tree sum = Number(1, cm);
    // Each step puts the sum so far under a new operator, one level deeper. Starting from a lone
    // number at depth 1, the tree ends at kMaxDepth with as many terms of 1 cm, which add up to
    // 2000.
    for (std::uint32_t depth = 1; depth < KZxExprTree::kMaxDepth; ++depth)
        sum = sum + Number(1, cm);
    w->SetRoot(sum.node);
    Reopen();
    // The copy has gone through a save, a clone and a deep clone, each of which has to manage the
    // full depth.
    const YlmOwned<KZxExprTree> copy(CloneOf(w, {fragment})->GetRoot()->DeepCloneExpression(segment));
    KZxUnitComplex unit;
    EXPECT_EQ(ValueOf(copy.get()), 2000.0);
    EXPECT_EQ(copy->UnitEvaluate(segment, unit, false), KZxUnit::kEvalSuccess);
    EXPECT_EQ(copy->Linearity(), KZxExprTree::kConstant);
    EXPECT_EQ(TextOf(copy.get()), TextOf(w->GetRoot()));
}

} // namespace
