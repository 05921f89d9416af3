// The classes of expression nodes: construction, copying, comparison, walks and dumps.

#include <vexadil/expr/ExprFunctions.h>
#include <vexadil/expr/ExprLeaves.h>
#include <vexadil/expr/ExprOperators.h>
#include <vexadil/units/UnitComplex.h>
#include <vexadil/values/Real.h>

#include <Main/Startup/ClassDefinition.h>
#include <Units/Expr/Arithmetic.h>
#include <Units/Expr/ExprAnalysis.h>

#include <Hqx/Util.h>

#include <algorithm>
#include <memory>
#include <typeinfo>

// clang-format off
KZX_DEFINE_CLASS(KZxExprTree,               "F8A779FF-098F-11D2-9A5A-00C04FD07823", 0, kYlmAbstractClass);
KZX_DEFINE_CLASS(KZxExprUnaryOp,            "F8A77A00-098F-11D2-9A5A-00C04FD07823", 0, kYlmAbstractClass);
KZX_DEFINE_CLASS(KZxExprBinaryOp,           "F8A77A01-098F-11D2-9A5A-00C04FD07823", 0, kYlmAbstractClass);
KZX_DEFINE_CLASS(KZxExprVarLenOp,           "F8A77A02-098F-11D2-9A5A-00C04FD07823", 0, kYlmAbstractClass);
KZX_DEFINE_CLASS(KZxExprFunctionOp,         "F8A77A03-098F-11D2-9A5A-00C04FD07823", 1, kYlmConcreteClass);
KZX_DEFINE_CLASS(KZxExprNumeric,            "F8A77A04-098F-11D2-9A5A-00C04FD07823", 3, kYlmConcreteClass);
KZX_DEFINE_CLASS(KZxExprVariable,           "F8A77A05-098F-11D2-9A5A-00C04FD07823", 0, kYlmConcreteClass);
KZX_DEFINE_CLASS(KZxExprPlusOp,             "F8A77A06-098F-11D2-9A5A-00C04FD07823", 0, kYlmConcreteClass);
KZX_DEFINE_CLASS(KZxExprBinaryMinusOp,      "F8A77A07-098F-11D2-9A5A-00C04FD07823", 0, kYlmConcreteClass);
KZX_DEFINE_CLASS(KZxExprMultOp,             "F8A77A08-098F-11D2-9A5A-00C04FD07823", 0, kYlmConcreteClass);
KZX_DEFINE_CLASS(KZxExprDivOp,              "F8A77A09-098F-11D2-9A5A-00C04FD07823", 0, kYlmConcreteClass);
KZX_DEFINE_CLASS(KZxExprModuloOp,           "F8A77A0A-098F-11D2-9A5A-00C04FD07823", 0, kYlmConcreteClass);
KZX_DEFINE_CLASS(KZxExprPowerOp,            "F8A77A0B-098F-11D2-9A5A-00C04FD07823", 0, kYlmConcreteClass);
KZX_DEFINE_CLASS(KZxExprUnaryMinusOp,       "F8A77A0C-098F-11D2-9A5A-00C04FD07823", 0, kYlmConcreteClass);
KZX_DEFINE_CLASS(KZxExprParenOp,            "F8A77A0D-098F-11D2-9A5A-00C04FD07823", 0, kYlmConcreteClass);
KZX_DEFINE_CLASS(KZxExprConstant,           "0AA8AF46-2190-11D2-B76E-0060B0C3FE60", 0, kYlmConcreteClass);
KZX_DEFINE_CLASS(KZxExprExternalFunctionOp, "4E83ADF6-45FD-4164-94FB-86FB40849A38", 0, kYlmConcreteClass);
// clang-format on

// A tree of the greatest depth must load again, with its owner above it and its units below.
static_assert(KZxExprTree::kMaxDepth + 16 <= YlmMetaContext::kMaxOwnedDepth);

namespace {

/// Asks the operands that are there, from left to right, until one says yes.
template <class Question>
bool AnyOperand(const KZxExprTree& tree, Question question) {
    // A slot may be empty, so null operands are skipped, not taken as a no. The first yes ends the
    // loop, and the operands to its right are then not asked at all. A node without operands gives
    // false.
    for (const YlmOwned<KZxExprTree>& operand : tree.GetOperands()) {
        if (operand && question(*operand))
            return true;
    }
    return false;
}

// Unlike `AnyOperand`, this reaches each operand that is there, from left to right. The gatherers
// below owe the order of their results to it.
template <class Action>
void ForEachOperand(const KZxExprTree& tree, Action action) {
    for (const YlmOwned<KZxExprTree>& operand : tree.GetOperands()) {
        if (operand)
            action(*operand);
    }
}

/// What a variable that refers to `parameter` adds.
void AppendIfReal(const YlmRefBase& parameter, KZxReals* used, const KZxReals* excluded) {
    // The cast gives null for a reference that leads nowhere or to something other than a real,
    // and nothing is added then. A null `excluded` excludes nothing. Reals already in `used` are
    // not looked for, so a parameter used twice is added twice.
    const YlmRef<KZxReal> real = YlmRef<KZxReal>::DownCastFrom(parameter);
    if (real.IsNotNull() && (!excluded || std::ranges::find(*excluded, real) == excluded->end()))
        used->push_back(real);
}

/// Moves on at every change of shape under a node that keeps a list, which makes every list stale.
std::uint64_t shapeEdits = 0;

} // namespace

// Tells whether the node's exact class is one of those defined above. A host's class derived from,
// say, `KZxExprPlusOp` gives false, because it may override how parameters are gathered. A new
// concrete class has to be added to the table too: until then its nodes count as a host's, and no
// operator above one keeps a list.
bool WalksLikeItsKind(const KZxExprTree& node) {
    static const std::type_info* const kKinds[] = {
        &typeid(KZxExprNumeric),
        &typeid(KZxExprConstant),
        &typeid(KZxExprVariable),
        &typeid(KZxExprUnaryMinusOp),
        &typeid(KZxExprParenOp),
        &typeid(KZxExprPlusOp),
        &typeid(KZxExprBinaryMinusOp),
        &typeid(KZxExprMultOp),
        &typeid(KZxExprDivOp),
        &typeid(KZxExprModuloOp),
        &typeid(KZxExprPowerOp),
        &typeid(KZxExprFunctionOp),
        &typeid(KZxExprExternalFunctionOp),
    };
    const std::type_info& type = typeid(node);
    // The `type_info` objects are compared by value, not by address, since one type may have
    // several of them across shared modules.
    return std::ranges::any_of(kKinds, [&](const std::type_info* kind) { return *kind == type; });
}

/// The references of the variables under an operator, from left to right, as they were when the list was made. Only
/// an edit of the subtree's shape, or of a variable's reference, changes what the list should hold: what a reference
/// leads to, or whether it leads anywhere, is looked at when the list is read, as the walk looks at it.
///
/// The references lie in the same block as the list's header, which a map pass over a large model then finds with one
/// miss of the cache.
class KZxExprKeptParameters {
public:
    struct Parameter {
        // A counted copy of the variable's own reference, held even where it is null or leads to
        // something that is not a real. Whether it counts is decided in `AppendTo`.
        YlmRefBase reference;
        /// The real that it led to when last read, or null.
        mutable const YlmVMeta* real = nullptr;
    };

    /// False, for a subtree with a host's node in it, which answers for itself at every call.
    static bool Gather(const KZxExprTree& node, std::vector<YlmRefBase>& references) {
        // Depth first and from left to right, with repeats kept: a + b * a gives a, b, a, which is
        // the order and number that `WalkParametersUsed` gives.
        for (const YlmOwned<KZxExprTree>& operand : node.GetOperands()) {
            if (!operand)
                continue;
            // This mark is what lets a later edit or deletion of the operand reach the list,
            // through `ForgetKeptParameters`. It is set before the class is checked, so it may
            // stay on nodes for which no list was made in the end. That costs only a needless step
            // of `shapeEdits`.
            operand->m_isUnderKeptParameters = true;
            if (!WalksLikeItsKind(*operand))
                return false;
            if (typeid(*operand) != typeid(KZxExprVariable)) {
                if (!Gather(*operand, references))
                    return false;
            } else {
                references.push_back(static_cast<const KZxExprVariable&>(*operand).GetVariable());
            }
        }
        return true;
    }

    static KZxExprKeptParametersOwner Make(const std::vector<YlmRefBase>& references) {
        // One raw block holds the header and, right behind it, room for one `Parameter` per
        // reference. Since the size is known only here, the block must be freed by `Destroy` and
        // not by a plain `delete`.
        void* block = ::operator new(sizeof(KZxExprKeptParameters) + references.size() * sizeof(Parameter));
        KZxExprKeptParametersOwner kept(new (block) KZxExprKeptParameters);
        for (const YlmRefBase& reference : references)
            new (kept->begin() + kept->m_count++) Parameter{reference};
        return kept;
    }

    // The order matters: `end()` reads `m_count` from the header, so the references are destroyed
    // while the header still lives, and the memory goes last.
    static void Destroy(KZxExprKeptParameters* kept) {
        std::destroy(kept->begin(), kept->end());
        kept->~KZxExprKeptParameters();
        ::operator delete(kept);
    }

    void AppendTo(KZxReals* used, const KZxReals* excluded) const {
        // The records lie all over memory: all are fetched at once. The list grows once, and by as much as a push
        // would grow it, as a caller that gathers the answers of many trees into it asks again and again.
        for (const Parameter& parameter : *this)
            __builtin_prefetch(parameter.reference.GetIRef(), 1);
        // `m_count` is an upper bound, as excluded parameters and references to other things are
        // not pushed. With 10 reals in a capacity of 10 and 3 to come, `wanted` is 13 and 20 are
        // reserved. Reserving just 13 would move the whole vector again at nearly every call of a
        // caller that gathers from many trees.
        if (const std::size_t wanted = used->size() + m_count; wanted > used->capacity())
            used->reserve(std::max(wanted, 2 * used->capacity()));
        for (const Parameter& parameter : *this) {
            // A reference that led to a real leads to one for as long as it leads to the same object, which spares
            // reading the object: the parameters of a large model lie all over memory.
            const YlmVMeta* target = parameter.reference.GetTarget();
            // A null target never takes this shortcut, so a reference whose object has gone is
            // judged afresh below, even if `real` is null as well.
            if (target && target == parameter.real) {
                if (!excluded)
                    used->push_back(YlmRef<KZxReal>::UpCastFrom(parameter.reference));
                else if (YlmRef<KZxReal> real = YlmRef<KZxReal>::UpCastFrom(parameter.reference);
                         std::ranges::find(*excluded, real) == excluded->end())
                    used->push_back(std::move(real));
            } else {
                // The first reading, or the reference now leads elsewhere: the object itself is
                // examined once and the answer remembered. For a target that is not a real, `real`
                // stays null, so it is examined again at each reading.
                parameter.real = Ylm::Cast<KZxReal>(target) ? target : nullptr;
                AppendIfReal(parameter.reference, used, excluded);
            }
        }
    }

    // The array starts where the header ends, which is why the assertion below wants the header's
    // size to be a multiple of the array's alignment.
    Parameter* begin() { return reinterpret_cast<Parameter*>(this + 1); }
    Parameter* end() { return begin() + m_count; }
    const Parameter* begin() const { return reinterpret_cast<const Parameter*>(this + 1); }
    const Parameter* end() const { return begin() + m_count; }

    // Taken when the list is made. The list is current while this equals `shapeEdits`, so one step
    // of that counter makes all lists stale without visiting them.
    std::uint64_t m_edition = shapeEdits;
    std::uint32_t m_count = 0;
};

static_assert(sizeof(KZxExprKeptParameters) % alignof(KZxExprKeptParameters::Parameter) == 0);

void KZxExprKeptParametersDeleter::operator()(KZxExprKeptParameters* kept) const {
    KZxExprKeptParameters::Destroy(kept);
}

// Every node

KZxExprTree::KZxExprTree(const KZxUnitComplex* unit)
    : m_unit(unit ? Ylm::New<KZxUnitComplex>(Ylm::SegmentOf(this), *unit)
                  : Ylm::New<KZxUnitComplex>(Ylm::SegmentOf(this))) {}

// Runs after the operands of a derived operator have been destroyed. The edit is noted because a
// compiled program points at nodes and must not be run once one of them has gone.
KZxExprTree::~KZxExprTree() {
    NoteEdit();
    // Whatever list is kept above an operand that goes with its operator is made stale by the operator.
    if (m_isGoingWithParent)
        m_isUnderKeptParameters = false;
    if (m_keepsParameters || m_isUnderKeptParameters)
        ForgetKeptParameters();
}

// Called from the operators' destructors, before their operands are destroyed. Without it,
// deleting a tree whose root keeps a list would raise `shapeEdits` once for each node below and
// make the lists of all other trees stale. With it, only the topmost deleted node can raise the
// counter, and only if a list was kept above it.
void KZxExprTree::LetGoWithParent(Operands operands) {
    for (const YlmOwned<KZxExprTree>& operand : operands) {
        if (operand)
            operand->m_isGoingWithParent = true;
    }
}

KZxUnitComplex* KZxExprTree::Unit() const {
    return m_unit.get();
}

bool KZxExprTree::UnitOverride() const {
    return m_unit->UnitOverride();
}

// Operands are copied before the node that holds them. The caller owns the result. A missing
// operand, or one whose copy fails, makes the whole copy null, and the vector frees the copies
// made so far.
KZxExprTree* KZxExprTree::DeepCloneExpression(YlmSegment* segment) {
    std::vector<YlmOwned<KZxExprTree>> operands;
    for (const YlmOwned<KZxExprTree>& operand : GetOperands()) {
        if (!operands.emplace_back(operand ? operand->DeepCloneExpression(segment) : nullptr))
            return nullptr;
    }
    // `Construct` makes an object of this node's own class, which the casts in each `FillCopy`
    // rely on. It knows nothing of this node's state, so a new field of a node class has to be
    // copied in that class's `FillCopy`, or clones lose it.
    YlmOwned<KZxExprTree> copy(static_cast<KZxExprTree*>(GetMeta()->Construct(segment)));
    copy->m_unit = Ylm::MakeOwned<KZxUnitComplex>(segment, *m_unit);
    FillCopy(*copy, operands);
    return copy.release();
}

// Compares shape, not meaning: operands are matched by position, so a + b differs from b + a, and
// a different number of operands is unequal. A missing operand equals nothing, not even another
// missing one. The overrides call this before they cast `other`, since it has then passed the
// class check.
bool KZxExprTree::IsEqual(const YlmRef<KZxExprTree>& other) {
    if (!other.HasTarget() || !GetMeta()->IsMetaBaseOf(other->GetMeta()))
        return false;
    return std::ranges::equal(GetOperands(), other->GetOperands(),
                              [](const auto& ours, const auto& theirs) { return ours && ours->IsEqual(theirs.get()); });
}

bool KZxExprTree::Migrate() {
    return AnyOperand(*this, [](KZxExprTree& operand) { return operand.Migrate(); });
}

bool KZxExprTree::UsesExternalFunction() {
    return AnyOperand(*this, [](KZxExprTree& operand) { return operand.UsesExternalFunction(); });
}

bool KZxExprTree::IncludesEquationVariable() const {
    return AnyOperand(*this, [](KZxExprTree& operand) { return operand.IncludesEquationVariable(); });
}

void KZxExprTree::GetParametersUsed(KZxReals* used, const KZxReals* excluded) const {
    if (const KZxExprKeptParameters* kept = ParametersToKeep())
        kept->AppendTo(used, excluded);
    else
        WalkParametersUsed(used, excluded);
}

// Built-in operators are walked directly, not through `GetParametersUsed`, as each of them would
// otherwise try to gather a list for its own subtree, and nodes deep down would be visited once
// per level above them. Variables and a host's nodes answer for themselves.
void KZxExprTree::WalkParametersUsed(KZxReals* used, const KZxReals* excluded) const {
    ForEachOperand(*this, [&](KZxExprTree& operand) {
        if (typeid(operand) != typeid(KZxExprVariable) && WalksLikeItsKind(operand))
            operand.WalkParametersUsed(used, excluded);
        else
            operand.GetParametersUsed(used, excluded);
    });
}

// Gives the current list, making it if needed, or null where the caller must walk the tree. A null
// slot means that this node has no place for a list.
const KZxExprKeptParameters* KZxExprTree::ParametersToKeep() const {
    KZxExprKeptParametersOwner* slot = KeptParametersSlot();
    if (!slot)
        return nullptr;
    KZxExprKeptParametersOwner& kept = *slot;
    if (kept && kept->m_edition == shapeEdits)
        return kept.get();
    // A leaf has nothing worth keeping.
    if (!kept && (GetOperands().empty() || !WalksLikeItsKind(*this)))
        return nullptr;
    // Reached without a list or with a stale one. A stale list needs no second check of the node's
    // class, as that was checked when the first was made. A subtree without variables still gets a
    // list, with a count of 0, which spares later walks.
    std::vector<YlmRefBase> references;
    if (!KZxExprKeptParameters::Gather(*this, references)) {
        // A host's node has come into the subtree since the last list, or was there from the
        // start, so the old list must not outlive this call.
        kept.reset();
        m_keepsParameters = false;
        return nullptr;
    }
    kept = KZxExprKeptParameters::Make(references);
    m_keepsParameters = true;
    return kept.get();
}

// Lists above this node are made stale by the counter, so the node need not find the operators
// that keep them. For a + b * c with a list at the plus, a call on the product raises `shapeEdits`
// from 7 to 8, and the list with edition 7 is made again when next asked for. The node's own list
// is dropped directly, as the counter does not move when nothing above keeps one.
void KZxExprTree::ForgetKeptParameters() const {
    if (m_isUnderKeptParameters)
        ++shapeEdits;
    if (m_keepsParameters) {
        if (KZxExprKeptParametersOwner* slot = KeptParametersSlot())
            slot->reset();
        m_keepsParameters = false;
    }
}

// Only hints to the cache, meant for two rounds over many trees: first with `records` false, to
// fetch the lists, then with true, which reads each list to fetch what its references point to. A
// stale list does no harm here, as it still holds its references and no answer is taken from it.
void KZxExprTree::AnticipateParametersUsed(bool records) const {
    const KZxExprKeptParametersOwner* slot = KeptParametersSlot();
    if (!slot || !*slot)
        return;
    if (!records) {
        // A short list fills a line, which the block may straddle.
        __builtin_prefetch(slot->get());
        // For a block that starts 40 bytes into a 64-byte line, offset 63 falls in the next line,
        // so both lines are fetched.
        __builtin_prefetch(reinterpret_cast<const char*>(slot->get()) + 63);
        return;
    }
    for (const KZxExprKeptParameters::Parameter& parameter : **slot)
        __builtin_prefetch(parameter.reference.GetIRef(), 1);
}

// Returns whether `target` is in this subtree, and its parent through `parent`, which is null when
// the target is this very node. `parent` is left as it was when the result is false.
bool KZxExprTree::FindParentInExpr(const KZxExprTree* target, KZxExprTree*& parent) const {
    if (target == this) {
        parent = nullptr;
        return true;
    }
    // Direct operands are checked before going deeper. Recursion alone would meet the target as
    // `this` one level down and report a null parent for it.
    if (AnyOperand(*this, [&](KZxExprTree& operand) { return &operand == target; })) {
        parent = const_cast<KZxExprTree*>(this);
        return true;
    }
    return AnyOperand(*this, [&](KZxExprTree& operand) { return operand.FindParentInExpr(target, parent); });
}

bool KZxExprTree::ReplaceChild(const KZxExprTree* old, KZxExprTree* replacement) {
    const Operands operands = GetOperands();
    auto slot = std::ranges::find(operands, old, &YlmOwned<KZxExprTree>::get);
    // The slot of a deleted operand no longer knows its address.
    if (slot == operands.end())
        slot = std::ranges::find_if(operands, [](const auto& operand) { return operand.Ref().IsTargetDeleted(); });
    if (slot == operands.end())
        return false;
    auto& operand = const_cast<YlmOwned<KZxExprTree>&>(*slot);
    // Released, not destroyed: `reset` alone would delete the old operand, which now belongs to
    // the caller. The slot takes ownership of `replacement`.
    operand.release();
    operand.reset(replacement);
    // Must follow any change of a slot, since lists kept here or above still hold the references
    // of the old operand's variables.
    NoteShapeEdit();
    return true;
}

void KZxExprTree::GatherFunctionPrimaryExpressions(const std::set<int>& ids, std::vector<KZxExprTree*>& calls,
                                                   bool recurse) {
    ForEachOperand(*this, [&](KZxExprTree& operand) { operand.GatherFunctionPrimaryExpressions(ids, calls, recurse); });
}

void KZxExprTree::GatherImmediateChildren(std::vector<KZxExprTree*>& children) const {
    ForEachOperand(*this, [&](KZxExprTree& operand) { children.push_back(&operand); });
}

// Includes the node itself, ahead of its operands: a + b * c gives the sum, a, the product, b, c.
void KZxExprTree::GatherAllChildren(std::vector<KZxExprTree*>& nodes) {
    nodes.push_back(this);
    ForEachOperand(*this, [&](KZxExprTree& operand) { operand.GatherAllChildren(nodes); });
}

void KZxExprTree::GatherExpressionTerms(std::vector<KZxExprTree*>& terms) {
    terms.push_back(this);
}

void KZxExprTree::DumpFolder(const wchar_t* label, IDumpObj* child, std::vector<IDumpObj*>& children) {
    if (!child)
        return;
    auto* folder = new YlmTempDumpObj(label);
    folder->AddChild(child);
    children.push_back(folder);
}

void KZxExprTree::Dump_Children(ChildrenType type, std::wstring& label, std::vector<IDumpObj*>& children) {
    YlmIDed::Dump_Children(type, label, children);
    DumpFolder(L"[Unit]", Unit(), children);
}

// Leaves

void KZxExprNumeric::SetUnit(KZxUnitComplex* unit) {
    m_unit.release();
    m_unit.reset(unit);
}

void KZxExprNumeric::FillCopy(KZxExprTree& copy, std::span<YlmOwned<KZxExprTree>>) const {
    auto& number = static_cast<KZxExprNumeric&>(copy);
    number.m_coreValue = m_coreValue;
    number.m_valueFormat = m_valueFormat;
    number.m_precision = m_precision;
    number.m_hasAutoUnit = m_hasAutoUnit;
}

bool KZxExprNumeric::IsEqual(const YlmRef<KZxExprTree>& other) {
    if (!KZxExprTree::IsEqual(other))
        return false;
    const auto& number = static_cast<const KZxExprNumeric&>(*other);
    // Values are equal within `kExprTolerance`, and units must match. Format, precision and the
    // automatic unit flag are not compared, so numbers that are only displayed differently are
    // equal.
    return HqxUtil::FUZZ_EQ(m_coreValue, number.m_coreValue, kExprTolerance) && m_unit && number.m_unit &&
           *m_unit == *number.m_unit;
}

bool KZxExprNumeric::Migrate() {
    double factor = 1.0;
    bool rebuild = false;
    return m_unit->MigrateInch(factor, rebuild);
}

void KZxExprConstant::FillCopy(KZxExprTree& copy, std::span<YlmOwned<KZxExprTree>> operands) const {
    KZxExprNumeric::FillCopy(copy, operands);
    static_cast<KZxExprConstant&>(copy).m_name = m_name;
}

void KZxExprVariable::FillCopy(KZxExprTree& copy, std::span<YlmOwned<KZxExprTree>>) const {
    // The copy refers to the same parameter; the parameter itself is not cloned.
    static_cast<KZxExprVariable&>(copy).m_variable = m_variable;
}

bool KZxExprVariable::IsEqual(const YlmRef<KZxExprTree>& other) {
    return KZxExprTree::IsEqual(other) && m_variable == static_cast<const KZxExprVariable&>(*other).m_variable;
}

bool KZxExprVariable::IncludesEquationVariable() const {
    const KZxReal* real = Ylm::Cast<KZxReal>(m_variable);
    return real && real->IsCurveEquationVariable();
}

void KZxExprVariable::GetParametersUsed(KZxReals* used, const KZxReals* excluded) const {
    AppendIfReal(m_variable, used, excluded);
}

// Operators

KZxExprUnaryOp::KZxExprUnaryOp(const KZxUnitComplex* unit, KZxExprTree* operand) : KZxExprTree(unit) {
    m_operands[0].reset(operand);
}

// Has to be done here: the operands are destroyed as members right after this body, before the
// destructor of `KZxExprTree` runs.
KZxExprUnaryOp::~KZxExprUnaryOp() {
    LetGoWithParent(m_operands);
}

void KZxExprUnaryOp::FillCopy(KZxExprTree& copy, std::span<YlmOwned<KZxExprTree>> operands) const {
    std::ranges::move(operands, static_cast<KZxExprUnaryOp&>(copy).m_operands);
}

void KZxExprUnaryOp::Dump_Children(ChildrenType type, std::wstring& label, std::vector<IDumpObj*>& children) {
    KZxExprTree::Dump_Children(type, label, children);
    DumpFolder(L"[Left]", Left(), children);
}

KZxExprBinaryOp::KZxExprBinaryOp(const KZxUnitComplex* unit, KZxExprTree* left, KZxExprTree* right)
    : KZxExprUnaryOp(unit, left) {
    // The second slot lies in the unary base, so its destructor and `FillCopy` serve binary
    // operators as well.
    m_operands[1].reset(right);
}

// Flattens nested sums and differences: (a + b) - c * d, with the sum as a direct operand, gives
// a, b and the product. The sign is not recorded, so a - b and a + b give the same terms.
void KZxExprBinaryOp::GatherExpressionTerms(std::vector<KZxExprTree*>& terms) {
    if (GetOperation() == Operation::kAdd || GetOperation() == Operation::kSubtract)
        ForEachOperand(*this, [&](KZxExprTree& operand) { operand.GatherExpressionTerms(terms); });
    else
        terms.push_back(this);
}

void KZxExprBinaryOp::Dump_Children(ChildrenType type, std::wstring& label, std::vector<IDumpObj*>& children) {
    KZxExprUnaryOp::Dump_Children(type, label, children);
    DumpFolder(L"[Right]", Right(), children);
}

// Calls

KZxExprVarLenOp::~KZxExprVarLenOp() {
    LetGoWithParent(m_operands);
}

void KZxExprVarLenOp::FillCopy(KZxExprTree& copy, std::span<YlmOwned<KZxExprTree>> operands) const {
    // Appended, not assigned into slots, because a newly constructed call has no operands to
    // overwrite.
    std::ranges::move(operands, std::back_inserter(static_cast<KZxExprVarLenOp&>(copy).m_operands));
}

void KZxExprFunctionOp::FillCopy(KZxExprTree& copy, std::span<YlmOwned<KZxExprTree>> operands) const {
    KZxExprVarLenOp::FillCopy(copy, operands);
    static_cast<KZxExprFunctionOp&>(copy).m_functionId = m_functionId;
}

bool KZxExprFunctionOp::IsEqual(const YlmRef<KZxExprTree>& other) {
    const auto* call = Ylm::Cast<KZxExprFunctionOp>(other);
    return call && m_functionId == call->m_functionId && KZxExprVarLenOp::IsEqual(other);
}

// `recurse` decides only whether the arguments of a call are searched; other operators always pass
// the search on. Inner calls come before the call that holds them: max(sin(a), b) gives sin, then
// max. An empty `ids` matches every function.
void KZxExprFunctionOp::GatherFunctionPrimaryExpressions(const std::set<int>& ids, std::vector<KZxExprTree*>& calls,
                                                         bool recurse) {
    if (recurse)
        KZxExprVarLenOp::GatherFunctionPrimaryExpressions(ids, calls, recurse);
    if (ids.empty() || ids.contains(static_cast<int>(m_functionId)))
        calls.push_back(this);
}

// The function's identity is compared first, by module text, name and index, and the arguments
// only after that, through the base classes.
bool KZxExprExternalFunctionOp::IsEqual(const YlmRef<KZxExprTree>& other) {
    const auto* call = Ylm::Cast<KZxExprExternalFunctionOp>(other);
    return call && m_moduleText == call->m_moduleText && m_functionName == call->m_functionName &&
           m_index == call->m_index && KZxExprFunctionOp::IsEqual(other);
}
