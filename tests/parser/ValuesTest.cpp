/*
 * Tests how value objects (reals, integers, booleans, strings and enums) are edited, named,
 * announced, passed on, purged and dumped. The fixture holds one real, w, and a listener that is
 * built before it, so the creation of w is heard and then drained in the constructor. A test acts
 * on a value and then takes the texts heard since the last take, so the order of actions and takes
 * is part of what is checked. The purge and passing tests place stub graph nodes around a real;
 * these report fixed neighbours and compute nothing, so the outcome depends on the graph links
 * alone.
 */
#include <support/Expressions.h>

#include <vexadil/browser/BrowserUtil.h>
#include <vexadil/compute/ComputeContext.h>
#include <vexadil/graph/ParamCacheUpdater.h>
#include <vexadil/graph/Solver.h>
#include <vexadil/object/Events.h>
#include <vexadil/templates/ComplexTemplate.h>
#include <vexadil/values/SimpleValues.h>

#include <Hqx/String.h>
#include <Mvx/NameKey.h>
#include <Qix/Export.h>
#include <Qix/ObjectNameKey.h>

using testing::ElementsAre;
using testing::IsSupersetOf;

namespace {

/// Notes entity events as "<Value=7" (before, with a record), ">" (after) or "created", and export notices likewise.
class Listener : public YlmObjectObserver, public YlmImplements<QixExport> {
public:
    // Subscribes to the whole entity subject rather than to one object, so events of any value
    // that a test makes end up in the same list.
    Listener() : YlmImplements(Ylm::StaticInterfaceSet()) {
        YlmNotifier::NotifyOnEventTo(KZxEntityEvent::GetSubject(), kYlmAllEvents, this);
    }
    // Hands over the texts and leaves the list empty, so each expectation covers just what
    // happened since the previous call.
    Texts Take() { return std::exchange(m_heard, {}); }

private:
    void OnEvent(const YlmEvent* event) override {
        std::wostringstream text;
        // Creation is tested first, because a created event would otherwise be written as a before
        // or after mark.
        text << (event->Event() == KZxEntityEvent::kCreated ? L"created" : event->IsBefore() ? L"<" : L">");
        // Each record adds its name and value directly to the mark, so an event without records
        // stays a bare "<" or ">".
        for (const auto& record : static_cast<const KZxEntityEvent*>(event)->GetEditContext())
            std::visit([&](const auto& value) { text << record->GetName() << L'=' << value; }, record->GetValue());
        m_heard.push_back(Hqx::MakeNarrowString(text.str()));
    }
    void OnParameterChanged(const YlmRef<KZxScalar>&) override { m_heard.emplace_back("export"); }
    void OnParameterRemoved(const YlmRef<KZxScalar>&, std::int32_t) override { m_heard.emplace_back("removed"); }

    Texts m_heard;
};

// Gives a node class neighbours that are fixed at construction, so a test can wire a graph without
// building equations or constraints.
template <class Base>
struct Wired : Base {
    Wired(const YlmRef<KZxFragment>& fragment, KZxNodes inputs, KZxNodes outputs)
        : Base(fragment), inputs(std::move(inputs)), outputs(std::move(outputs)) {}

    // The list is overwritten and not appended to, so whatever the caller had in it is lost.
    void GetDependencies(KZxDependencies* list) const override { list->assign(inputs.begin(), inputs.end()); }
    void GetDependents(KZxDependencies* list) const override { list->assign(outputs.begin(), outputs.end()); }
    HqxResult Compute(KZxComputeContext*) override { return {}; }

    KZxNodes inputs;
    KZxNodes outputs;
};

// A constraint whose consent to a purge can be switched. It starts by refusing.
struct Driver : Wired<KZxDirectedConstraint> {
    using Wired::Wired;
    // Agrees only if its first output is itself going. The switch is tested first, which keeps
    // front() from being called on a driver that was made without outputs and still refuses.
    bool IsPurgeable(const KZxNodeSet& going, KZxNodeSet*) const override {
        return mayGo && going.contains(outputs.front());
    }
    bool mayGo = false;
};

struct CountingSolver : Wired<KZxSolver> {
    using Wired::Wired;
    // Counts the calls instead of dissolving anything, so a test can tell that a solver was told
    // to disband, and how often.
    void Disband() override { ++disbanded; }
    KZxSolverFactory* GetFactory() override { return nullptr; }
    int disbanded = 0;
};

// Copies the parameter's name when it is computed, which makes a recompute after a rename visible
// from outside.
struct NameCache : KZxParamCacheUpdater {
    using KZxParamCacheUpdater::KZxParamCacheUpdater;
    HqxResult Compute(KZxComputeContext*) override {
        name = GetParameter()->GetName();
        return {};
    }
    std::wstring name;
};

class Values : public ExpressionTest {
protected:
    // Drops the notice of the creation of w, which the listener member heard because it is
    // declared earlier.
    Values() { listener.Take(); }

    YlmRef<KZxReal> Real(const std::wstring& name, double value = 0.0, bool internal = false) {
        return Make<KZxReal>(fragment, name, value, false, internal);
    }
    // Puts the fixture's fragment inside a template. Several rules for names and keys change once
    // the fragment has such a container.
    YlmRef<KZxComplexTemplate> Contain(std::uint32_t kind) {
        return Make<KZxComplexTemplate>(HqxGUID(HqxGUID::kUnique), L"Part", fragment, kind);
    }
    void Compute() {
        KZxComputeContext context;
        EXPECT_TRUE(fragment->Compute(&context).IsOk());
    }

    Listener listener;
    const YlmRef<KZxReal> w = MakeReal(L"w", 5.0, mm);
};

// The edit is announced at once, but the value stays 5.0 until the compute brings in 7.0 and sends
// the closing event. An exported parameter sends an export notice at both moments.
TEST_F(Values, AnEditStaysPendingUntilTheCompute) {
    w->SetExportedParameter(true);
    w->EditValue(7.0, true);
    EXPECT_THAT(listener.Take(), ElementsAre("<Value=7", "export"));
    EXPECT_EQ(w->GetValue(), 5.0);
    Compute();
    EXPECT_THAT(listener.Take(), ElementsAre(">", "export"));
    EXPECT_EQ(w->GetValue(), 7.0);
    // The stored value counts in centimetres, so 5.0 reads as 50 mm. The text is still the old one
    // after the compute: an edit replaces the value and leaves the equation alone.
    EXPECT_EQ(TextOf(w->GetRoot()), L"50 mm");
    // Deletes the object itself and not just the handle. Its removal has to reach the export
    // listener.
    delete w.GetTarget();
    EXPECT_THAT(listener.Take(), ElementsAre("removed"));
}

TEST_F(Values, AnEditBackToTheValueWithdrawsTheEarlierOne) {
    w->EditValue(7.0, true);
    w->EditValue(5.0, true);
    EXPECT_FALSE(w->IsEdited());
    // Editing to the present value 5.0 has cleared the mark. The value type is changed before the
    // compute to see that the withdrawn 7.0 does not come back with it.
    w->SetValueType(KZxReal::kMax);
    Compute();
    EXPECT_EQ(w->GetValue(), 5.0);
}

// Editing the integer from 3 to 4 and back to 3 clears the edited mark but keeps 4 as the pending
// value. A later commit therefore still turns 3 into 4.
TEST_F(Values, AnIntegerEditedBackToItsValueOnlyLosesTheMark) {
    const YlmRef<KZxInt> count = Make<KZxInt>(fragment, 3, false);
    count->EditValue(4);
    EXPECT_TRUE(count->IsEdited() && count->GetValue() == 3 && count->GetPendingValue() == 4);
    count->EditValue(3);
    EXPECT_TRUE(!count->IsEdited() && count->GetValue() == 3 && count->GetPendingValue() == 4);
    count->CommitPendingValue();
    EXPECT_EQ(count->GetValue(), 4);
}

TEST_F(Values, AnnounceWhatChangesThem) {
    // Starts from 2, a number other than the 1 that Negate announces in the steps below.
    const auto flag = Make<KZxBool>(fragment, L"flag", KZxBool::KZxBoolValue{2}, true);
    const auto text = Make<KZxSimpleString>(fragment, L"text", L"a", true);
    const auto hidden = Make<KZxBool>(fragment, KZxBool::kFalse);
    // This boolean is made without a name and stays silent at its creation, and setting its export
    // flag is silent too. That is why two "created" texts are expected for three objects.
    hidden->SetExportedParameter(true);
    // Builds a new unit object for each call, so an equal unit is recognised by its content and
    // not by its address.
    const auto setUnit = [&](const KZxUnitComplex& unit) { w->SetUnitType(Make<KZxUnitComplex>(unit).GetTarget()); };
    EXPECT_THAT(listener.Take(), ElementsAre("created", "created"));

    // The steps build on one another and can't be reordered freely. Repeating a value type or
    // setting an equal unit is silent, and so is a move from 0 to 5e-9. A rename puts its record
    // in the after event, unlike the other changes. Muting comes last because it silences the
    // segment for whatever follows.
    const std::pair<std::function<void()>, Texts> steps[] = {
        {[&] { w->SetValue(0.0); }, {"<Value=0", ">"}},
        {[&] { w->SetValue(5e-9); }, {}},
        {[&] { w->SetValueType(KZxReal::kMin); }, {"<ModelValueType=1", "export"}},
        {[&] { w->SetValueType(KZxReal::kMin); }, {}},
        {[&] { setUnit(mm); }, {}},
        {[&] { setUnit(cm); }, {"<Unit=TBD", ">"}},
        {[&] { w->SetKeyParameter(true); }, {"<IsKey=1"}},
        {[&] { w->SetName(L"width"); }, {">Name=width"}},
        {[&] { flag->Negate(); }, {"<Value=1", ">"}},
        {[&] { flag->EditValue(KZxBool::kTrue, true); }, {}},
        {[&] { text->EditValue(L"b"); }, {"<Value=b", ">"}},
        {[&] { hidden->Negate(); }, {"export"}},
        {[&] { segment->SetEventMuted(true), text->SetValue(L"c"); }, {}},
    };
    for (const auto& step : steps) {
        step.first();
        // The distance from the start of the array gives the index of a failing step.
        EXPECT_EQ(listener.Take(), step.second) << "step " << &step - steps;
    }
    // The tiny change of the second step was not announced, yet it was stored.
    EXPECT_EQ(w->GetPendingValue(), 5e-9);
    // The silent edit of the flag has still marked it as edited.
    EXPECT_TRUE(flag->IsEdited() && text->IsEdited());
}

// The handler reads the unit while the events are being sent. At the before event w must still
// hold the old unit, and at the after event already the new one, so the old unit may be deleted
// only after the first of them.
TEST_F(Values, ObserversOfAUnitChangeSeeLiveUnits) {
    std::vector<bool> sawInches;
    EventLog log(KZxEntityEvent::GetSubject());
    log.onEvent = [&](const YlmEvent&) { sawInches.push_back(*w->GetUnitType() == inch); };
    const YlmRef<KZxUnitComplex> old = w->GetUnitType();
    w->SetUnitType(Make<KZxUnitComplex>(inch).GetTarget());
    EXPECT_THAT(sawInches, ElementsAre(false, true));
    // Replacing a unit deletes the old one, so a handle kept from before loses its target.
    EXPECT_TRUE(old.IsTargetDeleted());

    // Setting the unit or root that is already held must not delete it, although replacing
    // normally does.
    w->SetUnitType(w->GetUnitType());
    w->SetRoot(w->GetRoot());
    EXPECT_TRUE(w->GetUnitType() && w->GetRoot());
}

TEST_F(Values, ShowTheirEquationWithTheTypedPrecisionAndPresentNames) {
    KZxExprNumeric* typed = Leaf(25.4, mm);
    typed->SetPrecision(1);
    const YlmRef<KZxReal> sum = Real(L"sum");
    // The equation is built before w is renamed. The text shows "width" because the equation
    // refers to the parameter and looks its name up when it is displayed.
    sum->SetRoot((w + Tree(typed)).node);
    w->SetName(L"width");
    std::wstring text;
    EXPECT_TRUE(sum->GetDisplayValue(manager, text));
    EXPECT_EQ(text, L"width + 25.4 mm");
    // Without a unit manager, or for a real that belongs to no fragment, there is no text and the
    // call returns false.
    EXPECT_FALSE(sum->GetDisplayValue(YlmRef<KZxUnitManager>(), text));
    EXPECT_FALSE(KZxReal().GetDisplayValue(manager, text));
}

TEST_F(Values, RefuseNamesThatAreTakenOrMalformed) {
    Real(L"h0");
    // Each kind of clash has its own code: another parameter, a constant, a function, a unit, and
    // a name with a space. The present name of w counts as taken as well.
    const std::pair<const wchar_t*, HqxResTypeBase> cases[] = {
        {L"w", 0xE01300D0},   {L"h0", 0xE01300D0}, {L"pi", 0xE01300D8},
        {L"sin", 0xE01300D9}, {L"mm", 0xE01300DA}, {L"a b", 0xE01300CF},
    };
    for (const auto& [name, code] : cases)
        EXPECT_EQ(w->SetName(name).Code(), code) << name;

    // In an embedded template a rename reports success without doing anything, even for the taken
    // name h0. A caller has to read the name back to know it.
    Contain(KZxTemplate::kEmbedded);
    EXPECT_TRUE(w->SetName(L"h0").IsOk());
    EXPECT_EQ(fragment->FindVariable(w->GetName()), w);
    EXPECT_EQ(w->GetName(), L"w");
    EXPECT_FALSE(w->AllowTolerance());
}

// An internal parameter gives way when another one wants its name: it moves on to the generated
// name d0, and w takes over KZxVar0.
TEST_F(Values, ARenameEvictsAnInternalHolderAndRefreshesCaches) {
    const YlmRef<KZxReal> internal = Make<KZxReal>(fragment, 0.0, true);
    const YlmRef<KZxReal> known = Real(L"known", 0.0, true);
    // Being registered as a document variable protects this parameter. It is internal too, but its
    // name is refused to others.
    fragment->RegisterDocumentVariable(HqxGUID(HqxGUID::kUnique), known);
    const YlmRef<NameCache> cache = Make<NameCache>(w, fragment);

    EXPECT_FALSE(w->SetName(L"known").IsOk());
    EXPECT_TRUE(w->SetName(internal->GetName()).IsOk());
    // No compute was run here, so SetName itself has brought the cache up to date.
    EXPECT_EQ(cache->name, L"KZxVar0");
    EXPECT_EQ(fragment->FindVariable(L"KZxVar0"), w);
    EXPECT_EQ(fragment->FindVariable(L"d0"), internal);
    EXPECT_TRUE(fragment->FindVariable(L"w").IsNull());
    EXPECT_THAT(w->GetDeleteNominees().Set(), ElementsAre(cache));
}

TEST_F(Values, UnregisterOnlyTheirOwnEntries) {
    const HqxGUID guid(HqxGUID::kUnique);
    const YlmRef<KZxInt> count = Make<KZxInt>(fragment, L"count", 3, false, false);
    // The integer is now listed by name and by guid. The copy that dies at the end of its block
    // carries the same name and must take neither entry with it.
    fragment->RegisterDocumentVariable(guid, count);
    { const KZxInt copy = *count; }
    // A real that is also called count is deleted, and a later one is renamed. Both must leave the
    // entry alone, since it leads to the integer.
    delete Real(L"count").GetTarget();
    const YlmRef<KZxReal> namesake = Real(L"count");
    namesake->SetName(L"other");
    EXPECT_EQ(fragment->FindVariable(L"count"), count);
    EXPECT_EQ(fragment->FindVariable(L"other"), namesake);

    delete count.GetTarget();
    // An empty name takes w out of the name table, just as deletion does for the integer.
    w->SetName(L"");
    EXPECT_TRUE(fragment->FindVariable(L"count").IsNull() && fragment->FindDocumentVariable(guid).IsNull());
    EXPECT_TRUE(fragment->FindVariable(L"w").IsNull());
}

TEST_F(Values, HaveAnObjectTypeAndANameKey) {
    const std::pair<std::uint32_t, std::uint32_t> types[] = {
        {KZxScalar::kLinkedParameter, 0x3004200},
        {KZxScalar::kReferenceValue, 0x3004300},
        {KZxScalar::kUserParameter | KZxScalar::kReferenceValue, 0x3004400},
        {KZxScalar::kUserParameter | KZxScalar::kLinkedParameter, 0x3004500},
        {KZxScalar::kUserParameter | KZxScalar::kInternalParameter, 0x7F00000D},
    };
    for (const auto& [flags, type] : types) {
        // Clears what the previous row set, so each row is tested with its own combination of
        // flags.
        w->ClearFlags();
        w->SetFlag(flags);
        EXPECT_EQ(w->GetObjectType(), type);
    }

    // Supplies the key of the container. It is found through the interfaces of the database, so it
    // has to stay alive while the key is built.
    struct Namer : YlmImplements<QixObjectNameKey> {
        using YlmImplements::YlmImplements;
        bool BuildKey(const YlmRef<KZxObject>&, MvxObjectNameKey& key) override { return key.SetString(L"doc"), true; }
    };
    MvxObjectNameKey key;
    EXPECT_TRUE(w->BuildObjectNameKey(key, true) && key.GetString() == L"w" && !key.GetParentKey());
    Contain(0);
    const Namer namer(database.Interfaces());
    // Inside a template the key gets a parent, where it had none before. The assertion stops the
    // test here, because the next line dereferences that parent.
    ASSERT_TRUE(w->BuildObjectNameKey(key, true));
    EXPECT_EQ(key.GetParentKey()->GetString(), L"doc");
}

// An empty list given to a real that has none adds no attribute, and reading then leaves the
// caller's "mine" untouched. Once there is a list, reading replaces the caller's content, hence
// two entries and not three.
TEST_F(Values, KeepAListOfValuesOnlyOnceGivenOne) {
    std::vector<std::wstring> list{L"mine"};
    w->SetValueList({});
    w->GetValueList(list);
    EXPECT_TRUE(list.size() == 1 && w->GetAttributeChain().IsNull());
    w->SetValueList({L"1 mm", L"2 mm"});
    w->GetValueList(list);
    EXPECT_TRUE(list.size() == 2 && w->HasValueList());
    w->SetValueList({});
    EXPECT_FALSE(w->HasValueList());
}

TEST_F(Values, EachKindRemembersADefaultAndPassesItsValue) {
    const auto check = [&](auto source, auto target) {
        EXPECT_FALSE(source->IsDefaultValue());
        // Caching a default does not change the value. The target matches its default only after
        // the same value has been passed to it.
        target->CacheDefaultValue(source->GetValue());
        EXPECT_FALSE(target->IsDefaultValue());
        source->SetFlag(KZxVariable::kExportedParameter);
        source->PassValue(target, KZxState::PassIn);
        EXPECT_TRUE(target->IsDefaultValue() && target->IsExportedParameter());

        // A plain variable can't take the value, but it still takes over the flags. A null target
        // is ignored.
        const YlmRef<KZxState> stranger = Make<KZxVariable>(fragment);
        source->PassValue(stranger, KZxState::PassIn);
        source->PassValue(nullptr, KZxState::PassIn);
        EXPECT_EQ(stranger->GetFlags(), source->GetFlags());
    };
    check(w, Real(L"other"));
    check(Make<KZxInt>(fragment, 3, false), Make<KZxInt>(fragment, 0, false));
    check(Make<KZxBool>(fragment, KZxBool::kTrue), Make<KZxBool>(fragment, KZxBool::kFalse));
    check(Make<KZxSimpleString>(fragment, L"", L"a", false), Make<KZxSimpleString>(fragment, L"", L"", false));
    // The first number is the highest permitted value and the second the value itself. The limit
    // is inclusive: 5 is accepted by a target whose limit is 5.
    check(Make<KZxEnum>(fragment, 9, 5), Make<KZxEnum>(fragment, 5, 0));

    // The constructor accepts 9 in spite of the limit 5, but a passed value is held to it: 7 is
    // over the limit and becomes 0.
    const YlmRef<KZxEnum> narrow = Make<KZxEnum>(fragment, 5, 9);
    EXPECT_EQ(narrow->GetValue(), 9);
    Make<KZxEnum>(fragment, 9, 7)->PassValue(narrow, KZxState::PassIn);
    EXPECT_EQ(narrow->GetValue(), 0);
}

// Passing out leaves the target internal, unfixed and still a reference, whatever roles w has.
// Passing in clears the reference flag of the target, although w has that flag itself.
TEST_F(Values, APassedRealKeepsItsRoleAndIsFixedInATemplate) {
    const YlmRef<KZxReal> target = Real(L"target", 0.0, true);
    target->SetFlag(KZxReal::kReferenceValue);
    w->SetFlag(KZxReal::kUserParameter | KZxReal::kReferenceValue);
    w->PassValue(target, KZxState::PassOut);
    EXPECT_TRUE(target->IsInternalParameter() && !target->IsUserParameter() && !target->IsFixed());
    EXPECT_TRUE(target->IsFlagOn(KZxReal::kReferenceValue));
    w->PassValue(target, KZxState::PassIn);
    EXPECT_FALSE(target->IsFlagOn(KZxReal::kReferenceValue));

    // The same call on a real in the template segment also fixes it at 5.0 and tells the solver
    // that drives it to disband, once.
    YlmSegment* templates = Ylm::TemplateSegment();
    const auto shared = Ylm::MakeOwned<KZxFragment>(templates);
    auto* formal = Ylm::New<KZxReal>(templates, shared.get(), 0.0, false);
    const auto* solver = Ylm::New<CountingSolver>(templates, shared.get(), KZxNodes(), KZxNodes{formal});
    w->PassValue(formal, KZxState::PassIn);
    EXPECT_TRUE(formal->IsFixed() && formal->GetValue() == 5.0);
    EXPECT_EQ(solver->disbanded, 1);
}

TEST_F(Values, MakeDefaultsAndStartAfresh) {
    const auto zero = YlmRef<KZxReal>::DownCastFrom(w->MakeDefault(fragment));
    EXPECT_TRUE(zero->IsFixed() && !zero->IsInternalParameter() && zero->GetName() == L"KZxVar0");
    EXPECT_EQ(TextOf(zero->GetRoot()), L"0 mm");
    // A real without a unit yields a unitless default, whereas the default made from w keeps
    // millimetres.
    EXPECT_EQ(*Ylm::Cast<KZxReal>(KZxReal().MakeDefault(fragment))->GetUnitType(), unitless);
    const auto integer = YlmRef<KZxInt>::DownCastFrom(KZxInt().MakeDefault(fragment));
    EXPECT_TRUE(integer->IsFixed() && integer->IsInternalParameter() && integer->GetValue() == 0);

    w->SetPrecision(3);
    // Initialize replaces the root and the unit, so an unchanged count shows that the old ones
    // were deleted.
    const std::size_t objects = segment->LiveObjectCount();
    w->Initialize();
    // Three defaults were made before this, beginning with KZxVar0, so the next generated name
    // ends in 3.
    EXPECT_EQ(fragment->FindVariable(L"KZxVar3"), w);
    EXPECT_TRUE(w->GetValue() == 0.0 && !w->HasPrecisionOverride());
    EXPECT_EQ(TextOf(w->GetRoot()), L"0 U");
    EXPECT_EQ(segment->LiveObjectCount(), objects);
}

// Name caches and solvers that read a real don't hold it back. Another reader does, unless it is
// going too.
TEST_F(Values, ARealIsPurgedOnlyWhenNothingThatStaysReadsIt) {
    struct Bridge : KZxQixPqKzBridgeUtil {
        bool IsIgnoredDependent(YlmRef<KZxNode>) override { return true; }
        bool IsWalkBarrier(YlmRef<KZxNode>) override { return false; }
    };
    EXPECT_TRUE(KZxReal().IsPurgeable({}, nullptr));
    Make<NameCache>(w, fragment);
    Make<CountingSolver>(fragment, KZxNodes{w}, KZxNodes());
    EXPECT_TRUE(w->IsPurgeable({}, nullptr));

    const YlmRef<KZxNode> reader = Make<Driver>(fragment, KZxNodes{w}, KZxNodes());
    const YlmRef<KZxNode> progenitor = Real(L"progenitor");
    fragment->SetProgenitorNode(progenitor);
    EXPECT_FALSE(w->IsPurgeable({}, nullptr));
    EXPECT_TRUE(w->IsPurgeable({reader}, nullptr));
    // The set names the fragment's progenitor and not the reader, and that is enough to let w go.
    EXPECT_TRUE(w->IsPurgeable({progenitor}, nullptr));

    // Takes effect simply by existing: while it lives, dependents are ignored and the reader no
    // longer counts.
    const Bridge bridge;
    EXPECT_TRUE(w->IsPurgeable({}, nullptr));
    // This attribute is stronger than the bridge and keeps w in any case.
    Make<KZxNoDeleteAttribute>(w);
    EXPECT_FALSE(w->IsPurgeable({}, nullptr));
}

// A driver is normally not asked. It is asked once the real is a reference or is also the output
// of a solver, and its refusal then keeps the real.
TEST_F(Values, TheDriverOfAReferenceOrSolvedRealHasASayInItsPurge) {
    const YlmRef<Driver> driver = Make<Driver>(fragment, KZxNodes(), KZxNodes{w});
    EXPECT_TRUE(w->IsPurgeable({}, nullptr));
    w->SetFlag(KZxReal::kReferenceValue);
    EXPECT_FALSE(w->IsPurgeable({}, nullptr));
    w->UnsetFlag(KZxReal::kReferenceValue);
    Make<CountingSolver>(fragment, KZxNodes(), KZxNodes{w});
    EXPECT_FALSE(w->IsPurgeable({}, nullptr));
    // The driver agrees only if w is in the set it is given. The caller passes an empty set, so w
    // must have been added to it before the driver was asked.
    driver->mayGo = true;
    EXPECT_TRUE(w->IsPurgeable({}, nullptr));
}

TEST_F(Values, DescribeThemselvesInDumps) {
    using Line = YlmDumpAttrs::Line;
    struct Side : KZxEnum {
        using KZxEnum::KZxEnum;
        const Descriptions* GetValueDescription() const override { return &words; }
        // Returned by pointer, so the table lives in the object. The enum below has limit 1 and
        // value 0, which the dump shows as "right" and "left".
        Descriptions words{{0, L"left"}, {1, L"right"}};
    };
    w->SetKeyParameter(true);
    w->SetValueType(KZxReal::kMedian);
    YlmDumpAttrs attributes;
    w->Dump_Attributes(attributes);
    Make<Side>(fragment, 1, 0)->Dump_Attributes(attributes);
    EXPECT_THAT(attributes.Lines(),
                IsSupersetOf({Line{L"VarName", L"w"}, Line{L"Flags", L"KeyParameter"}, Line{L"%FN7Value", L"5"},
                              Line{L"ComputeType", L"Median"}, Line{L"Precision", L"-1"},
                              Line{L"%FN7UnitSimple", L"KZxUnitSimpleLength"}, Line{L"EnumLimitString", L"right"},
                              Line{L"EnumValueString", L"left"}}));

    std::vector<std::wstring> names;
    // The boolean has no name, and the dump must leave the name out instead of writing a pair of
    // empty quotes.
    Make<KZxBool>(fragment, KZxBool::kTrue)->Dump_Name(names);
    EXPECT_EQ(names.back(), L"TRUE");
    EXPECT_THAT(names, testing::Not(testing::Contains(L"\"\"")));
}

} // namespace
