#include "Targets.h"

#include <vexadil/compute/ComputeContext.h>
#include <vexadil/graph/Constraint.h>
#include <vexadil/graph/Fragment.h>
#include <vexadil/values/Real.h>

#include <Ylm/Meta.h>
#include <Ylm/Persistence.h>
#include <Ylm/Segment.h>

#include <algorithm>
#include <vector>

namespace {

/// Copies one real to another.
struct Copier : KZxDirectedConstraint {
    YLM_DECLARE_CLASS(Copier, KZxDirectedConstraint)

    Copier(const YlmRef<KZxFragment>& fragment, std::vector<YlmRef<KZxReal>> ends)
        : KZxDirectedConstraint(fragment), ends(std::move(ends)) {}
    explicit Copier(const YlmStream* stream) : KZxDirectedConstraint(stream) {}

    void GetDependencies(KZxDependencies* dependencies) const override { dependencies->emplace_back(End(0)); }
    void GetDependents(KZxDependencies* dependents) const override { dependents->emplace_back(End(1)); }
    HqxResult Compute(KZxComputeContext*) override {
        if (End(0).HasTarget() && End(1).HasTarget())
            End(1)->SetValue(End(0)->GetValue());
        return {};
    }

    void Save(YlmStream& stream) const {
        SaveBaseOnly(this, stream);
        YlmStreamOut(stream, ends);
    }
    void Load(YlmStream& stream) {
        LoadBaseOnly(this, stream);
        YlmStreamIn(stream, ends);
    }
    void FixPtrs(YlmMetaContext& context) {
        FixPtrsBaseOnly(this, context);
        YlmFixPtrs(ends, context);
    }
    HqxResult Clone(Copier* target, YlmCloneCommander* commander) const {
        YlmCloneElements(ends, target->ends, commander);
        return CloneBaseOnly(this, target, commander);
    }

    YlmRef<KZxReal> End(std::size_t which) const { return which < ends.size() ? ends[which] : nullptr; }

    std::vector<YlmRef<KZxReal>> ends;
};
YLM_REGISTER_CLASS(Copier, HqxGUID("5D1A7C30-92E6-4B7F-A4C8-1E03F6B9D275"), 0, kYlmConcreteClass);

/// Each call takes a byte for its kind and further ones for its arguments.
class Caller {
public:
    explicit Caller(FuzzInput input) : m_input(input) { m_fragments.emplace_back(Ylm::New<KZxFragment>(&m_segment)); }

    void Run() {
        while (!m_input.empty() && m_segment.LiveObjectCount() < kMostObjects && Spend(1))
            Call(Take());
    }

private:
    enum Kind {
        kAddReal,
        kAddCopier,
        kAddFragment,
        kDelete,
        kRename,
        kEdit,
        kSuppress,
        kCompute,
        kClone,
        kReload,
        kKinds
    };

    // Clones can double the model with each call.
    static constexpr std::size_t kMostObjects = 2000;
    // Each call spends one from the input's budget, and a reload, clone or compute one more for each object that it
    // passes over. That keeps any input to tens of milliseconds in the fuzz build, where hundreds of reloads of a few
    // hundred objects would otherwise take seconds.
    static constexpr std::size_t kWork = 1000;

    std::uint8_t Take() { return m_input.empty() ? 0 : std::exchange(m_input, m_input.subspan(1)).front(); }

    template <class T>
    YlmRef<T> Pick(const std::vector<YlmRef<T>>& objects) {
        return objects.empty() ? nullptr : objects[Take() % objects.size()];
    }

    /// False, and nothing left, when the work does not fit in what is left.
    bool Spend(std::size_t work) {
        const bool fits = work <= m_work;
        m_work = fits ? m_work - work : 0;
        return fits;
    }

    void Call(std::uint8_t kind) {
        const YlmRef<KZxFragment> fragment = Pick(m_fragments);
        switch (kind % kKinds) {
        case kAddReal:
            m_reals.emplace_back(Ylm::New<KZxReal>(&m_segment, fragment, 1.0, false));
            m_nodes.emplace_back(m_reals.back());
            break;
        case kAddCopier:
            m_nodes.emplace_back(Ylm::New<Copier>(&m_segment, fragment, std::vector{Pick(m_reals), Pick(m_reals)}));
            break;
        case kAddFragment:
            m_fragments.emplace_back(Ylm::New<KZxFragment>(&m_segment));
            fragment->AddSubfragment(m_fragments.back());
            break;
        case kDelete:
            if (Ylm::Delete(Pick(m_nodes)))
                ForgetDeleted();
            break;
        case kRename:
            if (const YlmRef<KZxReal> real = Pick(m_reals); real.HasTarget())
                real->SetName(std::wstring(1, Take()));
            break;
        case kEdit:
            if (const YlmRef<KZxReal> real = Pick(m_reals); real.HasTarget())
                real->EditValue(Take(), true);
            break;
        case kSuppress:
            if (const YlmRef<KZxNode> node = Pick(m_nodes); node.HasTarget())
                node->IsUnsuppressed() ? node->SetDirectlySuppressed() : node->SetUnsuppressed();
            break;
        case kCompute:
            Compute(*fragment);
            break;
        case kClone:
            Clone(Pick(m_nodes));
            break;
        default:
            Reload();
        }
    }

    /// A deletion may take further nodes with it.
    void ForgetDeleted() {
        const auto isDeleted = [](const YlmRefBase& object) { return !object.HasTarget(); };
        std::erase_if(m_nodes, isDeleted);
        std::erase_if(m_reals, isDeleted);
        std::erase_if(m_fragments, isDeleted);
    }

    /// A load makes every object anew.
    void Relist() {
        m_nodes = m_segment.Objects<KZxNode>();
        m_reals = m_segment.Objects<KZxReal>();
        m_fragments = m_segment.Objects<KZxFragment>();
    }

    void Compute(KZxFragment& fragment) {
        const std::uint8_t options = Take();
        const YlmRef<KZxNode> upTo = options & 4 ? Pick(m_nodes) : nullptr;
        if (!Spend(m_nodes.size()))
            return;
        KZxComputeContext context((options & 1) != 0);
        try {
            options & 2 ? fragment.ComputeAll(&context, upTo) : fragment.ComputeMinimum(&context, upTo);
        } catch (const HqxException&) {
            // A cycle.
        }
        Require(!fragment.IsComputing(), "a compute ends");
    }

    void Clone(const YlmRef<KZxNode>& node) {
        if (!Spend(m_fragments.size() + m_nodes.size()))
            return;
        YlmCloneCommander commander;
        commander.Add(node);
        for (const YlmRef<KZxFragment>& fragment : m_fragments)
            commander.Map(fragment, fragment);
        const std::size_t before = m_segment.LiveObjectCount();
        commander.CloneObjects();
        Spend(m_segment.LiveObjectCount() - before);
        // The fragments are mapped to themselves, so only nodes have clones: the one asked for and those it refers to.
        AddClones(commander, m_nodes);
        AddClones(commander, m_reals);
    }

    template <class T>
    static void AddClones(const YlmCloneCommander& commander, std::vector<YlmRef<T>>& objects) {
        for (std::size_t i = 0, sources = objects.size(); i < sources; ++i) {
            if (const YlmRef<T> clone = commander.CloneOf(objects[i]); clone.HasTarget())
                objects.push_back(clone);
        }
    }

    void Reload() {
        if (!Spend(m_segment.LiveObjectCount()))
            return;
        const YlmBytes bytes = Ylm::SaveSegment(m_segment);
        const std::size_t nodes = m_segment.Objects<KZxNode>().size();
        m_segment.Clear();
        Ylm::LoadSegment(m_segment, bytes);
        Relist();
        Require(m_nodes.size() == nodes, "what was saved loads whole");
    }

    FuzzInput m_input;
    YlmSegment m_segment{L"Calls"};
    /// What `Pick` chooses from: the live objects in the order that the caller came to know them.
    std::vector<YlmRef<KZxNode>> m_nodes;
    std::vector<YlmRef<KZxReal>> m_reals;
    std::vector<YlmRef<KZxFragment>> m_fragments;
    std::size_t m_work = kWork;
};

} // namespace

void FuzzCalls(FuzzInput input) {
    Caller(input).Run();
}
