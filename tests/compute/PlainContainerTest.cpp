// A container of the library's own leaves the node sets of a compute alone, so a compute works on its sets in place
// and hands it no copies; a host's container gets each copy, as it may change them. Random models and computes, run
// in one of each, have to come out the same: what computes, in what passes, with what result, and the values.

#include "EngineTest.h"

#include <vexadil/templates/DesignUnit.h>

#include <bit>
#include <cmath>
#include <random>

namespace {

/// A host's design unit that changes nothing, but to which the compute still offers every set.
struct HostUnit : KZxDesignUnit {
    using KZxDesignUnit::KZxDesignUnit;
};

/// Notes the nodes of each pass by id.
struct PassLog : KZxComputeStateAttribute {
    PassLog(KZxComputeContext& context, std::string& heard) : KZxComputeStateAttribute(false), heard(heard) {
        context.AddAttribute(this);
    }
    void PreCompute(const KZxNodeSet& nodes) override {
        heard += " (";
        for (const std::uint32_t id : IdsOf(nodes))
            heard += " " + std::to_string(id);
    }
    void PostCompute(const KZxNodeSet& nodes) override {
        for (const std::uint32_t id : IdsOf(nodes))
            heard += " " + std::to_string(id);
        heard += " )";
    }
    std::string& heard;
};

/// A model that grows, edits and computes as its dice say: two of them with the same seed do the same.
class Model {
public:
    Model(YlmSegment* segment, const YlmRef<KZxComplexTemplate>& unit, std::uint32_t seed)
        : m_segment(segment), m_fragment(unit->GetFragment()), m_dice(seed) {
        new PassLog(m_context, heard);
        for (int i = 0; i < 3; ++i)
            m_values.push_back(Ylm::New<KZxReal>(m_segment, m_fragment, static_cast<double>(i), false));
        m_free = m_values;
    }

    void Step() {
        switch (Pick(8)) {
        case 0:
        case 1:
        case 2:
            Grow(Pick(7));
            break;
        case 3:
            m_free[Pick(m_free.size())]->EditValue(static_cast<double>(Pick(100)) / 4, true);
            break;
        case 4:
            Note(m_fragment->ComputeAll(&m_context, Pick(3) == 0 ? AnyNode() : nullptr));
            break;
        case 5:
            Note(m_fragment->ComputeMinimum(&m_context, nullptr));
            break;
        case 6: {
            KZxNodeSet some;
            for (std::size_t n = 1 + Pick(4); n > 0; --n)
                some.insert(AnyNode());
            Note(Pick(2) == 0 ? m_fragment->ComputeSetWithFragmentSort(some, &m_context)
                              : m_fragment->ComputeSetNoSort(some, &m_context));
            break;
        }
        default:
            Note(m_fragment->ComputeAll(&m_context, nullptr));
        }
    }

    /// The values bit for bit, the flags that a host sees, and the kept order.
    std::string Picture() const {
        constexpr std::uint32_t kShown = KZxObject::kHealthMask | KZxNode::kEdited | KZxNode::kBehind;
        std::string picture;
        for (const YlmRef<KZxNode>& node : m_fragment->GetNodes()) {
            const auto* real = Ylm::Cast<KZxReal>(node);
            picture += std::to_string(real ? std::bit_cast<std::uint64_t>(real->GetValue()) : 0) + "/" +
                       std::to_string(node->GetFlags() & kShown) + " ";
        }
        KZxNodeSet sorted;
        picture += ": " + std::to_string(m_fragment->GetAllNodesSorted(&sorted).Code());
        for (const std::uint32_t id : IdsOf(sorted))
            picture += " " + std::to_string(id);
        return picture;
    }

    std::string heard;

private:
    std::size_t Pick(std::size_t count) { return static_cast<std::size_t>(m_dice() % count); }
    YlmRef<KZxNode> AnyNode() {
        const KZxNodes& nodes = m_fragment->GetNodes();
        return nodes[Pick(nodes.size())];
    }
    void Note(const HqxResult& result) { heard += " = " + std::to_string(result.Code()) + "\n"; }

    /// A constraint that writes a new real from earlier ones. Once, in the first pass of a compute, `kind` 0 has it
    /// add another such pair, 1 add one that it does not report, each time asking for the order, which the pair
    /// changes; 2 report its output edited, 3 ask for another pass.
    void Grow(std::size_t kind) {
        KZxNodes inputs;
        for (std::size_t n = 1 + Pick(3); n > 0; --n)
            inputs.push_back(m_values[Pick(m_values.size())]);
        const auto output = Ylm::New<KZxReal>(m_segment, m_fragment, 0.0, false);
        const auto step = Ylm::New<TestConstraint>(m_segment, m_fragment, inputs, KZxNodes{output});
        m_values.push_back(output);
        step->onCompute = [this, step, kind, armed = kind < 4](KZxComputeContext*) mutable {
            heard += " c" + std::to_string(step->GetNodeId());
            double value = 1;
            for (const YlmRef<KZxNode>& input : step->inputs)
                value += 1.5 * Ylm::Cast<KZxReal>(input)->GetValue();
            Ylm::Cast<KZxReal>(step->outputs.front())->SetValue(std::fmod(value, 1e6));
            if (!std::exchange(armed, false) || m_context.GetComputeIteration() != 0)
                return HqxResult();
            auto& recompute = *m_context.GetAttribute<KZxComputeContextRecomputeAttrib>();
            if (kind < 2) {
                Grow(4);
                KZxNodeSet order;
                heard += " o" + std::to_string(m_fragment->GetAllNodesSorted(&order).Code());
                if (kind == 0)
                    recompute.AddToAddedNodes(m_fragment->GetNodes().back());
            } else {
                recompute.AddToEditedNodes(kind == 2 ? step->outputs.front() : YlmRef<KZxNode>(step));
            }
            return HqxResult();
        };
    }

    YlmSegment* m_segment;
    YlmRef<KZxFragment> m_fragment;
    std::minstd_rand m_dice;
    KZxComputeContext m_context;
    std::vector<YlmRef<KZxReal>> m_values;
    std::vector<YlmRef<KZxReal>> m_free;
};

using PlainContainer = DocumentTest;

TEST_F(PlainContainer, ComputesAsAHostsContainerThatIsOfferedEachSet) {
    for (std::uint32_t seed = 1; seed <= 200; ++seed) {
        const auto own = Make<KZxDesignUnit>(HqxGUID(HqxGUID::kUnique), L"Own", nullptr);
        const auto host = Make<HostUnit>(HqxGUID(HqxGUID::kUnique), L"Host", nullptr);
        Model plain(segment, own, seed);
        Model offered(segment, host, seed);
        for (int step = 0; step < 40; ++step) {
            plain.Step();
            offered.Step();
            ASSERT_EQ(plain.heard, offered.heard) << "seed " << seed << ", step " << step;
            ASSERT_EQ(plain.Picture(), offered.Picture()) << "seed " << seed << ", step " << step;
        }
    }
}

} // namespace
