/*
 * Exercises an instance node that runs a template on its own slots of states. The fixture wraps an
 * adding function in a three-argument template and fills the slots with 2, 3 and an output; the
 * tests then compute through the root or on the instance itself. The function leaves its arguments
 * in file-level variables, which a test reads after a compute to learn what reached the template.
 * The fixture's constructor clears the recorded list, so a list that is still empty means the
 * function has not run in this test.
 */
#include <support/GraphHost.h>

#include <vexadil/compute/ComputeContext.h>
#include <vexadil/graph/Instance.h>
#include <vexadil/values/Real.h>

#include <Hqx/Hospital.h>
#include <Ylm/Segment.h>

namespace {

/// What the adding function was last called with.
KZxStates lastActuals;
bool wasSecondNull = false;

HqxResult Add(KZxComputeContext*, const KZxStates& actuals) {
    // Recorded before the throw below, so a test can still inspect the arguments of a call that
    // failed.
    lastActuals = actuals;
    // Must be read during the call: the state lent for an empty slot is deleted once the compute
    // ends, and only its dead reference stays in the list.
    wasSecondNull = actuals.at(1)->IsNull();
    const auto real = [&](int i) { return Ylm::Cast<KZxReal>(actuals.at(i)); };
    if (real(0)->GetValue() < 0)
        throw std::runtime_error("host");
    real(2)->SetValue(real(0)->GetValue() + real(1)->GetValue());
    return {};
}

class Instance : public GraphTest {
protected:
    Instance() {
        lastActuals.clear();
        instance->SetState(0, a);
        instance->SetState(1, b);
        instance->SetState(2, sum);
    }

    /// The last argument is the output. The second has the default 10.
    YlmRef<KZxTemplate> Adder(int argumentCount) {
        // With three arguments, 0 and 1 are inputs and 2 is the output. With two, argument 1 is
        // the output and still carries the default 10.
        const auto adder = Make<KZxPrimitiveTemplate>(Add, HqxGUID(HqxGUID::kUnique), L"Add", 0);
        for (int i = 0; i < argumentCount; ++i) {
            const auto kind = i + 1 < argumentCount ? Vexadil::kInputArg : Vexadil::kOutputArg;
            adder->AddArg(Make<KZxTemplateArg>(YlmMeta<KZxReal>::Get(), kind, nullptr,
                                               i == 1 ? Make<TestState>(nullptr, 10.0) : nullptr));
        }
        return adder;
    }
    int UsesOf(const YlmRef<KZxTemplate>& used) const { return YlmTemplateRefHelper::UseCount(used, container); }

    // Declared before the instance, which is constructed from it.
    YlmRef<KZxTemplate> adder = Adder(3);
    YlmRef<KZxInstance> instance = Make<KZxInstance>(root, adder);
    YlmRef<KZxReal> a = Make<KZxReal>(root, 2.0, false), b = Make<KZxReal>(root, 3.0, false),
                    sum = Make<KZxReal>(root, 0.0, false);
    KZxComputeContext context;
};

TEST_F(Instance, ComputesItsTemplateUnlessMadeToFail) {
    // The first compute through the root still reports success, but the adder never ran and the
    // instance is left as a patient. The second compute runs it: 2 + 3 = 5.
    VexadilTest::FailCompute(1);
    EXPECT_TRUE(root->Compute(&context).IsOk());
    EXPECT_TRUE(lastActuals.empty());
    EXPECT_TRUE(HqxHospital::IsPatient(instance));
    EXPECT_TRUE(root->Compute(&context).IsOk());
    EXPECT_EQ(sum->GetValue(), 5);

    // Only the second of three direct computes fails, so one request spoils a single call and the
    // next one works again.
    VexadilTest::FailCompute(2);
    for (const std::int32_t line : {0, 238, 0})
        EXPECT_EQ(instance->Compute(&context).Line(), line);
}

TEST_F(Instance, LendsTheTemplateNullStatesForEmptySlots) {
    instance->SetNullState(1);
    EXPECT_EQ(InputsOf(*instance), KZxNodes{a});
    root->Compute(&context);
    EXPECT_TRUE(wasSecondNull && lastActuals.at(1).IsTargetDeleted());

    // A negative first operand makes the function throw. The lent state and the context's this
    // pointer have to be cleaned up on that path too.
    a->SetValue(-1);
    EXPECT_THROW(root->Compute(&context), std::runtime_error);
    EXPECT_TRUE(lastActuals.at(1).IsTargetDeleted());
    EXPECT_EQ(context.GetAttribute<KZxComputeContextThisPtrAttribute>()->GetThisPtr(), nullptr);

    instance->ClearAllStates();
    EXPECT_TRUE(instance->Compute(&context).IsOk());
    EXPECT_EQ(lastActuals.size(), 3u);
}

TEST_F(Instance, RestoresTheThisPointerInTheAttributeThatTheContextHoldsAfterwards) {
    // Swaps the context's attribute during the compute and frees the old one, so a restore through
    // a pointer fetched beforehand would touch freed memory. The new attribute takes over the
    // running this pointer, so the null expected below has to come from the restore.
    const auto replace = [](KZxComputeContext* running, const KZxStates&) {
        auto* attribute = running->GetAttribute<KZxComputeContextThisPtrAttribute>();
        running->AddAttribute(new KZxComputeContextThisPtrAttribute(attribute->GetThisPtr()));
        delete attribute;
        return HqxResult();
    };
    Make<KZxInstance>(root, Make<KZxPrimitiveTemplate>(+replace, HqxGUID(HqxGUID::kUnique), L"Replace", 0));
    root->Compute(&context);
    EXPECT_EQ(context.GetAttribute<KZxComputeContextThisPtrAttribute>()->GetThisPtr(), nullptr);
}

TEST_F(Instance, KeepsOneSlotForEachArgument) {
    instance->ClearAllStates();
    // Argument 0 has no default, so nothing is made; argument 1 yields a state of value 10 that
    // lives in the root.
    EXPECT_EQ(instance->SetDefaultState(0), nullptr);
    const auto fromDefault = YlmRef<TestState>::DownCastFrom(instance->SetDefaultState(1));
    EXPECT_EQ(fromDefault->value, 10);
    EXPECT_EQ(fromDefault->GetFragment(), root);
    // Slot 3 lies beyond the three arguments and the call leaves no trace, which is also why
    // replacing `a` fails below.
    instance->SetState(3, a);
    instance->SetState(2, sum);
    EXPECT_EQ(instance->GetStates(), (KZxStates{nullptr, fromDefault, sum}));

    EXPECT_FALSE(instance->ReplaceInputState(a, b));
    EXPECT_TRUE(instance->ReplaceInputState(sum, b));
    EXPECT_EQ(KZxNodeUtil::DependentsOf(*instance), KZxNodeSet{b});
    // A doomed list that names the instance too leaves the slots alone, so `b` stays. Without the
    // instance in the list, the doomed state's slot becomes null.
    instance->PreDeleteNotify({b, instance});
    instance->PreDeleteNotify({fromDefault});
    EXPECT_EQ(instance->GetStates(), (KZxStates{nullptr, nullptr, b}));
    b->SetNull();
    EXPECT_EQ(OutputsOf(*instance), KZxNodes{});
}

TEST_F(Instance, MovesItsUseAndItsEdgesToAnotherTemplate) {
    root->Compute(&context);
    const auto shorter = Adder(2);
    // Slot 1 was an input of the old template and is the output of the shorter one, so the edge to
    // `b` changes direction.
    instance->RerouteTemplate(shorter, true);
    EXPECT_EQ(KZxNodeUtil::DependentsOf(*instance), KZxNodeSet{b});
    EXPECT_TRUE(instance->IsEdited());
    EXPECT_EQ(std::pair(UsesOf(adder), UsesOf(shorter)), std::pair(0, 1));

    const auto other = Make<KZxInstance>(root, shorter);
    { const KZxInstance copy = *instance; }
    // Neither the short-lived copy above nor this explicit release followed by the delete may drop
    // a use twice; the one use left is the instance's own.
    other->ReleaseTemplate();
    Ylm::Delete(other);
    EXPECT_EQ(UsesOf(shorter), 1);

    // Growing to four arguments keeps the states in their positions and pads with null.
    instance->RerouteTemplate(Adder(4), false);
    EXPECT_EQ(instance->GetStates(), (KZxStates{a, b, nullptr, nullptr}));
}

TEST_F(Instance, HasNoArgumentsOnceItsTemplateIsGone) {
    EXPECT_EQ(instance->GetTypeName(), L"Add");
    // The instance outlives its template: it then reports no inputs and its compute succeeds
    // without one.
    Ylm::Delete(adder);
    EXPECT_EQ(instance->GetTypeName(), root->GetTypeName());
    EXPECT_EQ(instance->SetDefaultState(1), nullptr);
    EXPECT_EQ(InputsOf(*instance), KZxNodes{});
    EXPECT_TRUE(instance->Compute(&context).IsOk());

    std::wstring label;
    std::vector<IDumpObj*> children;
    instance->Dump_Children(IDumpObj::kDefaultChildren, label, children);
    EXPECT_EQ(children.size(), 1u) << "only the states";
    Ylm::DisposeOfTemporaries(children);
}

} // namespace
