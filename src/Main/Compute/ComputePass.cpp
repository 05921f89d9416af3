#include <Main/Compute/Edges.h>
#include <vexadil/compute/ComputeContext.h>
#include <vexadil/compute/ComputeObserver.h>
#include <vexadil/compute/Interrupter.h>
#include <vexadil/object/Events.h>
#include <vexadil/values/Real.h>

#include <Hqx/Hospital.h>
#include <Qix/ClientFeature.h>
#include <Ylm/Profile.h>
#include <Ylm/Segment.h>

#include <algorithm>

namespace {

void AnnounceChange(const YlmRefBase& container, const YlmRef<KZxNode>& node) {
    if (node.HasTarget())
        YlmNotifier::NotifyOf(KZxNodeEvent(container, node.GetTarget(), node->GetMeta(), KZxNodeEvent::kChanged),
                              kYlmAfter);
}

/// An indirect suppression is derived anew in each compute.
void LiftIndirectSuppression(const YlmRef<KZxNode>& node) {
    if (!node.HasTarget() || !node->IsIndirectlySuppressed())
        return;
    node->SetUnsuppressed();
    if (const YlmRef<KZxFragment> fragment = node->GetFragment(); fragment.HasTarget() && node->IsBrowserVisible())
        AnnounceChange(fragment->GetContainer(), node);
}

bool IsInterrupted() {
    const auto* interrupter = KZxFragmentUtil::KZxFragmentInterrupter::GetFragmentInterrupter();
    return interrupter && interrupter->GetInterrupt();
}

} // namespace

/// One pass over a sorted set. Whatever the host is called for may delete nodes, so none is trusted across such a call.
class KZxComputePass {
public:
    KZxComputePass(KZxFragment& fragment, const KZxNodeSet& set, KZxComputeContext& context)
        : m_fragment(fragment), m_set(set), m_context(context),
          m_recompute(*context.GetAttribute<KZxComputeContextRecomputeAttrib>()) {}

    /// How far ahead a pass that reads little of each node begins to fetch the nodes.
    static constexpr std::size_t kTightAhead = 24;

    void CommitEditedReals() {
        const std::span<const YlmRef<KZxNode>> nodes = m_set.Set();
        for (std::size_t position = 0; position < nodes.size(); ++position) {
            Ylm::FetchAhead<kTightAhead>(nodes, position);
            const YlmRef<KZxNode>& node = nodes[position];
            if (KZxReal* real = node.HasTarget() && node->IsEdited() ? Ylm::Cast<KZxReal>(node) : nullptr)
                real->CommitPendingValue();
        }
    }

    void PrepareAndHeal() {
        const std::span<const YlmRef<KZxNode>> nodes = m_set.Set();
        for (std::size_t position = 0; position < nodes.size(); ++position) {
            Ylm::FetchAhead(nodes, position);
            const YlmRef<KZxNode>& node = nodes[position];
            if (!node.HasTarget())
                continue;
            if (node->HasAuxData() && node->HasUnsupportedAuxData())
                HqxException::Throw(HqxError(kKZxNodeOfNewerRelease, kFragmentSource, 4090),
                                    "a node needs a newer release");
            auto* directed = Ylm::Cast<KZxDirectedConstraint>(node);
            if (node->IsConstraint())
                m_constraints.push_back({&node, directed != nullptr});
            if (directed)
                directed->AddComputeContextAttribute(&m_context);
            if (node.HasTarget() && !node->IsHealthy() && m_context.RealUpdate() && GetsAnotherChance(node))
                Heal(node);
        }
    }

    /// Fails only with an interrupt.
    HqxResult ComputeInOrder() {
        if (!m_set.empty() && m_recompute.HasAddedOrEditedNodes()) {
            m_needsAnotherPass = true;
            m_recompute.SetRecomputeNode(m_set.front());
        }
        const std::span<const Member> constraints = m_constraints;
        for (std::size_t i = 0; i < constraints.size(); ++i) {
            Ylm::FetchAhead<kTightAhead>(constraints, i);
            if (const Member& member = constraints[i]; member.node->HasTarget())
                (*member.node)->SetInconsistent();
        }
        for (std::size_t i = 0; i < m_constraints.size() && !m_needsAnotherPass; ++i) {
            Ylm::FetchAhead(constraints, i);
            const Member& member = m_constraints[i];
            // A node's class stays as it was while it lives, so only whether it still lives needs asking again.
            auto* constraint =
                member.isDirected ? static_cast<KZxDirectedConstraint*>(member.node->GetTarget()) : nullptr;
            if (!constraint)
                continue;
            constraint->UnmarkComputePending();
            if (!constraint->IsConsistent() && !TakeTurn(constraint))
                break;
        }
        return m_interrupt;
    }

    bool IsFinal() const { return !m_needsAnotherPass; }

private:
    /// Whether this pass will decide the node's health anew.
    bool GetsAnotherChance(const YlmRef<KZxNode>& node) {
        if (Ylm::Cast<KZxDirectedConstraint>(node))
            return true;
        KZxNodeSet dependencies;
        m_fragment.GetImmediateDependencies(node, &dependencies, nullptr, true);
        if (dependencies.empty() || !node.HasTarget())
            return false;
        return node->IsUndirectedConstraint() || std::ranges::any_of(dependencies, [this](const auto& dependency) {
                   return m_set.contains(dependency) || HangsFromMember(dependency);
               });
    }

    bool HangsFromMember(const YlmRef<KZxNode>& node) const {
        const KZxFragment* home = node.HasTarget() ? node->GetFragment().GetTarget() : nullptr;
        return home && home != &m_fragment && home->m_progenitor.IsNotNull() && m_set.contains(home->m_progenitor);
    }

    void Heal(const YlmRef<KZxNode>& node) {
        node->SetHealthy();
        if (!m_context.IsOccurrenceCompute())
            HqxHospital::DischargePatient(node);
        AnnounceHealthChange(node);
    }

    void AnnounceHealthChange(const YlmRef<KZxNode>& node) const {
        if (m_fragment.m_container.HasTarget())
            AnnounceChange(m_fragment.m_container, node);
    }

    /// False when that ends the pass without a request for another.
    bool TakeTurn(const YlmRef<KZxDirectedConstraint>& constraint) {
        const YlmRef<KZxNode> node = constraint;
        const DumpProfile profile(node.GetTarget());
        KZxComputeObserver::NotifyComputeObservers(KZxComputeObserver::kNodeStarted, node.GetTarget());
        if (constraint.HasTarget() && !constraint->IsStopNode())
            UpdateSuppression(constraint);

        HqxResult verdict = m_context.PreNodeCompute(node);
        const bool isAttempted = verdict.IsOk();
        const HqxResult outcome = isAttempted ? Compute(constraint) : HqxResult();
        m_needsAnotherPass = isAttempted && m_recompute.HasAddedOrEditedNodes();
        verdict = outcome.IsError() ? outcome : m_context.PostNodeCompute(node);
        KZxComputeObserver::NotifyComputeObservers(KZxComputeObserver::kNodeEnded, node.GetTarget());

        if (!verdict.IsOk() && m_context.PostNodeComputeFailed(node, verdict) == kKZxEndPass)
            return false;
        if (outcome.IsUserInterrupt()) {
            m_interrupt = outcome;
            return false;
        }
        if (!outcome.IsOk())
            ReportFailure(node);
        if (m_needsAnotherPass)
            m_recompute.SetRecomputeNode(node);
        return true;
    }

    HqxResult Compute(const YlmRef<KZxDirectedConstraint>& constraint) {
        if (IsInterrupted())
            return HqxError(kHqxUserInterrupt, kFragmentSource, 4338);
        return constraint.HasTarget() ? constraint->Compute(&m_context) : HqxResult();
    }

    void UpdateSuppression(const YlmRef<KZxDirectedConstraint>& constraint) {
        constraint->SetDirectlySuppressedIfConditionallySuppressed();
        auto* clientFeatures = Ylm::FindInterface<QixClientFeature>(Ylm::InterfaceSet(&m_fragment));
        if (clientFeatures &&
            (clientFeatures->IsClientFeature(constraint) || clientFeatures->SkipSuppressionUpdate(constraint)))
            return;
        LiftIndirectSuppression(constraint);
        m_dependents.clear();
        if (constraint.HasTarget())
            constraint->GetDependents(&m_dependents);
        for (const KZxDependency& dependent : m_dependents)
            LiftIndirectSuppression(dependent.GetNode());
        if (constraint.HasTarget())
            constraint->PropagateSuppressionToSelf();
    }

    void ReportFailure(const YlmRef<KZxNode>& node) {
        if (m_context.IsNestedCompute() || m_context.IsOccurrenceCompute())
            return;
        if (m_fragment.AreDiagnosesAdmissable())
            HqxHospital::AdmitPatient(node, m_fragment.FindDiagnosis(node));
        AnnounceHealthChange(node);
    }

    KZxFragment& m_fragment;
    const KZxNodeSet& m_set;
    KZxComputeContext& m_context;
    KZxComputeContextRecomputeAttrib& m_recompute;
    struct Member {
        const YlmRef<KZxNode>* node = nullptr;
        bool isDirected = false;

        /// What fetching ahead reads.
        YlmIRef* GetIRef() const { return node->GetIRef(); }
        YlmVMeta* GetTarget() const { return node->GetTarget(); }
    };
    /// Those of the set. On a large one, not touching the states again saves much of the time.
    std::vector<Member> m_constraints;
    KZxDependencies m_dependents; ///< Only its storage outlasts a node.
    HqxResult m_interrupt;
    bool m_needsAnotherPass = false;
};

HqxResult KZxFragment::DoComputeThisSet(const KZxNodeSet& set, KZxComputeContext* context) {
    const DumpProfile profile(this);
    DetectFlatPattern(*context);
    KZxComputePass pass(*this, set, *context);
    if (context->RealUpdate())
        pass.CommitEditedReals();
    pass.PrepareAndHeal();
    context->PreCompute(set);
    HqxResult result = pass.ComputeInOrder();
    MarkNodesUpToDate(set);
    context->PostCompute(set, pass.IsFinal());
    return result;
}
