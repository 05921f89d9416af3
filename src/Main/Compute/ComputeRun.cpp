#include <Main/Compute/Edges.h>
#include <vexadil/compute/ComputeContext.h>
#include <vexadil/compute/ComputeObserver.h>
#include <vexadil/compute/Interrupter.h>
#include <vexadil/graph/Solver.h>
#include <vexadil/templates/ComplexTemplate.h>

#include <JWMx/Component.h>
#include <Qix/DeleteUtil.h>
#include <Qix/DrawingOptions.h>
#include <Qix/FlatPattern.h>
#include <Ylm/Profile.h>

#include <map>
#include <optional>

namespace {

using KZxFragmentUtil::KZxFragmentInterrupter;

/// Ends a compute in which one node keeps asking for further passes that get no shorter.
class PassLimit {
public:
    bool IsExceededBy(const YlmRef<KZxNode>& recomputeNode, std::size_t nextPassSize) {
        const auto [entry, isNew] = m_byNode.try_emplace(recomputeNode);
        Progress& progress = entry->second;
        if (isNew || nextPassSize < progress.smallestSize) {
            progress = {nextPassSize, 0};
            return false;
        }
        return ++progress.repeats > kMaxRepeats;
    }

private:
    static constexpr int kMaxRepeats = 10;

    struct Progress {
        std::size_t smallestSize = 0;
        int repeats = 0;
    };

    std::map<YlmRef<KZxNode>, Progress> m_byNode;
};

KZxComputeContextRecomputeAttrib& RecomputeAttributeOf(KZxComputeContext& context) {
    auto* attribute = context.GetAttribute<KZxComputeContextRecomputeAttrib>();
    if (!attribute) {
        attribute = new KZxComputeContextRecomputeAttrib;
        context.AddAttribute(attribute);
    }
    return *attribute;
}

bool IsInterruptible(const KZxFragment& fragment) {
    const YlmDatabase* database = Ylm::DatabaseOf(&fragment);
    auto* options = Ylm::FindInterface<QixDrawingOptions>(Ylm::InterfaceSet(database));
    return database && !(options && options->DisablesComputeInterrupt());
}

} // namespace

/// One compute request: a pass over the given nodes, and another whenever a node adds or edits some.
/// What it sets up on the fragment and the context goes with it, also when an exception ends it.
class KZxComputeRun {
public:
    KZxComputeRun(KZxFragment& fragment, KZxComputeContext& context, const YlmRef<KZxNode>& computeTo, bool isSetSteady)
        : m_fragment(fragment), m_context(context), m_recompute(RecomputeAttributeOf(context)), m_computeTo(computeTo),
          m_isSetSteady(isSetSteady) {
        m_recompute.PushBackComputeInfo();
        if (!fragment.m_diagnosisMap) {
            try {
                fragment.CreateDiagnosisMap();
            } catch (...) {
                m_recompute.PopBackComputeInfo();
                throw;
            }
            m_ownDiagnosisMap = fragment.m_diagnosisMap;
        }
        // Nothing below fails: the destructor, which would undo it, does not run for a constructor that throws.
        if (!context.IsOccurrenceCompute())
            context.SetComputeIteration(0);
        if (m_isOutermost) {
            fragment.SetFlag(KZxFragment::kComputing);
            fragment.UnsetFlag(KZxFragment::kUpdatedAttributes);
        }
    }

    ~KZxComputeRun() {
        if (std::uncaught_exceptions() > m_exceptionsAtStart)
            m_recompute.SetRecomputeNode(nullptr);
        DropRecordAndDiagnoses();
        if (m_isOutermost)
            m_fragment.UnsetFlag(KZxFragment::kComputing);
    }

    KZxComputeRun(const KZxComputeRun&) = delete;
    KZxComputeRun& operator=(const KZxComputeRun&) = delete;

    HqxResult RunPasses(const KZxNodeSet& set, bool passToMultiStage, bool useMultiStage) {
        KZxNodeSet passSet;
        KZxNodeSet nextSet;
        const KZxNodeSet* pass = &passSet;
        try {
            return RunPassesWith(pass, passSet, nextSet, set, passToMultiStage, useMultiStage);
        } catch (...) {
            // A pass that asks for another marks the nodes that it leaves to the next one up to date. They are stale
            // again, so that the next compute, even the minimum one, takes them up.
            if (m_owesNodes) {
                MarkBehind(*pass);
                MarkBehind(nextSet);
            }
            throw;
        }
    }

    /// `pass` is left at the set of the pass that ran last: `passSet`, or on the first pass `set` itself where no
    /// one else would see the copy.
    HqxResult RunPassesWith(const KZxNodeSet*& pass, KZxNodeSet& passSet, KZxNodeSet& nextSet, const KZxNodeSet& set,
                            bool passToMultiStage, bool useMultiStage) {
        KZxNodeSet secondSet;
        PassLimit limit;
        for (bool isFirst = true;; isFirst = false) {
            const KZxNodeSet& source = isFirst ? set : nextSet;
            const bool isCopySeen = !isFirst || !m_isSetSteady || IsPrepared();
            pass = isCopySeen ? &passSet : &set;
            if (isCopySeen && useMultiStage && Container())
                Container()->PrepareForMultiStageCompute(&m_context, source, passSet, secondSet,
                                                         isFirst && passToMultiStage);
            else if (isCopySeen)
                passSet = source;
            HqxResult result = m_fragment.DoComputeThisSet(*pass, &m_context);
            if (Container() && (isCopySeen || IsPrepared())) {
                // A container that came during the pass gets the copy that it would have had.
                if (!isCopySeen)
                    passSet = *std::exchange(pass, &passSet);
                Container()->CleanUpForMultiStageCompute(passSet, secondSet);
            }

            const YlmRef<KZxNode> recomputeNode = m_recompute.GetRecomputeNode();
            if (recomputeNode.IsNotNull()) {
                m_owesNodes = true;
                result = PlanNextPass(*pass, recomputeNode, nextSet);
                m_recompute.SetRecomputeNode(nullptr);
                if (result.IsOk() && limit.IsExceededBy(recomputeNode, nextSet.size()))
                    result = HqxError(kKZxEndlessCompute, kFragmentSource, 3894);
                if (!result.IsOk()) {
                    DeclarePassFinal(*pass);
                    return result;
                }
            }
            if (!m_context.IsOccurrenceCompute())
                m_context.IncrementComputeIteration();
            if (recomputeNode.IsNull())
                return result;
        }
    }

    void HandOverDeletedNodes() {
        KZxNodeSet deleted;
        m_recompute.GetDeletedNodes(deleted);
        m_recompute.ClearDeletedNodes();
        auto* utility = deleted.empty() ? nullptr : Ylm::FindInterface<QixDeleteUtil>(Ylm::InterfaceSet(&m_fragment));
        if (!utility)
            return;
        if (!m_recompute.IsDeleteMode())
            return utility->DeleteNodes(deleted);
        KZxNodeSet firstAffected;
        KZxNodeSet secondAffected;
        utility->DeleteNodesFirstStage(deleted, true, firstAffected, &m_context);
        utility->DeleteNodesSecondStage(deleted, false, secondAffected, nullptr);
    }

    /// Whoever hears that the attributes were updated finds the compute over, and may start another.
    void Finish() {
        DropRecordAndDiagnoses();
        if (!m_isOutermost)
            return;
        m_fragment.ClearShapeChangePendingFlag();
        m_fragment.UnsetFlag(KZxFragment::kComputing);
        if (!m_fragment.IsFlagOn(KZxFragment::kUpdatedAttributes))
            return;
        JWMxComponent* component = JWMx::ComponentOf(&m_fragment);
        if (auto* field = component ? component->NotificationField(JWMxNotificationField::kAttributes) : nullptr)
            field->RevLocalGuid();
        m_fragment.UnsetFlag(KZxFragment::kUpdatedAttributes);
    }

private:
    KZxComplexTemplate* Container() const { return m_fragment.m_container.GetTarget(); }
    /// Whether the container would see, or change, the copy that each pass works on.
    bool IsPrepared() const { return Container() && !PreparesPlainly(*Container()); }

    void DropRecordAndDiagnoses() {
        if (!std::exchange(m_hasRecord, false))
            return;
        m_recompute.PopBackComputeInfo();
        // A host that has put another map in its place has taken this one over.
        if (m_ownDiagnosisMap && m_fragment.m_diagnosisMap == m_ownDiagnosisMap)
            m_fragment.DestroySubfragmentDiagnosisMap();
    }

    static void MarkBehind(const KZxNodeSet& nodes) {
        for (const YlmRef<KZxNode>& node : nodes) {
            if (node.HasTarget())
                node->MarkBehind();
        }
    }

    /// The next pass holds the rest of this one, the added and edited nodes, and what those drive.
    HqxResult PlanNextPass(const KZxNodeSet& passSet, const YlmRef<KZxNode>& recomputeNode, KZxNodeSet& nextSet) {
        m_fragment.DependencyChange(recomputeNode, false);
        KZxNodeSet added;
        KZxNodeSet edited;
        m_recompute.GetAddedNodes(added);
        m_recompute.ClearAddedNodes();
        m_recompute.GetEditedNodes(edited);
        m_recompute.ClearEditedNodes();

        KZxNodeSet tail = RestOfPass(passSet, recomputeNode);
        KZxNodeSet driven;
        for (KZxNodeSet* changed : {&added, &edited}) {
            if (HqxResult result = AddSolvers(*changed); !result.IsOk())
                return result;
        }
        for (const KZxNodeSet* changed : {&added, &edited}) {
            if (HqxResult result = CollectDependents(*changed, driven); !result.IsOk())
                return result;
        }
        InsertAll(tail, driven);
        MarkAllComputePending(tail);

        nextSet.clear();
        HqxResult result = m_fragment.SortNodesComputeOrder(tail, &nextSet);
        KZxFragment::TrimSetAtNode(nextSet, m_computeTo);
        return result;
    }

    KZxNodeSet RestOfPass(const KZxNodeSet& passSet, const YlmRef<KZxNode>& recomputeNode) const {
        KZxNodeSet rest;
        for (auto node = passSet.rbegin(); node != passSet.rend(); ++node) {
            const bool isLast = *node == recomputeNode;
            if (!node->IsTargetDeleted() && (!isLast || m_recompute.IncludesLastComputedNode()))
                rest.insert(*node);
            if (isLast)
                break;
        }
        return rest;
    }

    HqxResult AddSolvers(KZxNodeSet& nodes) {
        for (std::size_t position = 0, count = nodes.size(); position < count; ++position) {
            const YlmRef<KZxNode> node = nodes[position];
            if (const auto* undirected = Ylm::Cast<KZxUndirectedConstraint>(node)) {
                InsertUnlessNull(nodes, undirected->GetSolver());
                continue;
            }
            if (HqxResult result = m_fragment.Root().UpdateMapsAndSolvers(); !result.IsOk())
                return result;
            for (const YlmRef<KZxNode>& dependency : OrEmpty(m_fragment.GetPredecessorMap()).ValuesOf(node)) {
                if (Ylm::Cast<KZxSolver>(dependency) && LiesIn(dependency, &m_fragment))
                    nodes.insert(dependency);
            }
        }
        return {};
    }

    /// Adds the fragment's own nodes among `starts`, and those that they drive within it.
    HqxResult CollectDependents(const KZxNodeSet& starts, KZxNodeSet& driven) {
        KZxNodeSet work = starts;
        while (!work.empty()) {
            const YlmRef<KZxNode> node = work.back();
            work.pop_back();
            if (!LiesIn(node, &m_fragment) || !driven.insert(node).second)
                continue;
            if (HqxResult result = m_fragment.GetImmediateDependents(node, &work, nullptr, true); !result.IsOk())
                return result;
        }
        return {};
    }

    /// The attributes that wait for the last pass were passed over when this one ended.
    void DeclarePassFinal(const KZxNodeSet& passSet) {
        for (auto* attribute = m_context.GetAttribute(); attribute; attribute = attribute->GetNextAttribute()) {
            auto* listener = dynamic_cast<KZxComputeStateAttribute*>(attribute);
            if (listener && listener->ExecutePreAndPostComputeOnce())
                listener->PostCompute(passSet);
        }
    }

    KZxFragment& m_fragment;
    KZxComputeContext& m_context;
    KZxComputeContextRecomputeAttrib& m_recompute;
    YlmRef<KZxNode> m_computeTo;
    bool m_isSetSteady = true; ///< The given set stays as it is while the compute runs.
    bool m_isOutermost = !m_fragment.IsComputing();
    bool m_hasRecord = true;
    bool m_owesNodes = false; ///< A pass has left nodes to another.
    const KZxDiagnosisMap* m_ownDiagnosisMap = nullptr;
    int m_exceptionsAtStart = std::uncaught_exceptions();
};

void KZxFragment::DetectFlatPattern(KZxComputeContext& context) {
    auto* flatPatterns = Ylm::FindInterface<QixFlatPattern>(Ylm::InterfaceSet(this));
    if (flatPatterns && flatPatterns->IsFlatPattern(this))
        context.SetFlatPatternCompute(true);
}

HqxResult KZxFragment::DoCompute(const KZxNodeSet& set, KZxComputeContext* context, const YlmRef<KZxNode>& computeTo,
                                 bool passToMultiStage, bool useMultiStage, bool isSetSteady) {
    const DumpProfile profile(this);
    std::optional<KZxFragmentInterrupter> interrupter;
    HqxResult result;
    try {
        KZxComputeObserver::NotifyComputeObservers(KZxComputeObserver::kComputeStarted, nullptr);
        KZxComputeRun run(*this, *context, computeTo, isSetSteady);
        DetectFlatPattern(*context);
        if (IsInterruptible(*this))
            interrupter.emplace();
        result = run.RunPasses(set, passToMultiStage, useMultiStage);
        run.HandOverDeletedNodes();
        run.Finish();
    } catch (...) {
        KZxComputeObserver::NotifyComputeObservers(KZxComputeObserver::kComputeEnded, nullptr);
        throw;
    }
    KZxComputeObserver::NotifyComputeObservers(KZxComputeObserver::kComputeEnded, nullptr);
    return result;
}
