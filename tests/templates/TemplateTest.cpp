/*
 * Computes templates, which are fragments with formal arguments, both directly and through
 * instances placed in another fragment. For one computation the actual states are carried into the
 * formals, the fragment runs as a nested compute, and the results are carried back, after which
 * the formals fall back to their defaults. The tests follow that path through success, errors,
 * interrupts, exceptions and recursion, and check that the shared context and fragment are left
 * ready for the next run. The remaining ones cover who owns a template's parts and how names,
 * associations and arguments are kept.
 */
#include <support/GraphHost.h>

#include <vexadil/compute/ComputeContext.h>
#include <vexadil/graph/Instance.h>
#include <vexadil/graph/StopNode.h>
#include <vexadil/templates/DesignUnit.h>
#include <vexadil/values/Real.h>

#include <Ojx/NameTable.h>

namespace {

// The identifier of a message whose text, "Object", becomes the name of the builtin template
// below.
constexpr std::uint32_t kObjectMessage = 0x601300D2;

/// The template computes y = 2x, and x has the default 1. Its instance reads a and writes b.
class ComplexTemplate : public GraphTest {
protected:
    // The order in which arguments are added is their index: x is 0 and y is 1, which is how the
    // instance's states a and b are matched to them.
    ComplexTemplate() {
        doubler->AddArg(input);
        doubler->AddArg(Make<KZxTemplateArg>(YlmMeta<KZxReal>::Get(), Vexadil::kOutputArg, y, nullptr));
        step->onCompute = [this](KZxComputeContext* running) {
            wasNested = running->IsNestedCompute();
            y->SetValue(2 * x->GetValue());
            // A failing step marks itself sick, so the tests can see whether the template heals
            // its fragment afterwards.
            if (!innerResult.IsOk())
                step->SetSick();
            return innerResult;
        };
        instance = Make<KZxInstance>(root, doubler);
        instance->SetState(0, a);
        instance->SetState(1, b);
    }

    YlmRef<KZxReal> Real(const YlmRef<KZxFragment>& fragment, double value) {
        return Make<KZxReal>(fragment, value, false);
    }

    // The members are initialized in this order and use the ones above them: the fragment comes
    // from the template, the inner states from the fragment, and the argument and step from those
    // states.
    YlmRef<KZxComplexTemplate> doubler = Make<KZxComplexTemplate>(GuidFromName("doubler"), L"Doubler", nullptr, 0);
    YlmRef<KZxFragment> inside = doubler->GetFragment();
    YlmRef<KZxReal> x = Real(inside, 0), y = Real(inside, 0), one = Real(inside, 1), a = Real(root, 3),
                    b = Real(root, 0);
    YlmRef<KZxTemplateArg> input = Make<KZxTemplateArg>(YlmMeta<KZxReal>::Get(), Vexadil::kInputArg, x, one);
    YlmRef<TestConstraint> step = Make<TestConstraint>(inside, KZxNodes{x}, KZxNodes{y});
    YlmRef<KZxInstance> instance;
    KZxComputeContext context;
    HqxResult innerResult;
    bool wasNested = false;
};

TEST_F(ComplexTemplate, ComputesItsFragmentForAnInstance) {
    // The 3 in a goes into x, the step makes y 6, and that reaches b. Afterwards x is back at its
    // default 1, so nothing of the instance stays in the shared fragment.
    EXPECT_TRUE(root->Compute(&context).IsOk());
    EXPECT_EQ(b->GetValue(), 6);
    EXPECT_EQ(x->GetValue(), 1);
    EXPECT_TRUE(wasNested && !context.IsNestedCompute());

    a->EditValue(5, true);
    root->ComputeMinimum(&context, nullptr);
    EXPECT_EQ(b->GetValue(), 10);

    a->EditValue(7, true);
    // An interrupt passes through to the caller. The instance turns comatose and b keeps 10
    // instead of getting 14.
    innerResult = HqxError(kHqxUserInterrupt, "Test", 1);
    EXPECT_TRUE(root->ComputeMinimum(&context, nullptr).IsUserInterrupt());
    EXPECT_TRUE(instance->IsComatose());
    EXPECT_EQ(b->GetValue(), 10);

    // Any other error, like this one, stays inside: the outer compute succeeds, the output 14 is
    // still carried to b, and the step that made itself sick is healthy again.
    innerResult = HqxError(0xE0130001, "Test", 1);
    EXPECT_TRUE(root->Compute(&context).IsOk());
    EXPECT_EQ(b->GetValue(), 14);
    EXPECT_TRUE(step->IsHealthy() && b->IsHealthy());
}

TEST_F(ComplexTemplate, ComputesDirectlyUpToItsStopNode) {
    // The stop node is made between the two calls to Show, so the step comes before it and the
    // other constraint after it. The latter must not run.
    browser.Show(step);
    Make<KZxStopNode>(inside);
    const auto below = Make<TestConstraint>(inside);
    browser.Show(below);
    const auto formal = Make<TestState>(inside), actual = Make<TestState>(root, 4.0);
    doubler->AddArg(Make<KZxTemplateArg>(YlmMeta<TestState>::Get(), Vexadil::kReturnedArg, formal, nullptr));
    step->outputs.push_back(formal);
    step->onCompute = [&](KZxComputeContext* running) {
        // The formal starts from the actual 4 and gets 1 because a direct update is not nested,
        // which makes 5. As a nested compute it would end at 104.
        formal->value += running->IsNestedCompute() ? 100 : 1;
        return HqxResult();
    };

    // A null actual, here the one for y, is accepted and simply receives nothing.
    EXPECT_TRUE(doubler->Update(&context, {a, nullptr, actual}).IsOk());
    EXPECT_EQ(actual->value, 5);
    EXPECT_EQ(formal->GetFlags(), 0u);
    EXPECT_EQ(below->computeCount, 0);
    // The fragment counts as up to date even though what lies below the stop node was not
    // computed.
    EXPECT_EQ(inside->GetFragmentState(false), KZxFragment::kStateUpToDate);

    // The fragment is handed back to the caller, and a template without one reports that it has
    // nothing to compute.
    EXPECT_EQ(doubler->DisconnectFragment(), inside);
    EXPECT_EQ(doubler->Compute(&context, {a, b}).Code(), kKZxNothingToCompute);
}

TEST_F(ComplexTemplate, KeepsNothingOfAnInstanceWhenItsFragmentThrows) {
    // It reads y and so runs after the step, when y is already 6. The exception thus strikes with
    // a finished output that must not reach b.
    const auto thrower = Make<TestConstraint>(inside, KZxNodes{y}, KZxNodes{});
    thrower->onCompute = [&](KZxComputeContext*) -> HqxResult {
        thrower->SetSick();
        throw std::runtime_error("host");
    };
    EXPECT_THROW(root->Compute(&context), std::runtime_error);
    // Cleanup has to happen while the exception passes through: a context left nested or an x left
    // at 3 would spoil later computes.
    EXPECT_FALSE(context.IsNestedCompute());
    EXPECT_TRUE(thrower->IsHealthy());
    EXPECT_EQ(x->GetValue(), 1);
    EXPECT_EQ(b->GetValue(), 0);

    // Once the cause is gone, a plain compute brings the instance up to date, so the failure did
    // not mark it as done.
    thrower->onCompute = {};
    EXPECT_TRUE(root->Compute(&context).IsOk());
    EXPECT_EQ(b->GetValue(), 6);
}

TEST_F(ComplexTemplate, OwnsItsPartsUntilItIsMovedFrom) {
    const auto table = Make<OjxNameTable>();
    doubler->SetNameTable(table);
    // The template keeps the first name table: it is that one which is passed on and finally
    // deleted with the heir.
    doubler->SetNameTable(Make<OjxNameTable>());
    const auto removed = doubler->GetArgs().back();
    // A removed argument no longer belongs to the template and outlives it.
    doubler->RemoveArg(removed);

    // Deleting a copy must not harm the original, so neither a copied template nor a copied
    // argument may own the original's parts.
    Ylm::Delete(Make<KZxComplexTemplate>(*doubler));
    Ylm::Delete(Make<KZxTemplateArg>(*input));
    // Moving hands the parts to the heir, and the fragment names the heir as its container.
    // Deleting the emptied template therefore leaves them alive.
    const auto heir = Make<KZxComplexTemplate>(std::move(*doubler));
    Ylm::Delete(doubler);
    ASSERT_TRUE(inside.HasTarget() && input.HasTarget() && one.HasTarget() && table.HasTarget());
    EXPECT_EQ(inside->GetContainer(), heir);

    Ylm::Delete(heir);
    EXPECT_FALSE(inside.HasTarget() || input.HasTarget() || table.HasTarget());
    EXPECT_TRUE(removed.HasTarget());
}

using Templates = GraphTest;

TEST_F(Templates, InstancedInsideThemselvesFailTheirInstanceInsteadOfComputingForEver) {
    // A design unit with an instance of itself; and a, whose fragment holds an instance of b, whose fragment holds an
    // instance of a again, instanced in the root.
    const auto unit = Make<KZxDesignUnit>(GuidFromName("unit"), L"Unit", nullptr);
    const auto a = Make<KZxComplexTemplate>(GuidFromName("a"), L"A", nullptr, 0);
    const auto b = Make<KZxComplexTemplate>(GuidFromName("b"), L"B", nullptr, 0);
    const auto itself = Make<KZxInstance>(unit->GetFragment(), unit);
    Make<KZxInstance>(a->GetFragment(), b);
    Make<KZxInstance>(b->GetFragment(), a);
    const auto ofA = Make<KZxInstance>(root, a);
    const auto beside = Make<TestConstraint>(unit->GetFragment()), after = Constraint({}, {});
    KZxComputeContext context;

    // The second round shows that a detected loop leaves no mark behind. Each round adds one run
    // of each constraint, so the counts reach 2 and then 4. A fragment entered again through its
    // own instance would push them higher.
    for (int round = 1; round <= 2; ++round) {
        EXPECT_TRUE(unit->GetFragment()->Compute(&context).IsOk());
        EXPECT_TRUE(itself->IsComatose());
        // The compute as a whole succeeds: the failure stays with the instance, and its neighbours
        // still run.
        EXPECT_TRUE(root->Compute(&context).IsOk());
        EXPECT_TRUE(ofA->IsComatose());
        EXPECT_EQ(beside->computeCount + after->computeCount, 2 * round);
        EXPECT_FALSE(context.IsNestedCompute());
    }
    // Called directly, there is no instance to carry the failure, so the template returns it as
    // its own result.
    for (const YlmRef<KZxComplexTemplate>& computed : {YlmRef<KZxComplexTemplate>(unit), a, b})
        EXPECT_EQ(computed->Compute(&context, {}).Code(), kKZxEndlessCompute) << computed->GetName();
}

TEST_F(Templates, KeepABuiltinNameAndEachAssociationOnce) {
    const auto builtin = Make<KZxPrimitiveTemplate>(nullptr, HqxGUID(), kObjectMessage, KZxTemplate::kBuiltin);
    // Has no effect, as a builtin keeps the name it takes from its message.
    builtin->SetName(L"Other");
    EXPECT_EQ(builtin->GetBrowserRep(nullptr).GetLabelString(), L"Object");
    EXPECT_TRUE(builtin->IsOpaque() && builtin->Kind() == KZxTemplate::kBuiltin);
    EXPECT_EQ(builtin->Compute(nullptr, {}).Code(), kKZxNothingToCompute);

    const HqxGUID first = GuidFromName("first"), second = GuidFromName("second");
    // An association is the pair of identifier and number: the same identifier is accepted under 1
    // and under 2, but a repeated pair is refused.
    EXPECT_TRUE(builtin->AssociateWith(first, 1) && builtin->AssociateWith(first, 2) &&
                builtin->AssociateWith(second, 1));
    EXPECT_FALSE(builtin->AssociateWith(first, 1));
    // The entry already in the list shows that results are appended. The association made under 2
    // is not among them.
    std::vector<HqxGUID> found{second};
    builtin->GetAssociatedTemplates(1, found);
    EXPECT_EQ(found, (std::vector{second, first, second}));
}

TEST_F(Templates, HaveArgumentsThatMakeOnlyStates) {
    const auto formal = State(), fallback = Make<TestState>();
    // A kind cast from a bare number counts as input and not as returned.
    const auto argument = Make<KZxTemplateArg>(YlmMeta<TestState>::Get(), Vexadil::EArgKind{7}, formal, fallback);
    EXPECT_TRUE(argument->IsInput() && !argument->IsReturned());
    // Ignored, since the formal can be set only once.
    argument->SetFormal(State());
    EXPECT_EQ(argument->GetFormal(), formal);
    EXPECT_TRUE(argument->MakeNull(segment)->IsNull());
    Ylm::Delete(argument);
    // The argument owns its default but not its formal, which belongs to the fragment's side.
    EXPECT_TRUE(formal.HasTarget() && fallback.IsTargetDeleted());

    // A null state can be made only from a state type. A fragment, a state set or a missing type
    // gives null instead.
    for (YlmMetaType* type :
         {YlmMeta<KZxFragment>::Get(), YlmMeta<KZxStateSet>::Get(), static_cast<YlmMetaType*>(nullptr)})
        EXPECT_EQ(Make<KZxTemplateArg>(type, Vexadil::kInputArg, nullptr, nullptr)->MakeNull(segment), nullptr);
}

} // namespace
