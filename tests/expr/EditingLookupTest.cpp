#include <support/Expressions.h>

#include <Hqx/ScopedValue.h>

#include <bit>
#include <cfenv>
#include <random>
#include <set>

namespace {

/// A tree with parameters of its own, and what its lookup was asked. Two runs drawn from one seed meet the same
/// trees, values and edits, as long as they are evaluated alike.
struct Edited {
    KZxExprTree* root = nullptr;
    std::mt19937 random{};
    int reals = 0;               ///< Every variable has a real of its own, whose value is its number.
    std::vector<double> asked{}; ///< The numbers of the reals that the lookup was asked for.
};

class EditingLookup : public ExpressionTest {
protected:
    static int Draw(Edited& run, std::size_t count) {
        return std::uniform_int_distribution(0, static_cast<int>(count) - 1)(run.random);
    }
    static double Value(Edited& run) {
        constexpr double kValues[] = {0, 1e-9, 0.5, 2, -3, 1e300};
        return kValues[Draw(run, std::size(kValues))];
    }
    static bool TakesTwo(std::uint32_t id) { return id == kPow || id == kMax || id == kMin; }

    /// A leaf at depth 0; an operator or a call whenever `lowest` is 2.
    Tree Random(Edited& run, int depth, int lowest = 0) {
        const int kind = depth == 0 ? Draw(run, 2) : lowest + Draw(run, 12 - lowest);
        if (kind == 0)
            return Number(Value(run));
        if (kind == 1)
            return Tree(MakeReal(L"v", run.reals++, mm));
        if (kind == 8)
            return -Random(run, depth - 1);
        if (kind == 9)
            return Paren(Random(run, depth - 1));
        if (kind == 10) {
            // The last evaluates itself, asking the lookup twice.
            const std::uint32_t ids[] = {kSin, kSqrt, kAbs, kLn, kInUnits};
            const std::uint32_t id = ids[Draw(run, std::size(ids))];
            if (id == kInUnits)
                return Call(id, {Random(run, depth - 1), Number(1, inch), Number(1, degree)}, &mm);
            return Call(id, {Random(run, depth - 1)});
        }
        if (kind == 11) {
            const std::uint32_t ids[] = {kPow, kMax, kMin};
            const std::uint32_t id = ids[Draw(run, std::size(ids))];
            std::vector<Tree> arguments;
            for (int count = 1 + Draw(run, 3); count > 0; --count)
                arguments.push_back(Random(run, depth - 1));
            return Call(id, arguments);
        }
        const Tree left = Random(run, depth - 1);
        const Tree right = Random(run, depth - 1);
        switch (kind) {
        case 2:
            return left + right;
        case 3:
            return left - right;
        case 4:
            return left * right;
        case 5:
            return left / right;
        case 6:
            return left % right;
        default:
            return Power(left, right);
        }
    }

    /// Replaces and deletes subtrees, changes numbers and adds arguments, anywhere but on the way from the root to the
    /// variable being evaluated: those nodes are evaluating.
    void Edit(Edited& run, const YlmRef<KZxReal>& real) {
        std::vector<KZxExprTree*> nodes;
        run.root->GatherAllChildren(nodes);
        const auto leaf = std::ranges::find_if(nodes, [&](KZxExprTree* node) {
            const auto* variable = dynamic_cast<KZxExprVariable*>(node);
            return variable && variable->GetVariable().GetTarget() == real.GetTarget();
        });
        if (leaf == nodes.end())
            return ADD_FAILURE() << "asked for a real that is not in the tree";
        std::set<const KZxExprTree*> evaluating;
        for (KZxExprTree* node = *leaf; node != run.root; evaluating.insert(node)) {
            KZxExprTree* parent = nullptr;
            run.root->FindParentInExpr(node, parent);
            node = parent;
        }

        for (int edits = Draw(run, 3); edits > 0; --edits) {
            nodes.clear();
            run.root->GatherAllChildren(nodes);
            KZxExprTree* target = nodes[Draw(run, nodes.size())];
            const int edit = Draw(run, 3);
            if (edit == 0 && target != run.root && !evaluating.contains(target)) {
                KZxExprTree* parent = nullptr;
                run.root->FindParentInExpr(target, parent);
                parent->ReplaceChild(target, Random(run, 2).node);
                delete target;
            } else if (auto* number = dynamic_cast<KZxExprNumeric*>(target); edit == 1 && number) {
                number->SetCoreValue(Value(run));
            } else if (auto* call = dynamic_cast<KZxExprFunctionOp*>(target);
                       edit == 2 && call && TakesTwo(call->GetFunctionId()) && call->GetOperands().size() < 4) {
                call->AppendOperand(Random(run, 1).node);
            }
        }
    }

    std::pair<bool, double> Evaluate(Edited& run) {
        std::pair<EditingLookup*, Edited*> data(this, &run);
        KZxCoreEvaluateCtx context;
        context.lookupData = &data;
        context.lookup = [](void* data, YlmRef<KZxReal> real) {
            const auto [test, run] = *static_cast<std::pair<EditingLookup*, Edited*>*>(data);
            run->asked.push_back(real->GetNominalValue());
            test->Edit(*run, real);
            return Value(*run);
        };
        double value = -77.0;
        const bool succeeded = run.root->CoreEvaluate(value, &context);
        return {succeeded, value};
    }
};

TEST_F(EditingLookup, GivesWhatTheNodesGiveWhateverTheLookupChanges) {
    // A tree's first evaluation goes node by node; from its second on it runs its flat form. So the judge is a fresh
    // copy each round.
    const HqxScopeExit masked([] { fedisableexcept(FE_ALL_EXCEPT); });
    for (std::uint32_t seed = 0; seed < 1500 && !HasFailure(); ++seed) {
        Edited nodes{.random = std::mt19937(seed)};
        Edited flat{.random = std::mt19937(seed)};
        nodes.root = Random(nodes, 4, 2).node;
        flat.root = Random(flat, 4, 2).node;
        double value = 0.0;
        flat.root->CoreEvaluate(value, nullptr);

        for (int round = 0; round < 3 && !HasFailure(); ++round) {
            if (round > 0)
                nodes.root = nodes.root->DeepCloneExpression(segment);
            nodes.random.seed(seed * 3 + round);
            flat.random.seed(seed * 3 + round);
            feenableexcept(seed % 2 == 0 ? 0 : FE_OVERFLOW | FE_INVALID | FE_DIVBYZERO);
            const auto byNodes = Evaluate(nodes);
            const auto byProgram = Evaluate(flat);
            fedisableexcept(FE_ALL_EXCEPT);

            const std::wstring text = TextOf(nodes.root);
            EXPECT_EQ(byProgram.first, byNodes.first) << "seed " << seed << ", round " << round << ": " << text;
            EXPECT_EQ(std::bit_cast<std::uint64_t>(byProgram.second), std::bit_cast<std::uint64_t>(byNodes.second))
                << "seed " << seed << ", round " << round << ": " << text;
            EXPECT_EQ(flat.asked, nodes.asked) << "seed " << seed << ", round " << round;
            EXPECT_EQ(TextOf(flat.root), text) << "seed " << seed << ", round " << round;
        }
    }
}

} // namespace
