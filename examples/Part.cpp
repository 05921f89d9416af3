/*
 * Parses equations given as text and stores each one with a parameter and a constraint in one
 * segment. The checks on syntax, unit and value come before a parameter is made or its equation
 * replaced, and they report by throwing a `Refusal`. `Add` computes at once, while `Edit` only
 * marks the constraint as edited and leaves the compute to a later `Recompute`. There the fragment
 * orders the constraints by the dependencies they report, and each evaluates its equation into its
 * parameter. Both constructors end in `FindRoots`, which sets the references that the other
 * methods work through.
 */
#include "Part.h"

#include <vexadil/compute/ComputeContext.h>
#include <vexadil/expr/ExprLeaves.h>
#include <vexadil/graph/Constraint.h>
#include <vexadil/graph/Fragment.h>
#include <vexadil/parser/EquationParser.h>
#include <vexadil/parser/Token.h>
#include <vexadil/tolerance/ToleranceManager.h>
#include <vexadil/units/Catalogue.h>
#include <vexadil/units/ParserUtil.h>
#include <vexadil/units/UnitComplex.h>
#include <vexadil/units/UnitContext.h>
#include <vexadil/units/UnitSystem.h>

#include <Hqx/String.h>
#include <Ylm/Meta.h>
#include <Ylm/Persistence.h>

#include <cmath>

namespace {

/// A context of the host's own carries whatever its constraints need to share.
struct PartComputeContext : KZxComputeContext {
    // Names are added before the equation is evaluated, so a parameter whose equation fails is
    // listed too.
    std::vector<std::wstring> computed;
};

/// Keeps a parameter equal to its equation. The library holds equations but never evaluates one by itself: that is the
/// job of a constraint like this one.
class EquationConstraint : public KZxDirectedConstraint {
    YLM_DECLARE_CLASS(EquationConstraint, KZxDirectedConstraint)

    explicit EquationConstraint(const YlmRef<KZxReal>& parameter)
        : KZxDirectedConstraint(parameter->GetFragment()), m_parameter(parameter) {}
    explicit EquationConstraint(const YlmStream* stream) : KZxDirectedConstraint(stream) {}

    const YlmRef<KZxReal>& Parameter() const { return m_parameter; }

    // The fragment derives the compute order from these two.
    void GetDependencies(KZxDependencies* dependencies) const override {
        // Read from the present equation at each call, so a new root changes the answer. That is
        // why `Edit` calls `DependencyChange` after `SetRoot`.
        KZxReals inputs;
        m_parameter->GetRoot()->GetParametersUsed(&inputs, nullptr);
        for (const YlmRef<KZxReal>& input : inputs)
            dependencies->emplace_back(input);
    }
    void GetDependents(KZxDependencies* dependents) const override { dependents->emplace_back(m_parameter); }

    HqxResult Compute(KZxComputeContext* context) override {
        // The cast is unchecked: a compute that reaches this constraint must be given a
        // `PartComputeContext`, as `Recompute` does.
        static_cast<PartComputeContext*>(context)->computed.push_back(m_parameter->GetName());
        double value = 0.0;
        // An infinity or NaN counts as a failure even if the evaluation reports success.
        // `SetValue` is then skipped.
        if (m_parameter->GetRoot()->CoreEvaluate(value, nullptr) && std::isfinite(value))
            m_parameter->SetValue(value);
        else
            SetSick(); // The compute goes on, and hands the ill health to all that depends on this.
        return {};
    }

    // With these three the constraint is stored along with the document.
    void Save(YlmStream& stream) const {
        // The base goes first and the parameter second. `Load` reads in the same order, so a new
        // field needs the same place in both.
        SaveBaseOnly(this, stream);
        stream.Write(m_parameter);
    }
    void Load(YlmStream& stream) {
        LoadBaseOnly(this, stream);
        stream.Read(m_parameter);
    }
    void FixPtrs(YlmMetaContext& context) {
        FixPtrsBaseOnly(this, context);
        YlmFixPtr(m_parameter, context);
    }

private:
    YlmRef<KZxReal> m_parameter;
};
YLM_REGISTER_CLASS(EquationConstraint, HqxGUID("0F6C2B7E-51D4-4A39-8E02-7C93A1B6D548"), 0, kYlmConcreteClass);

[[noreturn]] void Refuse(const std::wstring& reason) {
    // A `std::runtime_error` holds only narrow text, hence the conversion.
    throw Refusal(Hqx::MakeNarrowString(reason));
}

/// The parser only gives a span. Its tokens tell whether an unknown name was to blame.
[[noreturn]] void RefuseText(const std::wstring& text, const KZxParserResult& result, const KZxFragment& fragment) {
    using Words = KZxUnitParserUtil;
    for (const KZxExprToken* token = result.Tokens(); token; token = token->next) {
        const std::wstring& name = token->text;
        // A name is to blame only if it is no variable, unit, function or constant. In "hieght *
        // tan(slope)" the first name is reported, while `tan` passes as a function. The first
        // unknown name ends the search.
        if (token->Type() == KZxExprToken::Name && fragment.FindVariable(name).IsNull() &&
            !Words::IsValidUnitStr(name) && !Words::IsValidFunctionStr(name) && !Words::IsValidConstantStr(name))
            Refuse(L"unknown name \"" + name + L'"');
    }
    // Columns count from 1: a span from 3 to 5 gives two spaces and three carets. Without the
    // lower bound, a start of 0 would give a space count of -1, which becomes a huge unsigned
    // length.
    const int start = std::max(result.StartBadChar(), 1);
    const std::wstring underline = std::wstring(start - 1, L' ') + std::wstring(result.EndBadChar() - start + 1, L'^');
    Refuse(L"syntax error\n    " + text + L"\n    " + underline);
}

bool HasUnit(KZxExprTree& tree, const KZxUnitComplex& expected) {
    KZxUnitComplex found;
    if (tree.UnitEvaluate(nullptr, found, false) != KZxUnit::kEvalSuccess)
        return false;
    // Base types are compared, not the units themselves, so an equation in inches suits a
    // parameter in millimetres but one in degrees does not.
    const YlmOwned<KZxUnitComplex> foundKind(found.BaseType(nullptr)), expectedKind(expected.BaseType(nullptr));
    return *foundKind == *expectedKind;
}

} // namespace

Part::Part() {
    // Whatever is made in a segment is saved with it, and goes when it closes.
    Ylm::New<KZxDesignUnit>(m_segment, HqxGUID(HqxGUID::kUnique), std::wstring(L"Part"), YlmRef<KZxFragment>());
    const YlmRef<KZxUnitSystem> system = KZxUnitManager::Make(m_segment)->System()->CurrentUnitSystem();
    // The old unit is fetched before the swap, because `Length()` gives the new one afterwards,
    // and deleted only once it has been replaced. A metre scaled by 0.001 is a millimetre.
    const YlmRef<KZxUnitSimple> centimetre = system->Length();
    system->ReplaceUnit(Ylm::New<KZxUnitMeter>(m_segment, 0.001));
    Ylm::Delete(centimetre);
    FindRoots();
}

Part::Part(const YlmBytes& stored) {
    // The member initialisers have already made the segment that receives the stored objects. No
    // unit is set up here, as the unit system comes with them.
    Ylm::LoadSegment(*m_segment, stored);
    FindRoots();
}

void Part::FindRoots() {
    // This must run after the objects exist, so it stands last in both constructors.
    KZxDesignUnit* designUnit = m_segment->First<KZxDesignUnit>();
    m_designUnitInterface = std::make_unique<KZxQixDesignUnit>(designUnit);
    m_fragment = designUnit->GetFragment();
    m_units = m_segment->First<KZxUnitManager>();
}

YlmBytes Part::Save() const {
    return Ylm::SaveSegment(*m_segment);
}

YlmOwned<KZxExprTree> Part::Parse(const std::wstring& text, KZxUnitComplex& unit) const {
    // The steps build on each other: the unit and the value can be tested only on a tree that
    // parsed. The tree has an owner before the status is examined, so each refusal below frees it.
    const KZxUnitContext context(m_units);
    KZxExprTree* parsed = nullptr;
    KZxParserResult result(true);
    const int status = KZxUnitEquationParser::ParseExpression(m_fragment, text, parsed, &unit, result, context, false);
    YlmOwned<KZxExprTree> tree(parsed); // Even a failure may hand one over.
    if (status == 0)
        RefuseText(text, result, *m_fragment);

    // To the parser a wrong unit is no failure.
    if (!HasUnit(*tree, unit)) {
        std::wstring wanted;
        unit.ReconstructString(context, wanted, 0.0, KZxUnitSimple::UnitsOnly);
        Refuse(L"wrong unit: \"" + text + L"\" cannot be given in " + wanted);
    }
    // The number is discarded, since only its existence matters here. It rests on the present
    // values of the inputs, so an equation that passes now can still fail in `Compute` after they
    // change.
    if (double value = 0.0; !tree->CoreEvaluate(value, nullptr) || !std::isfinite(value))
        Refuse(L'"' + text + L"\" has no value");
    return tree;
}

void Part::Add(const std::wstring& name, const std::wstring& unitText, const std::wstring& equation) {
    KZxUnitComplex* parsed = nullptr;
    KZxParserResult result(true);
    const int status = KZxUnitEquationParser::ParseUnit(m_segment, unitText, parsed, result, KZxUnitContext(m_units));
    YlmOwned<KZxUnitComplex> unit(parsed);
    if (status == 0)
        RefuseText(unitText, result, *m_fragment);
    if (!m_fragment->IsDimensionNameValid(name))
        Refuse(L'"' + name + L"\" cannot name a parameter");
    // The last check before anything is made. Up to here the unit and the tree belong to local
    // owners, which free them if a refusal is thrown.
    YlmOwned<KZxExprTree> tree = Parse(equation, *unit);

    constexpr bool kFixed = false, kInternal = false, kUser = true;
    // The parameter takes over the unit and the tree. Its 0.0 is a placeholder until the compute
    // below.
    const YlmRef<KZxReal> parameter =
        Ylm::New<KZxReal>(m_segment, m_fragment, name, 0.0, unit.release(), kFixed, tree.release(), kInternal, kUser);
    // Without this constraint the equation would be kept but not evaluated. The segment holds it,
    // and `Edit` finds it there again.
    Ylm::New<EquationConstraint>(m_segment, parameter);
    // Computing now lets the next equation be tested against real values: after a width of 63.5
    // mm, "width / 4" is evaluated as 15.875 mm rather than 0.
    Recompute();
}

void Part::Edit(const std::wstring& name, const std::wstring& equation) {
    KZxReal& parameter = Parameter(name);
    YlmOwned<KZxExprTree> tree = Parse(equation, *parameter.GetUnitType());

    // A compute would throw on a cycle. Asking first spares us from undoing the edit.
    KZxNodeSet downstream;
    // Collects all that depends on the parameter. With height = width / 2 + 1 cm, height lies
    // downstream of width, so "height * 2" is refused as an equation for width.
    m_fragment->GetAllDependents(&parameter, &downstream, nullptr);
    KZxReals inputs;
    tree->GetParametersUsed(&inputs, nullptr);
    for (const YlmRef<KZxReal>& input : inputs) {
        // The parameter itself is compared separately, which catches "width + 1 mm" given to width
        // whether or not the set contains it.
        if (input == &parameter || downstream.contains(input))
            Refuse(L"cycle: " + name + L" would depend on itself through " + input->GetName());
    }

    // From here on nothing is refused. The new root must be in place before `DependencyChange`,
    // because the constraint reads its inputs from it.
    parameter.SetRoot(tree.release());
    for (const YlmRef<EquationConstraint>& constraint : m_segment->Objects<EquationConstraint>()) {
        if (constraint->Parameter() == &parameter) {
            m_fragment->DependencyChange(constraint, false);
            constraint->MarkEdited(true);
        }
    }
}

void Part::SetHoleFit(const std::wstring& name, const std::wstring& holeClass) {
    KZxReal& parameter = Parameter(name);
    // Each call makes a new zero in the parameter's unit, so the two deviations are separate
    // objects.
    const auto deviation = [&] {
        return Ylm::New<KZxExprNumeric>(m_segment, parameter.GetUnitType(), 0.0, KZxExprNumeric::kNoPrecision);
    };
    Ylm::New<KZxToleranceOverrideAttr>(m_segment, &parameter, KZxReal::kFirstFitTolerance, holeClass, std::wstring(),
                                       deviation(), deviation());
    // Comes after the attribute is made, since the hole class is given there. For a bore of 15.875
    // mm, H7 allows from 0 to 0.018 mm above the nominal size.
    m_segment->First<KZxDesignUnit>()->GetToleranceMgr()->UpdateLimitFitTolerance(&parameter);
}

std::vector<std::wstring> Part::Recompute() {
    // A new context for each call, so the list holds the names of this compute alone.
    PartComputeContext context;
    if (!m_fragment->ComputeMinimum(&context, nullptr).IsOk())
        Refuse(L"the compute failed");
    return context.computed;
}

KZxReal& Part::Parameter(const std::wstring& name) const {
    // The cast also gives null for a variable that is no `KZxReal`, which is then reported as
    // unknown. The reference returned is mutable although the method is const, and `Edit` changes
    // the document through it.
    KZxReal* parameter = Ylm::Cast<KZxReal>(m_fragment->FindVariable(name));
    if (!parameter)
        Refuse(L"unknown name \"" + name + L'"');
    return *parameter;
}

std::wstring Part::EquationOf(KZxReal& parameter) const {
    std::wstring text;
    parameter.GetDisplayValue(m_units, text);
    return text;
}

// The value is passed separately so that a limit of the parameter can be written in its unit as
// well.
std::wstring Part::Format(const KZxReal& parameter, double value) const {
    std::wstring text;
    parameter.GetUnitType()->ReconstructString(KZxUnitContext(m_units), text, value, KZxUnitSimple::ValueAndUnits);
    return text;
}
