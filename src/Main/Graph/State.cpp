#include <vexadil/graph/State.h>

#include <vexadil/graph/Fragment.h>
#include <vexadil/graph/Solver.h>
#include <vexadil/graph/StateCollector.h>

#include <Main/Startup/ClassDefinition.h>

#include <Hqx/ScopedValue.h>
#include <Ylm/Segment.h>

KZX_DEFINE_CLASS(KZxState, "90874D67-D1F8-11D0-BCCA-080009DC6306", 2, kYlmConcreteClass);
KZX_DEFINE_CLASS(KZxStateSet, "90874D73-D1F8-11D0-BCCA-080009DC6306", 0, kYlmAbstractClass);

namespace {

/// One of the purge tests that are under way. Constraints that share outputs lead back to a state that asked them.
struct PurgeTest {
    const KZxState* state = nullptr;
    const PurgeTest* outer = nullptr;
};
const PurgeTest* innermostTest = nullptr;

bool IsUnderTest(const KZxState* state) {
    const PurgeTest* test = innermostTest;
    while (test && test->state != state)
        test = test->outer;
    return test != nullptr;
}

YlmRef<KZxState> CloneInto(const KZxState* state, const YlmRef<KZxFragment>& fragment) {
    YlmCloneCommander commander;
    commander.Add(state);
    commander.Map(state->GetFragment(), fragment);
    if (fragment.HasTarget())
        commander.Map(Ylm::SegmentOf(state), Ylm::SegmentOf(fragment));
    commander.CloneObjects();
    return commander.CloneOf(state);
}

} // namespace

void KZxState::SetFixed() {
    if (IsFixed())
        return;
    SetFlag(kFixed);
    ReportDependencyChange();
}

void KZxState::SetUnFixed() {
    if (!IsFixed())
        return;
    UnsetFlag(kFixed);
    ReportDependencyChange();
}

void KZxState::PassValue(YlmRef<KZxState> target, KZxPassValueDirection /*direction*/) const {
    if (target.HasTarget())
        target->SetFlags(GetFlags());
}

void KZxState::CopyValue(YlmRef<KZxState> target, const TolkMatrix3d& /*placement*/) const {
    PassValue(std::move(target), PassCopy);
}

void KZxState::GetEditableInputs(KZxStates& inputs) {
    inputs.assign(1, this);
}

YlmRef<KZxState> KZxState::MakeDefault(YlmRef<KZxFragment> fragment) {
    if (GetFragment().HasTarget())
        return CloneInto(this, fragment);

    // A clone joins the fragment to which its source's is mapped, so the source needs one for the time being.
    const YlmOwned<KZxFragment> temporary = Ylm::MakeOwned<KZxFragment>(Ylm::SegmentOf(this));
    temporary->Add(this);
    const HqxScopeExit leave([&] { temporary->Remove(this); });
    return CloneInto(this, fragment);
}

bool KZxState::ContinueExtraction(KZxExtractionContext* context) {
    return !context || !context->m_continueExtraction || context->m_continueExtraction(this, context);
}

bool KZxState::ExtractedInputNode(KZxExtractionContext* context) {
    return !context || !context->m_extractedInputNode || context->m_extractedInputNode(this, context);
}

KZxNodeSet KZxState::GetDeleteNominees() const {
    KZxNodeSet nominees = KZxNode::GetDeleteNominees();
    for (const YlmRef<KZxNode>& producer : KZxNodeUtil::DependenciesOf(*this, KZxNodeUtil::AvoidsStopNodes)) {
        for (const YlmRef<KZxNode>& output : KZxNodeUtil::DependentsOf(*producer, KZxNodeUtil::AvoidsStopNodes)) {
            if (output.GetTarget() != this)
                nominees.insert(output);
        }
    }
    return nominees;
}

bool KZxState::IsPurgeable(const KZxNodeSet& deleted, KZxNodeSet* purged) const {
    if (IsUnderTest(this))
        return true;
    if (!KZxNode::IsPurgeable(deleted, nullptr))
        return false;
    const PurgeTest test{this, innermostTest};
    const HqxScopedValue underTest(innermostTest, &test);

    const KZxNodeSet producers = KZxNodeUtil::DependenciesOf(*this, KZxNodeUtil::AvoidsStopNodes);
    return std::ranges::all_of(producers, [&](const YlmRef<KZxNode>& producer) {
        if ((purged && purged->contains(producer)) || Ylm::Cast<KZxSolver>(producer))
            return true;
        KZxNodeSet going{this, producer};
        for (const YlmRef<KZxNode>& output : KZxNodeUtil::DependentsOf(*producer, KZxNodeUtil::AvoidsStopNodes)) {
            if (producers.contains(output))
                going.insert(output);
        }
        return producer->IsPurgeable(deleted, &going);
    });
}

void KZxState::Dump_Attributes(YlmDumpAttrs& attributes) {
    KZxNode::Dump_Attributes(attributes);
    DumpFlags(attributes, {{kFixed, L"Fixed"},
                           {kPassable, L"Passable"},
                           {kNull, L"Null"},
                           {kDragging, L"Dragging"},
                           {kModifiedByDragging, L"ModifiedByDragging"},
                           {kComputedOutsideUpdate, L"ComputedOutsideUpdate"},
                           {kSinglePointDrag, L"SinglePointDrag"}});
}

YlmRef<KZxStateCollector> KZxStateSet::GetCollector() const {
    for (const YlmRef<KZxNode>& producer : KZxNodeUtil::DependenciesOf(*this)) {
        if (auto* collector = Ylm::Cast<KZxStateCollector>(producer))
            return collector;
    }
    return {};
}
