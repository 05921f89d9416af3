// After parsing: finds better units for the numbers that were typed without one.

#include <vexadil/expr/ExprLeaves.h>
#include <vexadil/expr/ExprOperators.h>
#include <vexadil/units/UnitContext.h>
#include <vexadil/units/UnitManager.h>
#include <vexadil/units/UnitSystem.h>

#include <Units/Expr/BuiltinFunctions.h>
#include <Units/Expr/ExprAnalysis.h>
#include <Units/Expr/ExprUnits.h>

#include <algorithm>
#include <bit>
#include <map>
#include <optional>
#include <unordered_map>
#include <unordered_set>

namespace {

using Status = KZxUnit::PostParseStatus;
using Operation = KZxExprBinaryOp::Operation;
constexpr Status kAnalysed = KZxUnit::kAnalysed;

/// A run visits a node a few times at most, unless constant products nest inside function calls: each level may go
/// through its call twice, and each time change numbers below, so the visits double with every level. An analysis
/// that begins again from where one began before can be laid down from what that one left, which keeps such chains in
/// proportion to their size; every node that telling the states apart and laying them down walks counts as a visit.
/// A run gives up beyond an allowance that no tree of a real equation comes near.
constexpr std::uint64_t kLeastVisits = 32768;
constexpr std::uint64_t kVisitsPerNode = 512;
/// The states of a subtree from which an analysis in one role is kept for doing again.
constexpr std::size_t kStatesPerRole = 4;

std::uint64_t CountNodes(const KZxExprTree& tree) {
    std::uint64_t count = 1;
    for (const YlmOwned<KZxExprTree>& operand : tree.GetOperands())
        count += CountNodes(*operand);
    return count;
}

/// Whether an evaluation of the tree's unit reaches every operator in it, with unitless angles refused as the analysis
/// refuses them. Operators store what they evaluate to; calls do not, and some leave their arguments alone. A square
/// root does not look at its argument's status, so an operator below it that failed, and those that the failure kept
/// from being evaluated, may hold older units while the whole evaluation still succeeds.
bool EvaluationReachesEveryOperator(const KZxExprTree& tree) {
    const KZxExprTree::Operands operands = tree.GetOperands();
    std::size_t reached = operands.size();
    if (Ylm::Cast<KZxExprVarLenOp>(&tree)) {
        using enum KZxFunctionUnits;
        const auto* call = Ylm::Cast<KZxExprFunctionOp>(&tree);
        const KZxFunctionUnits rule =
            call && !Ylm::Cast<KZxExprExternalFunctionOp>(&tree) ? BuiltinFunction(call->GetFunctionId()).units : kNone;
        reached = rule == kNone || rule == kNumber || rule == kOwn || rule == kInverseHyperbolic || rule == kSquareRoot
                      ? 0
                  : rule == kPower ? 2
                                   : 1;
    }
    const auto holdsNoOperator = [](const auto& self, const KZxExprTree& subtree) -> bool {
        return !Ylm::Cast<KZxExprUnaryOp>(&subtree) &&
               std::ranges::all_of(subtree.GetOperands(),
                                   [&](const YlmOwned<KZxExprTree>& operand) { return self(self, *operand); });
    };
    for (std::size_t i = 0; i < operands.size(); ++i) {
        if (i < reached ? !EvaluationReachesEveryOperator(*operands[i])
                        : !holdsNoOperator(holdsNoOperator, *operands[i]))
            return false;
    }
    return true;
}

/// A digest of all that an analysis can change in a subtree: the values and units of its numbers, and its calls' units.
/// A node's own part comes first, then the digests of its operands.
class Fingerprint {
public:
    bool operator==(const Fingerprint&) const = default;

    void AddNode(const KZxExprTree& tree) {
        if (const auto* number = Ylm::Cast<KZxExprNumeric>(&tree); number && number->AutoUnit()) {
            Add(number->GetCoreValue());
            AddUnit(*number->Unit());
        } else if (Ylm::Cast<KZxExprFunctionOp>(&tree)) {
            AddUnit(*tree.Unit());
        }
    }
    /// For a digest of a whole subtree, from those of the operands.
    void AddOperand(const Fingerprint& operand) { Add(std::bit_cast<double>(operand.m_digest)); }
    void AddWord(std::uint64_t word) { Add(std::bit_cast<double>(word)); }

    void AddUnit(const KZxUnitComplex& unit) {
        for (const KZxUnitComplex::Factors* factors : {&unit.Numerator(), &unit.Denominator()}) {
            for (const YlmOwned<KZxUnitSimple>& factor : *factors) {
                Add(factor->RegisteredIndex());
                Add(factor->Magnitude(KZxUnitContext::WithoutDocument()));
                Add(factor->PartialPower());
            }
            Add(unit.UnitOverride());
        }
        if (unit.DisplayOverride())
            AddUnit(*unit.DisplayOverride());
    }

private:
    void Add(double value) {
        for (const std::uint64_t mixer : {0xBF58476D1CE4E5B9, 0x94D049BB133111EB}) {
            m_digest = (m_digest ^ std::bit_cast<std::uint64_t>(value)) * mixer;
            m_digest ^= m_digest >> 31;
        }
    }

    std::uint64_t m_digest = 1;
};

/// The part of the context that changes on the way down the tree.
struct Role {
    const KZxUnitComplex* expected = nullptr;
    const KZxUnitComplex* replacement = nullptr;
    bool keep = false;
    bool stripAnglesInTrig = false;
    bool stripAngles = false;

    auto operator<=>(const Role&) const = default;
};

template <class Value>
struct Noted {
    std::uint64_t at = 0; ///< The count of changes when the value was noted.
    Value value{};
};

/// What an operator's unit was evaluated from.
struct StoredUnit {
    std::uint64_t at = 0;
    Fingerprint state;
    Fingerprint unit;
};

/// What evaluating a call's unit gave, and whether it succeeded.
struct CallUnit {
    std::uint64_t at = 0;
    bool isSound = false;
    YlmOwned<KZxUnitComplex> unit;
};

struct Outcome {
    Fingerprint state;
    Status status = kAnalysed;
};

/// What the run knows of the analyses of one subtree in one role.
struct RoleNotes {
    Role role;
    std::optional<Outcome> idle; ///< The state in which the last analysis that changed nothing began.
    bool wasAnalysed = false;
};

/// What the run knows of one subtree.
struct Notes {
    std::uint64_t changedAt = 0; ///< The count at the last change in the subtree, if there was one.
    std::optional<Noted<Fingerprint>> fingerprint;
    std::optional<Noted<KZxExprTree::EquationType>> linearity;
    std::optional<StoredUnit> storedUnit;
    std::optional<CallUnit> callUnit;
    std::vector<RoleNotes> roles;
};

/// A copy that was noted when the counts were those of `from` and reads as of `now`: what was noted since the last
/// change in the subtree still holds, and the rest does not.
Notes Restamped(const Notes& from, std::uint64_t changedAt, std::uint64_t now) {
    const auto stamp = [&](std::uint64_t at) { return from.changedAt <= at ? now : changedAt - 1; };
    Notes notes{changedAt, from.fingerprint, from.linearity, from.storedUnit, std::nullopt, from.roles};
    if (notes.fingerprint)
        notes.fingerprint->at = stamp(notes.fingerprint->at);
    if (notes.linearity)
        notes.linearity->at = stamp(notes.linearity->at);
    if (notes.storedUnit)
        notes.storedUnit->at = stamp(notes.storedUnit->at);
    if (from.callUnit)
        notes.callUnit = CallUnit{stamp(from.callUnit->at), from.callUnit->isSound,
                                  Ylm::MakeOwned<KZxUnitComplex>(nullptr, *from.callUnit->unit)};
    return notes;
}

/// One node as an analysis left it, and what the run knew of it then.
struct NodeState {
    double value = 0.0;
    YlmOwned<KZxUnitComplex> unit;
    bool hasChanged = false; ///< Whether the analysis changed anything in the node's subtree.
    std::optional<Notes> notes;
};

/// What one analysis of a subtree did, which the same analysis from the same state does again.
struct Replay {
    Fingerprint before;
    Status status = kAnalysed;
    bool hasChanged = false;
    std::vector<NodeState> nodes; ///< From the top down, operands from left to right.
};

/// A node as it was before the run changed it.
struct Original {
    KZxExprTree* node = nullptr;
    double value = 0.0;
    YlmOwned<KZxUnitComplex> unit;
};

template <class Visit>
void ForEachNode(KZxExprTree& tree, const Visit& visit) {
    visit(tree);
    for (const YlmOwned<KZxExprTree>& operand : tree.GetOperands())
        ForEachNode(*operand, visit);
}

/// One run over a tree.
///
/// Two rules go through an operand twice, which would double the work at every level of a chain. So the run remembers
/// which analyses changed nothing, which operators hold their present unit and what each subtree's linearity is, and
/// does none of it again until the numbers below have changed. What an analysis that did change numbers left behind
/// is kept too, and laid down again when the same analysis begins from the same state. A run that does so keeps each
/// node as it was before it first changed it, so that the tree can be put back as it was.
class Analysis {
public:
    Analysis(const KZxPostParseCtx& context, const KZxExprTree& root, bool unitsAreEvaluated, bool mayReplay)
        : m_unitContext(context.unitContext ? *context.unitContext : KZxUnitContext::WithoutDocument()),
          m_unitManager(context.unitManager), m_visitsLeft(kLeastVisits + kVisitsPerNode * CountNodes(root)),
          m_areUnitsEvaluated(unitsAreEvaluated && EvaluationReachesEveryOperator(root)), m_mayReplay(mayReplay) {}

    /// Once the run has given up, every status it returns, even one that a caller ignored, says so.
    Status AnalyseRoot(KZxExprTree& root, const Role& role) {
        const Status status = Analyse(root, role);
        return m_visitsLeft == 0 ? KZxUnit::kTooComplex : status;
    }

    /// Whether the run gave up after it had looked for analyses to lay down again. A run that never did would have
    /// spent its visits just as well without.
    bool HasGivenUpReplaying() const { return m_visitsLeft == 0 && m_hasLookedForReplays; }

    /// Puts every node that the run changed back as it was when the run began.
    void PutBack() {
        for (auto original = m_originals.rbegin(); original != m_originals.rend(); ++original) {
            if (auto* number = Ylm::Cast<KZxExprNumeric>(original->node))
                number->SetCoreValue(original->value);
            original->node->Unit()->CopyInOrder(*original->unit);
        }
    }

private:
    Status Analyse(KZxExprTree& tree, const Role& role) {
        if (m_visitsLeft == 0)
            return KZxUnit::kTooComplex;
        --m_visitsLeft;
        // Only this call, and those that it makes on the operands, can change the subtree. Nothing is noted of a leaf.
        const std::uint64_t changesBefore = m_changes;
        const Status status = AnalyseNode(tree, role);
        if (m_changes != changesBefore && !tree.GetOperands().empty())
            m_notes[&tree].changedAt = m_changes;
        return status;
    }

    Status AnalyseNode(KZxExprTree& tree, const Role& role) {
        if (auto* number = Ylm::Cast<KZxExprNumeric>(&tree))
            return AnalyseNumber(*number, role);
        if (auto* binary = Ylm::Cast<KZxExprBinaryOp>(&tree))
            return AnalyseBinary(*binary, role);
        if (auto* call = Ylm::Cast<KZxExprFunctionOp>(&tree))
            return AnalyseCall(*call, role);
        return AnalyseOperands(tree, role);
    }

    /// Whether nothing in the subtree has changed since that count.
    static bool IsUnchangedSince(const Notes& notes, std::uint64_t at) { return notes.changedAt <= at; }

    /// Whether a note of the subtree still holds.
    template <class Value>
    static bool Holds(const Notes& notes, const std::optional<Noted<Value>>& noted) {
        return noted && IsUnchangedSince(notes, noted->at);
    }

    // A leaf is looked at faster than notes of it would be found. A reference into the map stays valid while the map
    // grows.

    Fingerprint FingerprintOf(KZxExprTree& tree) {
        Fingerprint digest;
        digest.AddNode(tree);
        if (tree.GetOperands().empty())
            return digest;
        Notes& notes = m_notes[&tree];
        if (Holds(notes, notes.fingerprint))
            return notes.fingerprint->value;
        for (const YlmOwned<KZxExprTree>& operand : tree.GetOperands())
            digest.AddOperand(FingerprintOf(*operand));
        notes.fingerprint = Noted<Fingerprint>{m_changes, digest};
        return digest;
    }

    KZxExprTree::EquationType LinearityOf(KZxExprTree& tree) {
        if (tree.GetOperands().empty())
            return tree.Linearity();
        // Only a parameter, or a host's node, makes a subtree other than constant, and the run changes neither: a
        // product of numbers is not walked again at every level.
        if (!MayVary(tree))
            return KZxExprTree::kConstant;
        Notes& notes = m_notes[&tree];
        if (!Holds(notes, notes.linearity))
            notes.linearity = Noted<KZxExprTree::EquationType>{m_changes, tree.Linearity()};
        return notes.linearity->value;
    }

    bool MayVary(const KZxExprTree& tree) {
        if (!WalksLikeItsKind(tree))
            return true;
        if (tree.GetOperands().empty())
            return Ylm::Cast<KZxExprVariable>(&tree) != nullptr;
        if (const auto known = m_mayVary.find(&tree); known != m_mayVary.end())
            return known->second;
        const bool mayVary = std::ranges::any_of(
            tree.GetOperands(), [this](const YlmOwned<KZxExprTree>& operand) { return operand && MayVary(*operand); });
        m_mayVary.emplace(&tree, mayVary);
        return mayVary;
    }

    const KZxUnitComplex* Unitless() {
        if (!m_unitless)
            m_unitless = MakeUnitless(nullptr);
        return m_unitless.get();
    }

    /// Null without a current unit system.
    const KZxUnitComplex* Angle() {
        if (!m_angle && m_unitManager && m_unitManager->System().HasTarget()) {
            if (const YlmRef<KZxUnitSystem> system = m_unitManager->System()->CurrentUnitSystem(); system.HasTarget())
                m_angle.reset(system->InstanceAngle(m_unitContext, Ylm::TransientSegment()));
        }
        return m_angle.get();
    }

    /// The role of an operand that ought to be a plain number. `keep` fixes it for everything inside the operand.
    Role AsNumber(Role role, bool keep = false) {
        if (!role.keep) {
            role.replacement = Unitless();
            role.keep = keep;
        }
        return role;
    }

    Role AsAngle(Role role) {
        if (!role.keep) {
            role.replacement = Angle();
            role.stripAngles |= role.stripAnglesInTrig;
        }
        return role;
    }

    Status AnalyseNumber(KZxExprNumeric& number, const Role& role) {
        if (!number.AutoUnit() || !role.replacement)
            return kAnalysed;
        if (role.stripAngles && *number.Unit() == *role.replacement)
            Relabel(number, *role.replacement, *Unitless());
        else if (role.expected && *number.Unit() == *role.expected)
            Relabel(number, *role.expected, *role.replacement);
        return kAnalysed;
    }

    /// Keeps the number as it was typed.
    void Relabel(KZxExprNumeric& number, const KZxUnitComplex& from, const KZxUnitComplex& to) {
        KeepOriginal(number);
        ++m_changes;
        number.SetCoreValue(to.CoreEvaluate(m_unitContext, from.DisplayEvaluate(m_unitContext, number.GetCoreValue())));
        *number.Unit() = to;
    }

    Status AnalyseOperands(KZxExprTree& tree, const Role& role) {
        for (const YlmOwned<KZxExprTree>& operand : tree.GetOperands()) {
            if (const Status status = Analyse(*operand, role); status != kAnalysed)
                return status;
        }
        return kAnalysed;
    }

    /// `major` goes first and sets the unit; `factor` only scales it.
    Status AnalyseScaled(KZxExprTree& major, KZxExprTree& factor, const Role& role) {
        const Status status = Analyse(major, role);
        return status == kAnalysed ? Analyse(factor, AsNumber(role)) : status;
    }

    Status AnalyseBinary(KZxExprBinaryOp& node, const Role& role) {
        const Operation operation = node.GetOperation();
        if (operation == Operation::kPower)
            return AnalyseScaled(*node.Left(), *node.Right(), role);
        if (operation != Operation::kMultiply && operation != Operation::kDivide)
            return AnalyseOperands(node, role);

        using enum KZxExprTree::EquationType;
        const KZxExprTree::EquationType left = LinearityOf(*node.Left());
        const KZxExprTree::EquationType right = LinearityOf(*node.Right());
        if (left == kNotAnalysable || right == kNotAnalysable)
            return KZxUnit::kNotLinear;
        if (operation == Operation::kMultiply && left == kConstant && right == kConstant)
            return AnalyseConstantProduct(*node.Left(), *node.Right(), role);
        if (operation == Operation::kMultiply && left == kConstant && right == kLinear)
            return AnalyseScaled(*node.Right(), *node.Left(), role);
        if (left != kNonLinear && right == kConstant)
            return AnalyseScaled(*node.Left(), *node.Right(), role);
        return AnalyseOperands(node, role);
    }

    /// One of the two factors should be a plain number: the left one if it is already, else the right one if it can
    /// be made one, else the left one after all.
    Status AnalyseConstantProduct(KZxExprTree& left, KZxExprTree& right, const Role& role) {
        if (const Status status = AnalyseUnlessIdle(left, role); status != kAnalysed)
            return status;
        if (IsPlainNumber(left) || role.keep)
            return Analyse(right, role);

        if (const Status status = AnalyseUnlessIdle(right, AsNumber(role)); status != kAnalysed || IsPlainNumber(right))
            return status;

        Role backAgain = role;
        backAgain.expected = Unitless();
        backAgain.replacement = role.expected;
        const Status status = AnalyseUnlessIdle(right, backAgain);
        return status == kAnalysed ? AnalyseUnlessIdle(left, AsNumber(role)) : status;
    }

    Status AnalyseCall(KZxExprFunctionOp& call, const Role& role) {
        const KZxExprTree::Operands arguments = call.GetOperands();
        switch (BuiltinFunction(call.GetFunctionId()).arguments) {
        case KZxFunctionArguments::kAngles:
            return AnalyseOperands(call, AsAngle(role));
        case KZxFunctionArguments::kNumbers:
            return AnalyseOperands(call, AsNumber(role));
        case KZxFunctionArguments::kInUnits:
            if (role.keep && role.replacement) {
                KeepOriginal(call);
                ++m_changes;
                *call.Unit() = *role.replacement;
            }
            if (!arguments.empty())
                AnalyseUnlessIdle(*arguments[0], AsNumber(role, true));
            [[fallthrough]];
        case KZxFunctionArguments::kBaseAndExponent:
            return AnalyseBaseAndExponent(arguments, role);
        default:
            return AnalyseOperands(call, role);
        }
    }

    Status AnalyseBaseAndExponent(KZxExprTree::Operands arguments, const Role& role) {
        const std::size_t count = role.keep ? arguments.size() : std::min<std::size_t>(arguments.size(), 2);
        Status status = kAnalysed;
        for (std::size_t i = 0; i < count && status == kAnalysed; ++i)
            status = i == 0 ? AnalyseUnlessIdle(*arguments[i], role) : Analyse(*arguments[i], AsNumber(role, true));
        return status;
    }

    Status AnalyseUnlessIdle(KZxExprTree& tree, const Role& role) {
        if (tree.GetOperands().empty())
            return Analyse(tree, role);
        const Fingerprint before = FingerprintOf(tree);
        if (const RoleNotes& noted = NotesOf(tree, role); noted.idle && noted.idle->state == before)
            return noted.idle->status;
        const Status status = NotesOf(tree, role).wasAnalysed ? AnalyseAgain(tree, role) : Analyse(tree, role);
        RoleNotes& noted = NotesOf(tree, role);
        noted.wasAnalysed = true;
        if (FingerprintOf(tree) == before)
            noted.idle = Outcome{before, status};
        return status;
    }

    /// The reference lasts until the next call.
    RoleNotes& NotesOf(KZxExprTree& tree, const Role& role) {
        std::vector<RoleNotes>& roles = m_notes[&tree].roles;
        const auto found = std::ranges::find(roles, role, &RoleNotes::role);
        return found != roles.end() ? *found : roles.emplace_back(RoleNotes{role, std::nullopt, false});
    }

    /// An analysis that the run has made before, from the same state of the subtree and of what the run knows of it,
    /// leaves the same state behind: two rules go through an operand twice and may change its numbers each time, so
    /// at every level of a chain the same few analyses come round again, and they are done only once.
    ///
    /// Where the numbers below cycle through more states than a few, as the digits of a counter do, telling the states
    /// apart costs more than it saves, and the analyses are made again.
    Status AnalyseAgain(KZxExprTree& tree, const Role& role) {
        if (!m_mayReplay)
            return Analyse(tree, role);
        Replays& replays = m_replays[{&tree, role}];
        if (replays.known.size() > kStatesPerRole)
            return Analyse(tree, role);
        m_hasLookedForReplays = true;
        std::uint64_t walked = 0;
        const Fingerprint before = StateOf(tree, walked);
        if (!Spend(walked))
            return KZxUnit::kTooComplex;
        if (const auto known = std::ranges::find(replays.known, before, &Replay::before);
            known != replays.known.end()) {
            if (!Spend(known->nodes.size()))
                return KZxUnit::kTooComplex;
            Restore(tree, *known);
            return known->status;
        }
        const std::uint64_t changesBefore = m_changes;
        const Status status = Analyse(tree, role);
        if (m_visitsLeft > 0) {
            std::vector<Replay>& known = m_replays[{&tree, role}].known;
            known.push_back(known.size() < kStatesPerRole ? Capture(tree, before, status, changesBefore) : Replay{});
            Spend(known.back().nodes.size());
        }
        return status;
    }

    /// Counts so many visits; false, with nothing left, when fewer were left.
    bool Spend(std::uint64_t visits) {
        m_visitsLeft = visits < m_visitsLeft ? m_visitsLeft - visits : 0;
        return m_visitsLeft > 0;
    }

    /// A digest of all in the subtree that an analysis reads, save what follows from the rest. Counts the nodes.
    Fingerprint StateOf(KZxExprTree& tree, std::uint64_t& walked) {
        Fingerprint digest;
        ForEachNode(tree, [&](KZxExprTree& node) {
            ++walked;
            if (const auto* number = Ylm::Cast<KZxExprNumeric>(&node))
                digest.AddWord(std::bit_cast<std::uint64_t>(number->GetCoreValue()));
            digest.AddUnit(*node.Unit());
            if (node.GetOperands().empty())
                return;
            const auto known = m_notes.find(&node);
            if (known != m_notes.end())
                AddNotes(digest, known->second);
            else
                digest.AddWord(0);
        });
        return digest;
    }

    static void AddNotes(Fingerprint& digest, const Notes& notes) {
        digest.AddWord(notes.changedAt == 0);
        if (const std::optional<StoredUnit>& stored = notes.storedUnit) {
            digest.AddWord(IsUnchangedSince(notes, stored->at) ? 2 : 1);
            digest.AddOperand(stored->state);
            digest.AddOperand(stored->unit);
        }
        if (const std::optional<CallUnit>& call = notes.callUnit; call && IsUnchangedSince(notes, call->at)) {
            digest.AddWord(call->isSound ? 4 : 3);
            digest.AddUnit(*call->unit);
        }
        for (const RoleNotes& noted : notes.roles) {
            digest.AddWord(5);
            for (const KZxUnitComplex* unit : {noted.role.expected, noted.role.replacement})
                digest.AddWord(reinterpret_cast<std::uintptr_t>(unit));
            digest.AddWord(noted.role.keep + 2 * noted.role.stripAnglesInTrig + 4 * noted.role.stripAngles);
            if (noted.idle) {
                digest.AddOperand(noted.idle->state);
                digest.AddWord(noted.idle->status);
            }
        }
    }

    Replay Capture(KZxExprTree& tree, const Fingerprint& before, Status status, std::uint64_t changesBefore) {
        Replay replay{before, status, m_changes != changesBefore, {}};
        ForEachNode(tree, [&](KZxExprTree& node) {
            const auto* number = Ylm::Cast<KZxExprNumeric>(&node);
            NodeState& state = replay.nodes.emplace_back(
                NodeState{number ? number->GetCoreValue() : 0.0, Ylm::MakeOwned<KZxUnitComplex>(nullptr, *node.Unit()),
                          false, std::nullopt});
            if (const auto known = m_notes.find(&node); known != m_notes.end() && !node.GetOperands().empty()) {
                state.hasChanged = known->second.changedAt > changesBefore;
                state.notes = Restamped(known->second, known->second.changedAt, m_changes);
            }
        });
        return replay;
    }

    void Restore(KZxExprTree& tree, const Replay& replay) {
        KeepOriginals(tree);
        if (replay.hasChanged)
            ++m_changes;
        auto state = replay.nodes.begin();
        ForEachNode(tree, [&](KZxExprTree& node) {
            if (auto* number = Ylm::Cast<KZxExprNumeric>(&node))
                number->SetCoreValue(state->value);
            node.Unit()->CopyInOrder(*state->unit);
            if (state->notes) {
                Notes& notes = m_notes[&node];
                notes = Restamped(*state->notes, state->hasChanged ? m_changes : notes.changedAt, m_changes);
            }
            ++state;
        });
    }

    bool IsPlainNumber(KZxExprTree& tree) {
        KZxUnitComplex evaluated;
        const KZxUnitComplex* unit = KnownUnit(tree);
        if (!unit) {
            EvaluateUnit(tree, evaluated);
            unit = &evaluated;
        }
        return !unit->IsEmpty() && IsUnitless(*unit);
    }

    /// The unit stored in an operator, if it is what evaluation would give.
    const KZxUnitComplex* KnownUnit(KZxExprTree& tree) {
        const auto known = m_notes.find(&tree);
        if (known == m_notes.end() || !known->second.storedUnit)
            return HoldsEvaluatedUnit(tree, known) ? tree.Unit() : nullptr;
        StoredUnit& stored = *known->second.storedUnit;
        // Only a change below can make the stored unit differ from what evaluation gives. After changes that were
        // undone, the stored unit may be one that evaluation gave meanwhile, so it must be the one that was noted.
        if (!IsUnchangedSince(known->second, stored.at)) {
            if (!(FingerprintOf(tree) == stored.state && DigestOf(*tree.Unit()) == stored.unit))
                return nullptr;
            stored.at = m_changes;
        }
        return tree.Unit();
    }

    /// Whether an operator still holds what the evaluation before the run stored in it: nothing below has changed.
    /// Once something has, the unit is noted as any other, so that undone changes are told apart.
    bool HoldsEvaluatedUnit(KZxExprTree& tree, std::unordered_map<const KZxExprTree*, Notes>::iterator known) {
        return m_areUnitsEvaluated && Ylm::Cast<KZxExprBinaryOp>(&tree) &&
               (known == m_notes.end() || IsUnchangedSince(known->second, 0));
    }

    static Fingerprint DigestOf(const KZxUnitComplex& unit) {
        Fingerprint digest;
        digest.AddUnit(unit);
        return digest;
    }

    bool EvaluateUnit(KZxExprTree& tree, KZxUnitComplex& unit) {
        auto* binary = Ylm::Cast<KZxExprBinaryOp>(&tree);
        if (!binary && Ylm::Cast<KZxExprFunctionOp>(&tree) && !tree.GetOperands().empty())
            return EvaluateCallUnit(tree, unit);
        if (!binary) {
            // Operators below store what they evaluate to; a leaf changes nothing.
            if (!tree.GetOperands().empty())
                KeepOriginals(tree);
            return tree.UnitEvaluate(Ylm::TransientSegment(), unit, false) == KZxUnit::kEvalSuccess;
        }

        if (const KZxUnitComplex* known = KnownUnit(tree)) {
            unit = *known;
            return true;
        }
        KZxUnitComplex left;
        KZxUnitComplex right;
        if (!EvaluateUnit(*binary->Left(), left) || !EvaluateUnit(*binary->Right(), right))
            return false;
        KeepOriginal(tree);
        if (binary->CombineUnits(left, right, unit) != KZxUnit::kEvalSuccess)
            return false;
        const Fingerprint state = FingerprintOf(tree);
        m_notes[&tree].storedUnit = StoredUnit{m_changes, state, DigestOf(*tree.Unit())};
        return true;
    }

    /// A call keeps no unit of its own, so what it gave is noted here: otherwise every product that holds the call
    /// would evaluate the whole of it again. Until something below changes, evaluating again would store the same
    /// units in the operators below and give the same unit, even a half-made one after a failure.
    bool EvaluateCallUnit(KZxExprTree& call, KZxUnitComplex& unit) {
        if (Notes& notes = m_notes[&call]; notes.callUnit && IsUnchangedSince(notes, notes.callUnit->at)) {
            unit = *notes.callUnit->unit;
            return notes.callUnit->isSound;
        }
        KeepOriginals(call);
        const bool isSound = call.UnitEvaluate(Ylm::TransientSegment(), unit, false) == KZxUnit::kEvalSuccess;
        m_notes[&call].callUnit = CallUnit{m_changes, isSound, Ylm::MakeOwned<KZxUnitComplex>(nullptr, unit)};
        return isSound;
    }

    /// Keeps the node as it is, unless it was kept before. Only a run that may lay analyses down again keeps them.
    void KeepOriginal(KZxExprTree& node) {
        if (!m_mayReplay || m_keptNodes.contains(&node))
            return;
        const auto* number = Ylm::Cast<KZxExprNumeric>(&node);
        m_originals.push_back(Original{&node, number ? number->GetCoreValue() : 0.0,
                                       Ylm::MakeOwned<KZxUnitComplex>(nullptr, *node.Unit())});
        m_keptNodes.insert(&node);
    }

    /// Keeps every node of the subtree. A subtree that was kept whole is not walked again.
    void KeepOriginals(KZxExprTree& tree) {
        if (!m_mayReplay || m_keptSubtrees.contains(&tree))
            return;
        KeepOriginal(tree);
        for (const YlmOwned<KZxExprTree>& operand : tree.GetOperands())
            KeepOriginals(*operand);
        m_keptSubtrees.insert(&tree);
    }

    const KZxUnitContext& m_unitContext;
    KZxUnitManager* m_unitManager = nullptr;
    /// One of each for the whole run, so that roles can be compared by address.
    YlmOwned<KZxUnitComplex> m_unitless;
    YlmOwned<KZxUnitComplex> m_angle;
    struct Replays {
        std::vector<Replay> known; ///< One more than the states kept means that no more are looked for.
    };
    std::map<std::pair<const KZxExprTree*, Role>, Replays> m_replays;
    /// Counts the changes to numbers and calls.
    std::uint64_t m_changes = 0;
    std::unordered_map<const KZxExprTree*, Notes> m_notes;
    std::unordered_map<const KZxExprTree*, bool> m_mayVary; ///< By operator.
    std::uint64_t m_visitsLeft = 0;
    bool m_areUnitsEvaluated = false;
    bool m_mayReplay = false;
    bool m_hasLookedForReplays = false;
    /// In the order in which they were first changed.
    std::vector<Original> m_originals;
    std::unordered_set<const KZxExprTree*> m_keptNodes;
    std::unordered_set<const KZxExprTree*> m_keptSubtrees;
};

} // namespace

/// Laying analyses down again keeps most chains in proportion to their size. Where the numbers cycle through too many
/// states for that, the run gives up, and the tree is analysed again from where it began, without: that takes longer
/// but needs no walks over whole subtrees.
KZxUnit::PostParseStatus PostParseAnalysis(KZxExprTree& tree, const KZxPostParseCtx& context, bool unitsAreEvaluated) {
    const Role role{context.expectedUnit, context.replacementUnit, context.keep, context.stripAnglesInTrig,
                    context.stripAngles};
    {
        Analysis replaying(context, tree, unitsAreEvaluated, true);
        const Status status = replaying.AnalyseRoot(tree, role);
        if (!replaying.HasGivenUpReplaying())
            return status;
        replaying.PutBack();
    }
    return Analysis(context, tree, unitsAreEvaluated, false).AnalyseRoot(tree, role);
}

KZxUnit::PostParseStatus KZxExprTree::PostParseAnalysis(const KZxPostParseCtx& context) {
    return ::PostParseAnalysis(*this, context, false);
}
