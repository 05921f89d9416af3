#include <vexadil/values/Real.h>

#include <vexadil/browser/BrowserUtil.h>
#include <vexadil/expr/ExprLeaves.h>
#include <vexadil/graph/Fragment.h>
#include <vexadil/graph/ParamCacheUpdater.h>
#include <vexadil/graph/Solver.h>
#include <vexadil/object/Events.h>
#include <vexadil/object/Visitor.h>
#include <vexadil/tolerance/ToleranceManager.h>
#include <vexadil/units/UnitContext.h>
#include <vexadil/units/UnitManager.h>

#include <Main/Startup/ClassDefinition.h>
#include <Main/Values/Aliases.h>
#include <Main/Values/DefaultValue.h>
#include <Units/Expr/ExprUnits.h>

#include <algorithm>
#include <cmath>

KZX_DEFINE_CLASS(KZxReal, "90874D26-D1F8-11D0-BCCA-080009DC6306", 8, kYlmValueClass);
KZX_DEFINE_CLASS(KZxDimensionValue, "90874D29-D1F8-11D0-BCCA-080009DC6306", 0, kYlmAliasClass);
KZX_DEFINE_CLASS(KZxDistanceValue, "90874D30-D1F8-11D0-BCCA-080009DC6306", 0, kYlmAliasClass);
KZX_DEFINE_CLASS(KZxAngleValue, "90874D31-D1F8-11D0-BCCA-080009DC6306", 0, kYlmAliasClass);

namespace {

/// A smaller difference is no change.
constexpr double kValueTolerance = 1e-8;

/// The same factors with the same prefixes. Display overrides do not count.
bool AreSameUnit(const KZxUnitComplex& held, const KZxUnitComplex& other) {
    KZxUnitComplex ratio = other;
    ratio.Invert();
    ratio.Combine(held);
    double factor = 1.0;
    ratio.Simplify(&factor);
    return ratio.IsEmpty() && std::fabs(factor - 1.0) < kValueTolerance;
}

bool IsSolver(const YlmRef<KZxNode>& node) {
    return Ylm::Cast<KZxSolver>(node) != nullptr;
}

void DisbandSolversAround(const KZxNode& node) {
    for (const KZxNodeSet& neighbours : {KZxNodeUtil::DependenciesOf(node), KZxNodeUtil::DependentsOf(node)}) {
        for (const YlmRef<KZxNode>& neighbour : neighbours) {
            if (auto* solver = Ylm::Cast<KZxSolver>(neighbour))
                solver->Disband();
        }
    }
}

/// Whether a dependent still needs the real that is to be purged.
bool BlocksPurge(const YlmRef<KZxNode>& dependent, const KZxNodeSet& going) {
    if (!dependent.HasTarget() || going.contains(dependent) || IsSolver(dependent) ||
        Ylm::Cast<KZxParamCacheUpdater>(dependent))
        return false;
    if (KZxQixPqKzBridgeUtil* bridge = KZxQixPqKzBridgeUtil::Get(); bridge && bridge->IsIgnoredDependent(dependent))
        return false;
    const YlmRef<KZxFragment> fragment = dependent->GetFragment();
    const YlmRef<KZxNode> progenitor = fragment.HasTarget() ? fragment->GetProgenitorNode() : nullptr;
    return progenitor.IsNull() || !going.contains(progenitor);
}

bool FeedsOnlySolvedReals(const KZxNode& node) {
    return std::ranges::all_of(KZxNodeUtil::DependentsOf(node), [](const YlmRef<KZxNode>& output) {
        return Ylm::Cast<KZxReal>(output) && std::ranges::any_of(KZxNodeUtil::DependenciesOf(*output), IsSolver);
    });
}

} // namespace

// Life

KZxReal::KZxReal(const YlmRef<KZxFragment>& fragment, const std::wstring& name, double value, KZxUnitComplex* unit,
                 bool fixed, KZxExprTree* root, bool internal, bool user)
    : KZxScalar(fragment, name, fixed, internal, user), m_value(value), m_pendingValue(value), m_root(root),
      m_unit(unit) {
    if (!unit)
        m_unit = MakeUnitless(Ylm::SegmentOf(this));
    if (!root)
        m_root = Ylm::MakeOwned<KZxExprNumeric>(Ylm::SegmentOf(this), unit, value, kNoPrecision);
}

KZxReal::KZxReal(const YlmRef<KZxFragment>& fragment, const std::wstring& name, double value, bool fixed, bool internal)
    : KZxScalar(fragment, name, fixed, internal, false), m_value(value), m_pendingValue(value) {
    MakeUnitlessNumber();
}

KZxReal::KZxReal(const YlmRef<KZxFragment>& fragment, double value, bool internal)
    : KZxScalar(fragment, internal), m_value(value), m_pendingValue(value) {
    MakeUnitlessNumber();
}

KZxReal::~KZxReal() = default;

void KZxReal::MakeUnitlessNumber() {
    m_unit = MakeUnitless(Ylm::SegmentOf(this));
    m_root = Ylm::MakeOwned<KZxExprNumeric>(Ylm::SegmentOf(this), m_unit.get(), m_value, kNoPrecision);
}

void KZxReal::Initialize() {
    KZxScalar::Initialize();
    SetValue(0.0);
    m_computeType = kNominal;
    m_precision = kNoPrecision;
    MakeUnitlessNumber();
}

void KZxReal::Clear() {
    KZxScalar::Clear();
    SetNominalValue(0.0);
}

// The value

void KZxReal::EditValue(double value, bool notify) {
    if (value == m_value) {
        m_pendingValue = m_value;
        UnsetFlag(kEdited);
        return;
    }
    if (IsHeard())
        PostEdit(kYlmBefore, new MvxObjectEditRecord(L"Value", value));
    m_pendingValue = value;
    MarkEdited(notify);
    if (IsExportedParameter())
        NotifyExport();
}

void KZxReal::CommitPendingValue() {
    if (std::exchange(m_value, m_pendingValue) != m_pendingValue)
        AnnounceCommittedChange();
}

void KZxReal::SetValue(double value) {
    const bool isChange = !(std::fabs(value - m_value) < kValueTolerance);
    if (isChange && IsHeard())
        PostEdit(kYlmBefore, new MvxObjectEditRecord(L"Value", value));
    SetNominalValue(value);
    if (isChange)
        AnnounceCommittedChange();
}

/// All that follows a change of the committed value, by either road.
void KZxReal::AnnounceCommittedChange() {
    // Asked even without an override: the first question makes the design unit's manager, which is stored with it.
    if (KZxToleranceMgr* tolerances = ToleranceMgr())
        tolerances->UpdateLimitFitTolerance(this);
    if (IsHeard())
        PostEdit(kYlmAfter);
    if (IsExportedParameter())
        NotifyExport();
}

void KZxReal::SetValueType(EComputeType type) {
    if (type == m_computeType)
        return;
    if (IsHeard())
        PostEdit(kYlmBefore, new MvxObjectEditRecord(L"ModelValueType", std::int32_t{type}));
    NotifyExport();
    m_computeType = type;
    MarkEdited(true);
}

// Unit and equation

KZxUnitComplex* KZxReal::GetUnitType() const {
    return m_unit.get();
}

void KZxReal::SetUnitType(KZxUnitComplex* unit) {
    if (unit == m_unit.get())
        return;
    const bool isChange = m_unit && !(unit && AreSameUnit(*m_unit, *unit));
    YlmOwned<KZxUnitComplex> incoming(unit);
    if (isChange)
        OnBeforeValueChange(new MvxObjectEditRecord(L"Unit", std::wstring(L"TBD")));
    m_unit = std::move(incoming);
    if (isChange)
        OnAfterValueChange();
}

KZxExprTree* KZxReal::GetRoot() const {
    return m_root.get();
}

bool KZxReal::AnticipateParametersUsed(int step) const {
    const YlmRefBase& root = m_root.Ref();
    const YlmIRef* record = root.GetIRef();
    if (!record)
        return false;
    if (step == 0) {
        __builtin_prefetch(record);
        return true;
    }
    const YlmVMeta* node = record->object;
    // Most reals without an equation of their own have a number for one, which keeps no list.
    if (!node || record->Meta() == KZxExprNumeric::s_metaType)
        return false;
    if (step == 1) {
        // An operator takes more than a line, and it keeps its list in its second.
        __builtin_prefetch(node);
        __builtin_prefetch(reinterpret_cast<const char*>(node) + 64);
    } else {
        m_root->AnticipateParametersUsed(step == 3);
    }
    return true;
}

void KZxReal::SetRoot(KZxExprTree* root) {
    m_root.reset(root);
}

bool KZxReal::GetDisplayValue(const KZxUnitContext& context, std::wstring& text) {
    if (!m_root)
        return false;
    m_root->ReconstructString(context, text);
    return true;
}

bool KZxReal::GetDisplayValue(const YlmRef<KZxUnitManager>& manager, std::wstring& text) {
    if (!manager.HasTarget())
        return false;
    const KZxUnitContext context(manager);
    if (KZxUnitDisplaySettings* settings = context.DisplaySettings())
        settings->SetReuseInitialPrecision(true);
    return GetDisplayValue(context, text);
}

// Defaults and passing

void KZxReal::CacheDefaultValue(double value) {
    StoreDefault(*this, value);
}

bool KZxReal::IsDefaultValue() {
    return EqualsDefault(*this, GetValue());
}

YlmRef<KZxState> KZxReal::MakeDefault(YlmRef<KZxFragment> fragment) {
    if (!fragment.HasTarget())
        return {};
    YlmSegment* segment = Ylm::SegmentOf(fragment);
    KZxUnitComplex* unit = m_unit ? Ylm::New<KZxUnitComplex>(segment, *m_unit) : nullptr;
    return Ylm::New<KZxReal>(segment, fragment, fragment->DefaultVariableName(), 0.0, unit, /*fixed=*/true, nullptr,
                             /*internal=*/false, /*user=*/false);
}

void KZxReal::PassValue(YlmRef<KZxState> target, KZxPassValueDirection direction) const {
    auto* real = Ylm::Cast<KZxReal>(target);
    if (!real)
        return KZxScalar::PassValue(target, direction);

    const std::uint32_t before = real->GetFlags();
    KZxScalar::PassValue(target, direction);
    real->SetValue(GetValue());
    real->SetInternalParameter((before & kInternalParameter) != 0);
    real->SetUserParameter((before & kUserParameter) != 0);
    real->SwitchFlag(kReferenceValue, (before & kReferenceValue) != 0 && direction == PassOut);

    // Inside a shared template the value is now a given, so no solver may go on treating it as an unknown.
    if (Ylm::SegmentOf(real) == Ylm::TemplateSegment()) {
        real->SetFixed();
        DisbandSolversAround(*real);
    }
}

bool KZxReal::IsPurgeable(const KZxNodeSet& going, KZxNodeSet* /*out*/) const {
    if (FirstAttribute<KZxNoDeleteAttribute>())
        return false;
    for (const YlmRef<KZxNode>& dependent : KZxNodeUtil::DependentsOf(*this)) {
        if (BlocksPurge(dependent, going))
            return false;
    }
    for (const YlmRef<KZxNode>& source : KZxNodeUtil::DependenciesOf(*this)) {
        if (!source.HasTarget() || IsSolver(source) || !(IsFlagOn(kReferenceValue) || FeedsOnlySolvedReals(*source)))
            continue;
        KZxNodeSet withThis = going;
        withThis.insert(this);
        if (!source->IsPurgeable(withThis, nullptr))
            return false;
    }
    return true;
}

// Visits and dumps

void KZxReal::Accept(KZxNodeVisitorVexadil* visitor) {
    KZxScalar::Accept(visitor);
    visitor->Visit(this);
}

void KZxReal::Dump_Attributes(YlmDumpAttrs& attributes) {
    KZxScalar::Dump_Attributes(attributes);
    if (std::wstring text; m_root && GetDisplayValue(KZxUnitManager::LookupUnitManager(this), text))
        attributes.AddAttr(L"%FN7DispVal", text);
    if (IsCurveEquationVariable())
        attributes.AddAttr(L"Flags", L"CurveEquationVariable");
    attributes.AddAttr(L"%FN7Value", m_value);
    attributes.AddAttr(L"PendingValue", m_pendingValue);
    constexpr const wchar_t* kComputeTypes[] = {L"Nominal", L"Min", L"Max", L"Median"};
    if (m_computeType >= kNominal && m_computeType <= kMedian)
        attributes.AddAttr(L"ComputeType", kComputeTypes[m_computeType]);
    attributes.AddAttr(L"Precision", std::int32_t{m_precision});

    const YlmOwned<KZxUnitComplex> baseType(m_unit ? m_unit->BaseType(Ylm::TransientSegment()) : nullptr);
    if (KZxUnitSimple* simple = nullptr; baseType && baseType->IsSimpleUnit(Ylm::TransientSegment(), simple))
        attributes.AddAttr(L"%FN7UnitSimple", YlmOwned<KZxUnitSimple>(simple)->GetMeta()->GetName());
}

void KZxReal::Dump_Children(ChildrenType type, std::wstring& label, std::vector<IDumpObj*>& children) {
    KZxScalar::Dump_Children(type, label, children);
    if (type == kDefaultChildren && m_unit)
        children.push_back(m_unit.get());
}
