// Expression trees: saving, loading, older revisions and cloning.

#include <vexadil/expr/ExprFunctions.h>
#include <vexadil/expr/ExprLeaves.h>
#include <vexadil/expr/ExprOperators.h>
#include <vexadil/expr/ExprTerm.h>
#include <vexadil/units/UnitComplex.h>
#include <vexadil/values/Scalar.h>

#include <YlmMeta/ValueMigrators.h>

#include <Hqx/Util.h>
#include <Qix/ExternalFunction.h>
#include <Ylm/Meta.h>

// Every node

namespace {

/// Why the node could not be evaluated, or null. A load refuses such a node.
const char* MissingPartOf(const KZxExprTree& node, bool hasUnit) {
    // The unit is tested first, so a node that lacks both its unit and an operand is reported for
    // the unit.
    if (!hasUnit)
        return "an expression node has no unit";
    // A leaf with an empty operand list passes. Only direct operands are looked at, since each of
    // them is a node that goes through the same test itself.
    for (const YlmOwned<KZxExprTree>& operand : node.GetOperands()) {
        if (!operand)
            return "an operator lacks an operand";
    }
    return nullptr;
}

} // namespace

void KZxExprTree::Save(YlmStream& stream) const {
    // A node deleted from under its tree would be written as a null, and the document could not be opened again.
    if (const char* problem = MissingPartOf(*this, static_cast<bool>(m_unit)))
        HqxException::Throw(HqxError(kYlmMisuse, "YlmMeta\\metaExprTree", 1),
                            std::string(problem) + " to be loaded again");
    // The base part goes out first and the own members after it. Nothing written here names the
    // fields, so Load has to read them in exactly this order. The test above runs before the first
    // write, so a refused node has written none of its members.
    SaveBaseOnly(this, stream);
    stream.Write(m_unit);
}

void KZxExprTree::Load(YlmStream& stream) {
    LoadBaseOnly(this, stream);
    // FixPtrs still has to complete the pointer read here, which is why a missing unit is looked
    // for in CheckLoaded and not at this point.
    stream.Read(m_unit);
}

void KZxExprTree::FixPtrs(YlmMetaContext& context) {
    FixPtrsBaseOnly(this, context);
    YlmFixPtr(m_unit, context);
}

// Applies the same test as Save, so both ends of the round trip agree on what a complete node is.
// It looks at the operands too, and so has to run after the derived classes have fixed their
// operand links.
void KZxExprTree::CheckLoaded(YlmMetaContext& context) const {
    if (const char* problem = MissingPartOf(*this, static_cast<bool>(m_unit)))
        context.Fail(problem);
}

HqxResult KZxExprTree::Clone(KZxExprTree* target, YlmCloneCommander* commander) const {
    CloneBaseOnly(this, target, commander);
    // The unit goes through ClonePtr, as the owned operands further down do, while links to
    // variables go through CloneRef.
    target->m_unit = commander->ClonePtr(m_unit);
    return {};
}

// Numbers

void KZxExprNumeric::Save(YlmStream& stream) const {
    SaveBaseOnly(this, stream);
    stream.Write(m_coreValue);
    stream.Write(m_precision);
    stream.Write(std::int32_t{m_valueFormat});
}

void KZxExprNumeric::Load(YlmStream& stream) {
    // LoadMigrate reads the part that older revisions share with the current one, so it doubles as
    // the first half of this format. A field added there would make old records read out of step.
    LoadMigrate(stream);
    m_valueFormat = KZxUnit::EnglishLengthDisplay{stream.Read<std::int32_t>()};
}

/// The older revisions end before the value format.
void KZxExprNumeric::LoadMigrate(YlmStream& stream) {
    LoadBaseOnly(this, stream);
    stream.Read(m_coreValue);
    stream.Read(m_precision);
}

// Rescales numbers stored before revision 2. MigrateInch answers in three ways: its return value
// says whether to apply the factor, factor holds the multiplier, and rebuild asks for the node to
// be queued. With a stored value of 10 and a factor of 0.5, m_coreValue becomes 5; from revision 2
// on it stays 10. The unit is dereferenced without a test, so this relies on the load having
// refused nodes without one.
HqxResult KZxExprNumeric::PostRestoreMigrate(YlmMetaContext& context) {
    constexpr std::uint16_t kExactInchRevision = 2;
    PostRestoreBaseOnly(this, context);
    if (context.StoredRevision() >= kExactInchRevision)
        return {};
    // Read once per process, when the first old number is restored, so a later change to the
    // environment variable has no effect.
    static const bool keepsOldInch = HqxUtil::IsEnvVarDefined(kOldInchVariable);
    if (keepsOldInch)
        return {};

    double factor = 1.0;
    bool rebuild = false;
    if (m_unit->MigrateInch(factor, rebuild))
        m_coreValue *= factor;
    // This does not depend on the rescaling above: a node can be queued with its value unchanged.
    if (rebuild)
        Ylm::QueueForMigration(this, context.GetMT(), kOldInchNumberQueue);
    return {};
}

HqxResult KZxExprNumeric::Clone(KZxExprNumeric* target, YlmCloneCommander* commander) const {
    CloneBaseOnly(this, target, commander);
    target->m_coreValue = m_coreValue;
    target->m_precision = m_precision;
    target->m_valueFormat = m_valueFormat;
    return {};
}

void KZxExprConstant::Save(YlmStream& stream) const {
    SaveBaseOnly(this, stream);
    stream.Write(m_name);
}

void KZxExprConstant::Load(YlmStream& stream) {
    LoadBaseOnly(this, stream);
    stream.Read(m_name);
}

HqxResult KZxExprConstant::Clone(KZxExprConstant* target, YlmCloneCommander* commander) const {
    CloneBaseOnly(this, target, commander);
    target->m_name = m_name;
    return {};
}

// Variables and terms

void KZxExprVariable::Save(YlmStream& stream) const {
    SaveBaseOnly(this, stream);
    stream.Write(m_variable);
}

void KZxExprVariable::Load(YlmStream& stream) {
    LoadBaseOnly(this, stream);
    stream.Read(m_variable);
    // Loading touches the link twice, here and in FixPtrs, and both changes are reported. The
    // operand classes below keep the same rule.
    NoteShapeEdit();
}

void KZxExprVariable::FixPtrs(YlmMetaContext& context) {
    FixPtrsBaseOnly(this, context);
    YlmFixPtr(m_variable, context);
    NoteShapeEdit();
}

HqxResult KZxExprVariable::Clone(KZxExprVariable* target, YlmCloneCommander* commander) const {
    CloneBaseOnly(this, target, commander);
    commander->CloneRef(m_variable, target->m_variable);
    target->NoteShapeEdit();
    return {};
}

void KZxExprTerm::Save(YlmStream& stream) const {
    SaveBaseOnly(this, stream);
    stream.Write(YlmRefBase(m_variable.GetTarget()));
    stream.Write(m_coefficient);
}

void KZxExprTerm::Load(YlmStream& stream) {
    LoadBaseOnly(this, stream);
    stream.Read(m_variable);
    stream.Read(m_coefficient);
}

void KZxExprTerm::FixPtrs(YlmMetaContext& context) {
    FixPtrsBaseOnly(this, context);
    YlmFixPtr(m_variable, context);
}

HqxResult KZxExprTerm::Clone(KZxExprTerm* target, YlmCloneCommander* commander) const {
    CloneBaseOnly(this, target, commander);
    commander->CloneRef(m_variable, target->m_variable);
    target->m_coefficient = m_coefficient;
    return {};
}

// Operators

void KZxExprUnaryOp::Save(YlmStream& stream) const {
    SaveBaseOnly(this, stream);
    stream.Write(m_operands[0]);
}

void KZxExprUnaryOp::Load(YlmStream& stream) {
    LoadBaseOnly(this, stream);
    stream.Read(m_operands[0]);
    NoteShapeEdit();
}

void KZxExprUnaryOp::FixPtrs(YlmMetaContext& context) {
    FixPtrsBaseOnly(this, context);
    YlmFixPtr(m_operands[0], context);
    NoteShapeEdit();
}

HqxResult KZxExprUnaryOp::Clone(KZxExprUnaryOp* target, YlmCloneCommander* commander) const {
    CloneBaseOnly(this, target, commander);
    target->m_operands[0] = commander->ClonePtr(m_operands[0]);
    target->NoteShapeEdit();
    return {};
}

void KZxExprBinaryOp::Save(YlmStream& stream) const {
    SaveBaseOnly(this, stream);
    // Only the second operand is written here, so the first has to travel with the base part.
    // Load, FixPtrs and Clone split the pair the same way; taking operand 0 here as well would
    // handle it twice.
    stream.Write(m_operands[1]);
}

void KZxExprBinaryOp::Load(YlmStream& stream) {
    LoadBaseOnly(this, stream);
    stream.Read(m_operands[1]);
    NoteShapeEdit();
}

void KZxExprBinaryOp::FixPtrs(YlmMetaContext& context) {
    FixPtrsBaseOnly(this, context);
    YlmFixPtr(m_operands[1], context);
    NoteShapeEdit();
}

HqxResult KZxExprBinaryOp::Clone(KZxExprBinaryOp* target, YlmCloneCommander* commander) const {
    CloneBaseOnly(this, target, commander);
    target->m_operands[1] = commander->ClonePtr(m_operands[1]);
    target->NoteShapeEdit();
    return {};
}

// Calls

void KZxExprVarLenOp::Save(YlmStream& stream) const {
    SaveBaseOnly(this, stream);
    // The number of operands varies from call to call, so the whole list is streamed instead of
    // fixed positions as in the one- and two-operand classes.
    YlmStreamOut(stream, m_operands);
}

void KZxExprVarLenOp::Load(YlmStream& stream) {
    LoadBaseOnly(this, stream);
    YlmStreamIn(stream, m_operands);
    NoteShapeEdit();
}

void KZxExprVarLenOp::FixPtrs(YlmMetaContext& context) {
    FixPtrsBaseOnly(this, context);
    YlmFixPtrs(m_operands, context);
    NoteShapeEdit();
}

HqxResult KZxExprVarLenOp::Clone(KZxExprVarLenOp* target, YlmCloneCommander* commander) const {
    CloneBaseOnly(this, target, commander);
    YlmCloneElements(m_operands, target->m_operands, commander);
    target->NoteShapeEdit();
    return {};
}

void KZxExprFunctionOp::Save(YlmStream& stream) const {
    SaveBaseOnly(this, stream);
    stream.Write(m_functionId);
}

void KZxExprFunctionOp::Load(YlmStream& stream) {
    LoadBaseOnly(this, stream);
    stream.Read(m_functionId);
}

/// Revision 0 did not store which function was meant.
void KZxExprFunctionOp::LoadMigrate(YlmStream& stream) {
    LoadBaseOnly(this, stream);
    // The old record has nothing to read for this member, and reading an id anyway would eat into
    // the data that follows.
    m_functionId = kNoFunction;
}

HqxResult KZxExprFunctionOp::Clone(KZxExprFunctionOp* target, YlmCloneCommander* commander) const {
    CloneBaseOnly(this, target, commander);
    target->m_functionId = m_functionId;
    return {};
}

void KZxExprExternalFunctionOp::Save(YlmStream& stream) const {
    SaveBaseOnly(this, stream);
    stream.Write(m_moduleText);
    stream.Write(m_functionName);
    stream.Write(m_index);
}

void KZxExprExternalFunctionOp::Load(YlmStream& stream) {
    LoadBaseOnly(this, stream);
    stream.Read(m_moduleText);
    stream.Read(m_functionName);
    stream.Read(m_index);
}

HqxResult KZxExprExternalFunctionOp::Clone(KZxExprExternalFunctionOp* target, YlmCloneCommander* commander) const {
    CloneBaseOnly(this, target, commander);
    // All three members are copied in every case first, because the branches below only adjust the
    // module text already placed in the target.
    target->m_moduleText = m_moduleText;
    target->m_functionName = m_functionName;
    target->m_index = m_index;

    // A template has no document to hold the function, so the call carries its source in and hands it over coming out.
    const bool isInTemplate = Ylm::SegmentOf(this) == Ylm::TemplateSegment();
    // A clone that stays within a document or within the template segment keeps the text as
    // copied; only a crossing changes it.
    const bool goesToTemplate = Ylm::SegmentOf(target) == Ylm::TemplateSegment();
    if (goesToTemplate && !isInTemplate) {
        // With module text M and function source F, the target ends up with M before the bar and F
        // after it.
        target->SetNameAfterBar(GetFunctionText());
    } else if (isInTemplate && !goesToTemplate) {
        // On the way out, F is defined in the target's module under m_functionName and the target
        // keeps only M. Both parts are read from this object, which stays unchanged, so it can be
        // cloned out again.
        if (QixExternalModule* home = FindModule(Ylm::SegmentOf(target)))
            home->DefineFunction(m_functionName, GetNameAfterBar());
        target->m_moduleText = GetNameBeforeBar();
    }
    return {};
}
