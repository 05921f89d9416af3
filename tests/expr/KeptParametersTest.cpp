// The parameters that a tree reads are kept from one question to the next: random trees, questions and edits, each
// answer judged by a walk of the tree as it is now. VEXADIL_KEPT_PARAMETERS_SEEDS sets how many models are drawn,
// VEXADIL_KEPT_PARAMETERS_FIRST_SEED the first.

#include <support/Expressions.h>

#include <vexadil/graph/Constraint.h>
#include <vexadil/values/SimpleValues.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <set>

namespace {

std::uint32_t FromEnvironment(const char* name, std::uint32_t fallback) {
    const char* text = std::getenv(name);
    return text && *text ? static_cast<std::uint32_t>(std::strtoul(text, nullptr, 10)) : fallback;
}

/// The answer, found afresh.
void Walk(const KZxExprTree& node, KZxReals& used, const KZxReals* excluded) {
    if (const auto* variable = dynamic_cast<const KZxExprVariable*>(&node)) {
        const YlmRef<KZxReal> real = YlmRef<KZxReal>::DownCastFrom(variable->GetVariable());
        if (real.IsNotNull() && (!excluded || std::ranges::find(*excluded, real) == excluded->end()))
            used.push_back(real);
    }
    for (const YlmOwned<KZxExprTree>& operand : node.GetOperands()) {
        if (operand)
            Walk(*operand, used, excluded);
    }
}

/// Asks its real's equation for the reals that it reads, as a host's constraint for equations does.
struct ReadsEquation : KZxDirectedConstraint {
    YLM_DECLARE_CLASS(ReadsEquation, KZxDirectedConstraint)

    explicit ReadsEquation(const YlmRef<KZxFragment>& fragment = {}, const YlmRef<KZxReal>& real = {})
        : KZxDirectedConstraint(fragment), real(real) {}

    void GetDependencies(KZxDependencies* dependencies) const override {
        KZxReals inputs;
        if (real.HasTarget() && real->GetRoot())
            real->GetRoot()->GetParametersUsed(&inputs, nullptr);
        for (const YlmRef<KZxReal>& input : inputs)
            dependencies->emplace_back(input);
    }
    void GetDependents(KZxDependencies* dependents) const override { dependents->emplace_back(real); }
    HqxResult Compute(KZxComputeContext*) override { return {}; }

    YlmRef<KZxReal> real;
};
REGISTER_TEST_CLASS(ReadsEquation);

class KeptParameters : public ExpressionTest {
protected:
    /// Reads some of the reals, one of them twice, an integer, a number and a call.
    Tree RandomTree(int depth) {
        const int kind = static_cast<int>(random() % (depth > 0 ? 9 : 3));
        switch (kind) {
        case 0:
        case 1:
            return Variable(reals[random() % reals.size()]);
        case 2:
            return random() % 4 == 0 ? Tree(integer) : Number(static_cast<double>(random() % 5));
        case 3:
            return RandomTree(depth - 1) + RandomTree(depth - 1);
        case 4:
            return RandomTree(depth - 1) * RandomTree(depth - 1);
        case 5:
            return -RandomTree(depth - 1);
        case 6:
            return Paren(RandomTree(depth - 1));
        default: {
            std::vector<Tree> arguments;
            for (std::uint32_t count = random() % 3; count-- != 0;)
                arguments.push_back(RandomTree(depth - 1));
            return Call(kMax, arguments);
        }
        }
    }

    /// Also of a parameter that has been deleted.
    Tree Variable(const YlmRef<KZxScalar>& parameter) { return Make<KZxExprVariable>(parameter, nullptr).GetTarget(); }

    /// Every tree that is not inside another: the roots of the owners, and those that edits have taken out.
    std::vector<KZxExprTree*> Tops() const {
        std::vector<KZxExprTree*> tops;
        for (const YlmRef<KZxReal>& owner : owners) {
            if (owner.HasTarget() && owner->GetRoot())
                tops.push_back(owner->GetRoot());
        }
        for (const YlmOwned<KZxExprTree>& loose : taken)
            tops.push_back(loose.get());
        return tops;
    }

    KZxExprTree* RandomNode() {
        const std::vector<KZxExprTree*> tops = Tops();
        std::vector<KZxExprTree*> nodes;
        tops[random() % tops.size()]->GatherAllChildren(nodes);
        return nodes[random() % nodes.size()];
    }
    /// An operator with an operand at the given place, or null.
    KZxExprTree* RandomParent() {
        KZxExprTree* node = RandomNode();
        return node->GetOperands().empty() ? nullptr : node;
    }

    /// Null, or some of the reals, which may include deleted ones.
    std::unique_ptr<KZxReals> RandomExclusion() {
        if (random() % 3 == 0)
            return nullptr;
        auto excluded = std::make_unique<KZxReals>();
        for (const YlmRef<KZxReal>& real : reals) {
            if (random() % 3 == 0)
                excluded->push_back(real);
        }
        return excluded;
    }

    /// Asks a node twice, as a map pass would, and checks both answers, which append to what is there.
    void Ask(const KZxExprTree& node) {
        const std::unique_ptr<KZxReals> excluded = RandomExclusion();
        KZxReals expected{reals[0]};
        Walk(node, expected, excluded.get());
        for (int time = 0; time < 2; ++time) {
            KZxReals used{reals[0]};
            node.GetParametersUsed(&used, excluded.get());
            ASSERT_EQ(used, expected);
        }
    }

    void Edit() {
        switch (random() % 9) {
        case 0: // An operand replaced, the old one kept or deleted.
        case 1:
            if (KZxExprTree* parent = RandomParent()) {
                const auto& operands = parent->GetOperands();
                KZxExprTree* old = operands[random() % operands.size()].get();
                ASSERT_TRUE(parent->ReplaceChild(old, RandomTree(2).node));
                if (old && random() % 2 == 0)
                    taken.emplace_back(old);
                else
                    delete old;
            }
            break;
        case 2: // A variable bound to another parameter, in place of the one that it was.
            if (KZxExprTree* parent = RandomParent()) {
                KZxExprTree* old = parent->GetOperands()[0].get();
                ASSERT_TRUE(parent->ReplaceChild(old, Variable(reals[random() % reals.size()]).node));
                delete old;
            }
            break;
        case 3: { // An argument added.
            std::vector<KZxExprTree*> nodes;
            RandomNode()->GatherAllChildren(nodes);
            for (KZxExprTree* node : nodes) {
                if (auto* call = dynamic_cast<KZxExprFunctionOp*>(node)) {
                    call->AppendOperand(RandomTree(1).node);
                    break;
                }
            }
            break;
        }
        case 4: { // A parameter deleted.
            const YlmRef<KZxReal>& real = reals[random() % reals.size()];
            if (real != reals[0])
                Ylm::Delete(real);
            break;
        }
        case 5: // A new equation.
            if (const YlmRef<KZxReal>& owner = owners[random() % owners.size()]; owner.HasTarget())
                owner->SetRoot(RandomTree(3).node);
            break;
        case 6: // A node deleted under its operator, which is left with an empty place.
            if (KZxExprTree* parent = RandomParent(); parent && parent->GetOperands()[0])
                Ylm::Delete(parent->GetOperands()[0].Ref());
            break;
        case 7: { // A copy of an equation, by either way of copying.
            const YlmRef<KZxReal>& owner = owners[random() % owners.size()];
            if (!owner.HasTarget() || !owner->GetRoot())
                break;
            if (random() % 2 == 0) {
                // None for a tree with an empty place.
                if (KZxExprTree* copy = owner->GetRoot()->DeepCloneExpression(segment))
                    taken.emplace_back(copy);
            } else {
                std::vector<YlmRefBase> shared{fragment, integer};
                std::ranges::copy_if(reals, std::back_inserter(shared),
                                     [](const auto& real) { return real.HasTarget(); });
                owners.push_back(CloneOf(owner, shared));
            }
            break;
        }
        default: // A loose tree let go.
            if (!taken.empty())
                taken.erase(taken.begin() + static_cast<std::ptrdiff_t>(random() % taken.size()));
            break;
        }
    }

    std::mt19937 random;
    std::vector<YlmRef<KZxReal>> reals;
    YlmRef<KZxInt> integer = Make<KZxInt>(fragment, 3, false);
    std::vector<YlmRef<KZxReal>> owners; ///< Reals whose equations are asked and edited.
    std::vector<YlmOwned<KZxExprTree>> taken;
};

TEST_F(KeptParameters, AnswerAsTheTreeIsNow) {
    const std::uint32_t first = FromEnvironment("VEXADIL_KEPT_PARAMETERS_FIRST_SEED", 1);
    const std::uint32_t count = FromEnvironment("VEXADIL_KEPT_PARAMETERS_SEEDS", 300);
    for (std::uint32_t seed = first; seed < first + count && !HasFailure(); ++seed) {
        SCOPED_TRACE(seed);
        random.seed(seed);
        reals.clear();
        owners.clear();
        taken.clear();
        for (int index = 0; index < 6; ++index)
            reals.push_back(MakeReal(L"p" + std::to_wstring(index), index, mm));
        for (int index = 0; index < 4; ++index) {
            owners.push_back(MakeReal(L"q" + std::to_wstring(index), 0.0, mm));
            owners.back()->SetRoot(RandomTree(3).node);
        }
        for (int step = 0; step < 60; ++step) {
            for (int question = 0; question < 3; ++question)
                ASSERT_NO_FATAL_FAILURE(Ask(*RandomNode()));
            ASSERT_NO_FATAL_FAILURE(Edit());
        }
        for (KZxExprTree* top : Tops())
            ASSERT_NO_FATAL_FAILURE(Ask(*top));
    }
}

// A map pass reads ahead what the equations of the reals ahead will be asked, which must read nothing that is gone.
TEST_F(KeptParameters, GiveAMapPassTheEdgesOfEachEquationAsItIsNow) {
    random.seed(7);
    for (int index = 0; index < 6; ++index)
        reals.push_back(MakeReal(L"p" + std::to_wstring(index), index, mm));
    std::vector<YlmRef<ReadsEquation>> readers;
    for (int index = 0; index < 40; ++index) {
        owners.push_back(MakeReal(L"q" + std::to_wstring(index), 0.0, mm));
        if (index % 5 != 0)
            owners.back()->SetRoot(RandomTree(3).node);
        readers.push_back(Make<ReadsEquation>(fragment, owners.back()));
    }
    for (int step = 0; step < 200; ++step) {
        SCOPED_TRACE(step);
        ASSERT_NO_FATAL_FAILURE(Edit());
        // Unreported: the pass asks every constraint anyway.
        fragment->DependencyChange(nullptr, false);
        for (const YlmRef<ReadsEquation>& reader : readers) {
            KZxNodeSet inputs;
            ASSERT_TRUE(fragment->GetImmediateDependencies(reader, &inputs, nullptr, true).IsOk());
            KZxReals expected;
            if (KZxExprTree* root = reader->real->GetRoot())
                Walk(*root, expected, nullptr);
            EXPECT_EQ(std::set<YlmRefBase>(inputs.begin(), inputs.end()),
                      std::set<YlmRefBase>(expected.begin(), expected.end()));
        }
    }
}

TEST_F(KeptParameters, GrowTheListOfACallerWhoGathersManyAnswersAsAPushWould) {
    const Tree tree = MakeReal(L"a", 1, mm) + MakeReal(L"b", 2, mm) * MakeReal(L"c", 3, mm);
    KZxReals used;
    int moves = 0;
    for (int question = 0; question < 1000; ++question) {
        const YlmRef<KZxReal>* before = used.data();
        tree->GetParametersUsed(&used, nullptr);
        moves += used.data() != before;
    }
    EXPECT_EQ(used.size(), 3000u);
    EXPECT_LE(moves, 16);
}

} // namespace
