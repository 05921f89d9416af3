#include "Targets.h"

#include <vexadil/compute/ComputeContext.h>
#include <vexadil/graph/Constraint.h>
#include <vexadil/graph/Fragment.h>
#include <vexadil/values/Real.h>

#include <Ylm/Meta.h>
#include <Ylm/Persistence.h>
#include <Ylm/Segment.h>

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
    explicit Caller(FuzzInput input) : m_input(input) { Ylm::New<KZxFragment>(&m_segment); }

    void Run() {
        // Clones can double the model with each call.
        constexpr std::size_t kMostObjects = 2000;
        while (!m_input.empty() && m_segment.LiveObjectCount() < kMostObjects)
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

    std::uint8_t Take() { return m_input.empty() ? 0 : std::exchange(m_input, m_input.subspan(1)).front(); }

    template <class T>
    YlmRef<T> Pick() {
        const std::vector<YlmRef<T>> objects = m_segment.Objects<T>();
        return objects.empty() ? nullptr : objects[Take() % objects.size()];
    }

    void Call(std::uint8_t kind) {
        const YlmRef<KZxFragment> fragment = Pick<KZxFragment>();
        switch (kind % kKinds) {
        case kAddReal:
            Ylm::New<KZxReal>(&m_segment, fragment, 1.0, false);
            break;
        case kAddCopier:
            Ylm::New<Copier>(&m_segment, fragment, std::vector{Pick<KZxReal>(), Pick<KZxReal>()});
            break;
        case kAddFragment:
            fragment->AddSubfragment(Ylm::New<KZxFragment>(&m_segment));
            break;
        case kDelete:
            Ylm::Delete(Pick<KZxNode>());
            break;
        case kRename:
            if (const YlmRef<KZxReal> real = Pick<KZxReal>(); real.HasTarget())
                real->SetName(std::wstring(1, Take()));
            break;
        case kEdit:
            if (const YlmRef<KZxReal> real = Pick<KZxReal>(); real.HasTarget())
                real->EditValue(Take(), true);
            break;
        case kSuppress:
            if (const YlmRef<KZxNode> node = Pick<KZxNode>(); node.HasTarget())
                node->IsUnsuppressed() ? node->SetDirectlySuppressed() : node->SetUnsuppressed();
            break;
        case kCompute:
            Compute(*fragment);
            break;
        case kClone:
            Clone(Pick<KZxNode>());
            break;
        default:
            Reload();
        }
    }

    void Compute(KZxFragment& fragment) {
        const std::uint8_t options = Take();
        const YlmRef<KZxNode> upTo = options & 4 ? Pick<KZxNode>() : nullptr;
        KZxComputeContext context((options & 1) != 0);
        try {
            options & 2 ? fragment.ComputeAll(&context, upTo) : fragment.ComputeMinimum(&context, upTo);
        } catch (const HqxException&) {
            // A cycle.
        }
        Require(!fragment.IsComputing(), "a compute ends");
    }

    void Clone(const YlmRef<KZxNode>& node) {
        YlmCloneCommander commander;
        commander.Add(node);
        for (const YlmRef<KZxFragment>& fragment : m_segment.Objects<KZxFragment>())
            commander.Map(fragment, fragment);
        commander.CloneObjects();
    }

    void Reload() {
        const YlmBytes bytes = Ylm::SaveSegment(m_segment);
        const std::size_t nodes = m_segment.Objects<KZxNode>().size();
        m_segment.Clear();
        Ylm::LoadSegment(m_segment, bytes);
        Require(m_segment.Objects<KZxNode>().size() == nodes, "what was saved loads whole");
    }

    FuzzInput m_input;
    YlmSegment m_segment{L"Calls"};
};

} // namespace

void FuzzCalls(FuzzInput input) {
    Caller(input).Run();
}
