#pragma once

#include <vexadil/units/DisplaySettings.h>
#include <vexadil/units/UnitBase.h>

#include <Ylm/Owned.h>

#include <list>
#include <memory>
#include <set>
#include <span>
#include <string>
#include <vector>

class KZxExprKeptParameters;
class KZxExprProgram;
class KZxExprTerm;
class KZxExprTree;
class KZxReal;
class KZxUnitComplex;
class KZxUnitContext;
class KZxUnitManager;
class KZxUnitSystem;
class Wuxequation;

using KZxReals = std::vector<YlmRef<KZxReal>>;
/// The list of parameters that an operator keeps of its subtree: see `KZxExprTree::GetParametersUsed`.
struct VEXADIL_API KZxExprKeptParametersDeleter {
    void operator()(KZxExprKeptParameters* kept) const;
};
using KZxExprKeptParametersOwner = std::unique_ptr<KZxExprKeptParameters, KZxExprKeptParametersDeleter>;
/// Owns its terms: see `DeleteTerms`.
using KZxExprTermList = std::list<KZxExprTerm*>;

/// Why a tree cannot be exported as an equation curve.
constexpr HqxResTypeBase kKZxCurveBadVariable = 0xE01300DB;
constexpr HqxResTypeBase kKZxCurveExternalFunction = 0xE01300DC;
constexpr HqxResTypeBase kKZxCurveBadFunction = 0xE01300DD;
constexpr HqxResTypeBase kKZxCurveModulo = 0xE01300DE;

/// What an evaluation may be given beyond the tree. Every field may be null.
struct VEXADIL_API KZxCoreEvaluateCtx {
    /// Answers the value to use for the real, in internal units.
    using LookupFunction = double (*)(void* data, YlmRef<KZxReal> real);

    KZxCoreEvaluateCtx() = default;
    /// Takes the segment of the context's unit manager.
    explicit KZxCoreEvaluateCtx(const KZxUnitContext& context);

    LookupFunction lookup = nullptr;
    void* lookupData = nullptr;
    KZxUnitSystem* unitSystem = nullptr; ///< Variables and angles are taken in its units; numbers are not.
    YlmSegment* segment = nullptr;       ///< Where external functions are looked up.

private:
    friend class KZxExprFunctionOp;

    struct KnownResults;
    KnownResults* m_knownResults = nullptr; ///< Set inside a call that evaluates its argument twice.
};

/// Tells `PostParseAnalysis` which numbers to give another unit. It owns nothing.
struct KZxPostParseCtx {
    YlmSegment* segment = nullptr;
    const KZxUnitContext* unitContext = nullptr;
    const KZxUnitComplex* expectedUnit = nullptr;    ///< What numbers without a written unit were given.
    const KZxUnitComplex* replacementUnit = nullptr; ///< What they are moved to; null leaves them alone.
    KZxUnitManager* unitManager = nullptr;
    bool keep = false;              ///< Operands get this very context, not one that suits their role.
    bool stripAnglesInTrig = false; ///< The arguments of trigonometric functions get `stripAngles`.
    bool stripAngles = false;       ///< A number that already has the replacement unit becomes unitless.
};

/// A node of a parsed equation. It owns its unit and its operands; a unit given to a constructor is copied.
///
/// Every operation recurses, so whoever builds a tree keeps it within `kMaxDepth`. An operator must have its operands
/// before it is evaluated, checked, printed or saved.
class VEXADIL_API KZxExprTree : public YlmIDed {
    YLM_DECLARE_CLASS(KZxExprTree, YlmIDed)

    /// Nodes on the longest path from the root to a leaf.
    static constexpr std::uint32_t kMaxDepth = 2000;

    /// Ordered from better to worse, but for the first.
    enum EquationType : std::int32_t { kNotAnalysable = 0, kConstant = 1, kLinear = 2, kNonLinear = 3 };

    using Operands = std::span<const YlmOwned<KZxExprTree>>;

    KZxExprTree(const KZxExprTree&) = delete;
    KZxExprTree& operator=(const KZxExprTree&) = delete;
    ~KZxExprTree() override;

    /// Nodes are allocated as units are.
    template <class Place>
    static void* operator new(std::size_t size, YlmMetaType* meta, const Place& place) {
        return KZxUnitBase::operator new(size, meta, place);
    }
    static void* operator new(std::size_t size) { return YlmVMeta::operator new(size); }
    template <class Place>
    static void operator delete(void* memory, YlmMetaType*, const Place&) {
        YlmVMeta::operator delete(memory, 0);
    }
    static void operator delete(void* memory, std::size_t size) { YlmVMeta::operator delete(memory, size); }
    template <class Place>
    static void* operator new(std::size_t size, std::align_val_t alignment, YlmMetaType* meta, const Place& place) {
        return KZxUnitBase::operator new(size, alignment, meta, place);
    }
    static void* operator new(std::size_t size, std::align_val_t alignment) {
        return YlmVMeta::operator new(size, alignment);
    }
    template <class Place>
    static void operator delete(void* memory, std::align_val_t alignment, YlmMetaType*, const Place&) {
        YlmVMeta::operator delete(memory, 0, alignment);
    }
    static void operator delete(void* memory, std::size_t size, std::align_val_t alignment) {
        YlmVMeta::operator delete(memory, size, alignment);
    }

    KZxUnitComplex* Unit() const;
    /// Whether a unit was written on this node.
    bool UnitOverride() const;
    /// From left to right; none for a leaf.
    virtual Operands GetOperands() const { return {}; }

    /// In internal base units. The context may be null. What a failure leaves in `result` depends on the node.
    virtual bool CoreEvaluate(double& result, KZxCoreEvaluateCtx* context) = 0;
    /// The same, but a number is moved across the zero point of its temperature unit.
    virtual bool ZeroAdjustCoreEvaluate(bool toUnit, double& result, KZxCoreEvaluateCtx* context);

    /// Works out the unit of the subtree, and stores in each operator its own.
    virtual KZxUnit::EvalStatus UnitEvaluate(YlmSegment* segment, KZxUnitComplex& unit, bool acceptUnitlessAngles);
    /// Gives numbers that were typed without a unit the one that suits their place, keeping the number as typed.
    KZxUnit::PostParseStatus PostParseAnalysis(const KZxPostParseCtx& context);

    /// Answers the type of this subtree and raises `type` to the worst one met. A linear expression adds its terms to
    /// `terms` and its constant part to `constant`; a constant one adds nothing and is for the caller to evaluate.
    EquationType IsLinear(EquationType& type, KZxExprTermList& terms, double& constant) {
        return Linearize(type, &terms, constant);
    }
    /// The answer of `IsLinear` alone, at less cost.
    EquationType Linearity();
    /// What both run on. No terms are gathered when `terms` is null.
    virtual EquationType Linearize(EquationType& type, KZxExprTermList* terms, double& constant) = 0;

    /// Appends the equation as text. On failure the text is left as far as it got.
    virtual bool ReconstructString(const KZxUnitContext& context, std::wstring& text) = 0;
    /// Parameters other than `variable` go over as constants with their present values.
    virtual HqxResult MakeHostEquation(Wuxequation& out, const YlmRef<KZxReal>& variable) = 0;

    /// Null when the tree calls an external function. The caller owns the copy.
    virtual KZxExprTree* DeepCloneExpression(YlmSegment* segment);
    /// The units of operators and the names of constants are not compared.
    virtual bool IsEqual(const YlmRef<KZxExprTree>& other);

    /// Whether some number has a unit whose factor changed with the exact inch. Changes nothing.
    virtual bool Migrate();
    /// The arguments of a built-in function are not searched.
    virtual bool UsesExternalFunction();
    virtual bool IncludesEquationVariable() const;
    /// Appends a real for each of its occurrences, unless `excluded`, which may be null, holds it. An operator keeps
    /// the parameters of its subtree from one call to the next, until the subtree changes.
    virtual void GetParametersUsed(KZxReals* used, const KZxReals* excluded) const;
    /// The same answer, always found by walking the subtree.
    void WalkParametersUsed(KZxReals* used, const KZxReals* excluded) const;
    /// Begins to fetch the list of parameters that an operator keeps; with `records`, the records of the parameters in
    /// that list, which was fetched before. Changes nothing.
    void AnticipateParametersUsed(bool records) const;

    /// The parent of this node itself is null.
    bool FindParentInExpr(const KZxExprTree* target, KZxExprTree*& parent) const;
    /// Takes over `replacement` and leaves `old` to the caller, who may have deleted it already. Either may be null.
    bool ReplaceChild(const KZxExprTree* old, KZxExprTree* replacement);

    /// These append. Calls are collected when `ids` is empty or holds their id: inner ones first with `recurse`,
    /// and only the outermost without.
    virtual void GatherFunctionPrimaryExpressions(const std::set<int>& ids, std::vector<KZxExprTree*>& calls,
                                                  bool recurse);
    void GatherImmediateChildren(std::vector<KZxExprTree*>& children) const;
    /// Each node before its operands, this one first.
    void GatherAllChildren(std::vector<KZxExprTree*>& nodes);
    /// The operands of nested sums and differences, without their signs.
    virtual void GatherExpressionTerms(std::vector<KZxExprTree*>& terms);

    void Dump_Children(ChildrenType type, std::wstring& label, std::vector<IDumpObj*>& children) override;

    void Save(YlmStream& stream) const;
    void Load(YlmStream& stream);
    void FixPtrs(YlmMetaContext& context);
    void CheckLoaded(YlmMetaContext& context) const;
    HqxResult Clone(KZxExprTree* target, YlmCloneCommander* commander) const;

protected:
    /// A null unit gives an empty one.
    explicit KZxExprTree(const KZxUnitComplex* unit = nullptr);
    explicit KZxExprTree(const YlmStream* stream) : YlmIDed(stream) {}

    /// For a deep clone: fills a new object of this class, which has its unit already and takes over `operands`.
    virtual void FillCopy(KZxExprTree& copy, std::span<YlmOwned<KZxExprTree>> operands) const = 0;
    /// Makes a computed unit the node's own.
    void StoreUnit(const KZxUnitComplex& unit);
    /// Every change to what a node evaluates to, or to its operands, calls this.
    void NoteEdit() {
        if (m_isInProgram)
            MakeProgramsStale();
    }
    /// A change to the node's operands, or to the parameter that it reads, calls this instead.
    void NoteShapeEdit() {
        NoteEdit();
        if (m_keepsParameters || m_isUnderKeptParameters)
            ForgetKeptParameters();
    }
    /// Where an operator keeps the parameters of its subtree; null for a node that keeps none. The slot belongs to the
    /// node's own class, so a node that is being destroyed no longer has one here.
    virtual KZxExprKeptParametersOwner* KeptParametersSlot() const { return nullptr; }
    /// An operator that is going tells its operands first: they go with it, and no other node changes for them.
    static void LetGoWithParent(Operands operands);
    /// Adds a labelled folder that holds `child`, unless that is null.
    static void DumpFolder(const wchar_t* label, IDumpObj* child, std::vector<IDumpObj*>& children);

    YlmOwned<KZxUnitComplex> m_unit;

private:
    friend class KZxExprProgram;
    friend class KZxExprKeptParameters;

    /// An edit of any node that some program reads makes every program stale, which is cheap while edits are rare.
    static void MakeProgramsStale();
    /// The parameters of this node's subtree, kept or found now; null where they are walked for at every call.
    const KZxExprKeptParameters* ParametersToKeep() const;
    /// This node's own list goes. An edit under another node's list makes every list stale, which is cheap while
    /// such edits are rare: an equation is usually given a new tree rather than edited in place.
    void ForgetKeptParameters() const;

    bool m_isInProgram : 1 = false;                   ///< Some program, maybe a stale one, reads this node.
    mutable bool m_keepsParameters : 1 = false;       ///< The node has a list of its parameters, maybe a stale one.
    mutable bool m_isUnderKeptParameters : 1 = false; ///< Some operator above the node has, or had, such a list.
    bool m_isGoingWithParent : 1 = false;             ///< The operator that owns the node is being destroyed.
};

/// The flat form that an operator keeps of its subtree, for evaluating it again and again.
struct VEXADIL_API KZxExprProgramDeleter {
    void operator()(KZxExprProgram* program) const;
};
using KZxExprProgramOwner = std::unique_ptr<KZxExprProgram, KZxExprProgramDeleter>;

/// What turns an angle in the context's unit system into radians. Only the degree has a factor other than 1.
VEXADIL_API double AngleFactor(const KZxCoreEvaluateCtx* context);

/// Converts between internal units and those that `system` has for `unit`: to them when `display` is set.
VEXADIL_API double ConvertBySystem(double value, bool display, KZxUnitComplex* unit, KZxUnitSystem* system);
