// Parameters: saving, loading, older revisions and cloning.

#include <vexadil/expr/ExprLeaves.h>
#include <vexadil/graph/Fragment.h>
#include <vexadil/units/ParserUtil.h>
#include <vexadil/units/UnitComplex.h>
#include <vexadil/units/UnitContext.h>
#include <vexadil/units/UnitManager.h>
#include <vexadil/values/Real.h>
#include <vexadil/values/SimpleValues.h>

#include <YlmMeta/ValueMigrators.h>

#include <Hqx/Util.h>
#include <Ojx/CloneContext.h>
#include <Ylm/Meta.h>
#include <Ylm/Transaction.h>

namespace {

/// The revision of `KZxReal` with which each of these came.
enum RealRevision : std::uint16_t {
    // A real older than one of these numbers needs the matching step of PostRestoreMigrate.
    // Revision 3, for example, already has the exact inch but still goes through the compute type,
    // dependency and export steps.
    kExactInch = 2,
    kTracksDependencies = 4,
    kHasComputeType = 5,
    kComputeTypeIsSound = 6,
    kExportIsRegistered = 7,
};

// The flag bits that meant something else in booleans and strings of revision 0, which are cleared
// when those are migrated.
constexpr std::uint32_t kScalarFlags = KZxScalar::kUserParameter | KZxScalar::kInternalParameter |
                                       KZxScalar::kLinkedParameter | KZxScalar::kAdaptiveParameter |
                                       KZxScalar::kBrokenParameter | KZxScalar::kDocumentParameter;

bool DependsOnParametersOfPart(const KZxReal& real) {
    // The root is tested before its linearity is asked for, so a real without an expression never
    // counts as dependent.
    return real.GetFragment().IsNotNull() && real.GetRoot() && real.GetRoot()->Linearity() >= KZxExprTree::kLinear &&
           Ylm::SegmentOf(&real)->GetName() == L"PmPQSegment";
}

/// The real's value as a number, in the document's present units where the real has its default ones.
YlmOwned<KZxExprNumeric> NumberFor(const KZxReal& real) {
    YlmSegment* segment = Ylm::SegmentOf(&real);
    const KZxUnitComplex* unit = real.GetUnitType();
    YlmOwned<KZxUnitComplex> concrete;
    if (unit) {
        // The default units are made concrete only if the document has a current unit system.
        // Otherwise the number gets the real's own unit, and a real without a unit gets a number
        // without one.
        const KZxUnitContext context(KZxUnitManager::LookupUnitManager(&real));
        if (context.CurrentUnitSystem().HasTarget())
            concrete.reset(unit->InstanceAllDefaults(segment, context));
    }
    return Ylm::MakeOwned<KZxExprNumeric>(segment, concrete ? concrete.get() : unit, real.GetNominalValue(),
                                          KZxExprNumeric::kNoPrecision);
}

} // namespace

void KZxVariable::LoadMigrate(YlmStream& stream) {
    LoadBaseOnly(this, stream);
    // Thrown whatever the stored revision is, so no variable gets past the migrating path of this
    // class.
    HqxException::Throw(HqxError(kYlmRevisionRefused, "YlmMeta\\metaVariable", 337),
                        "variables of revision 0 cannot be read");
}

// Scalars

void KZxScalar::Save(YlmStream& stream) const {
    // Older streams end after the name, so the extra flags have to stay last.
    SaveBaseOnly(this, stream);
    stream.Write(m_name);
    stream.Write(m_extraFlags);
}

void KZxScalar::Load(YlmStream& stream) {
    LoadBaseOnly(this, stream);
    stream.Read(m_name);
    stream.Read(m_extraFlags);
}

void KZxScalar::LoadMigrate(YlmStream& stream) {
    LoadBaseOnly(this, stream);
    stream.Read(m_name);
    // Revision 0 says nothing of visibility, so its scalars are made visible. Later ones keep what
    // they have.
    if (stream.StoredRevision() == 0)
        SetVisible();
}

// Gives a scalar a usable name if its own is empty or holds invalid characters. It joins a stem
// with 1, 2, 3 and so on and takes the first name the fragment does not know: if the names with 1
// and 2 are taken, it gets the one with 3. Without a fragment the first candidate is taken at
// once. If all 32766 are in use, the old name stays.
void KZxScalar::FixInvalidName() {
    constexpr int kLastNumber = 32766;
    if (!m_name.empty() && !KZxUnitParserUtil::InvalidNameCharsInStr(m_name, false))
        return;
    const std::wstring stem = KZxUnitParserUtil::GetUnknownVariableName();
    const YlmRef<KZxFragment> fragment = GetFragment();
    for (int number = 1; number <= kLastNumber; ++number) {
        const std::wstring candidate = stem + std::to_wstring(number);
        if (!fragment.HasTarget() || fragment->FindVariable(candidate).IsNull()) {
            const YlmAllowYlmRefAccess access;
            SetName(candidate);
            return;
        }
    }
}

HqxResult KZxScalar::Clone(KZxScalar* target, YlmCloneCommander* commander) const {
    CloneBaseOnly(this, target, commander);
    target->m_name = m_name;
    target->m_extraFlags = m_extraFlags;
    return {};
}

HqxResult KZxScalar::PostClone(KZxScalar* source, YlmCloneCommander* commander) {
    PostCloneBaseOnly(this, source, commander);
    // A fragment that was cloned whole has brought its names along.
    const YlmRef<KZxFragment> fragment = GetFragment();
    if (!fragment.HasTarget() || commander->SourceOfClone(fragment).IsNotNull() || m_name.empty())
        return {};
    const auto* context = dynamic_cast<const KZxSheetMetalParameterCloneContext*>(commander->Context());
    // A fresh dimension name is taken unless the clone context asks to keep ids. A missing context
    // or one of another kind gives a null cast and so leads to a fresh name as well.
    if (!context || !context->KeepsIds())
        m_name = fragment->GetDimensionName();
    // Registers the scalar under its final name, whether that is new or kept, so this must follow
    // the choice above.
    fragment->RegisterVariable(this, m_name);
    return {};
}

void KZxValueListAttribute::Save(YlmStream& stream) const {
    SaveBaseOnly(this, stream);
    YlmStreamOut(stream, m_list);
}

void KZxValueListAttribute::Load(YlmStream& stream) {
    LoadBaseOnly(this, stream);
    YlmStreamIn(stream, m_list);
}

HqxResult KZxValueListAttribute::Clone(KZxValueListAttribute* target, YlmCloneCommander* commander) const {
    CloneBaseOnly(this, target, commander);
    YlmCloneElements(m_list, target->m_list, commander);
    return {};
}

// Reals

void KZxReal::Save(YlmStream& stream) const {
    SaveBaseOnly(this, stream);
    stream.Write(m_unit);
    stream.Write(m_root);
    stream.Write(m_value);
    stream.Write(m_pendingValue);
    stream.Write(static_cast<std::int16_t>(m_computeType));
    stream.Write(m_precision);
}

// The part of the layout that all readable revisions share. Load and LoadMigrate both start with
// it, so a field added here would break the reading of old streams.
void KZxReal::LoadUpToPendingValue(YlmStream& stream) {
    LoadBaseOnly(this, stream);
    stream.Read(m_unit);
    stream.Read(m_root);
    stream.Read(m_value);
    stream.Read(m_pendingValue);
}

void KZxReal::Load(YlmStream& stream) {
    LoadUpToPendingValue(stream);
    m_computeType = static_cast<EComputeType>(stream.Read<std::int16_t>());
    stream.Read(m_precision);
}

void KZxReal::LoadMigrate(YlmStream& stream) {
    // Revisions from 5 on have the full layout and are read normally; what may be wrong in their
    // values is put right in PostRestoreMigrate.
    if (stream.StoredRevision() >= kHasComputeType)
        return Load(stream);
    LoadUpToPendingValue(stream);
    // In these older streams a reference value could also be marked as an internal parameter; that
    // mark is removed.
    if (IsFlagOn(kReferenceValue))
        SetInternalParameter(false);
}

void KZxReal::FixPtrs(YlmMetaContext& context) {
    FixPtrsBaseOnly(this, context);
    YlmFixPtr(m_unit, context);
    YlmFixPtr(m_root, context);
}

HqxResult KZxReal::PostRestore(YlmMetaContext& context) {
    PostRestoreBaseOnly(this, context);
    // Done after the restore and not in Load, because the search for a free name asks the
    // fragment.
    FixInvalidName();
    return {};
}

HqxResult KZxReal::PostRestoreMigrate(YlmMetaContext& context) {
    // Restores the base and mends the name first, so the base must not be called again here.
    PostRestore(context);
    const std::uint16_t revision = context.StoredRevision();
    if (revision < kExactInch) {
        // Asked once and kept for the whole process, so defining the variable after the first such
        // real has no effect.
        static const bool keepsOldInch = HqxUtil::IsEnvVarDefined(kOldInchVariable);
        if (!keepsOldInch)
            Ylm::QueueForMigration(this, context.GetMT(), kOldInchRealQueue);
    }
    if (revision < kComputeTypeIsSound) {
        constexpr std::int16_t kGreatestPrecision = 15;
        // A compute type outside the known range falls back to nominal, and a precision outside 0
        // to 15 to none: 15 is kept, 16 is not. This also covers reals older than revision 5, for
        // which neither was read.
        if (m_computeType < kNominal || m_computeType > kMedian)
            m_computeType = kNominal;
        if (m_precision < 0 || m_precision > kGreatestPrecision)
            m_precision = kNoPrecision;
    }
    // Must come before a missing root is filled in below, since the test takes a missing root to
    // mean that there is no dependence.
    if (revision < kTracksDependencies && DependsOnParametersOfPart(*this))
        Ylm::QueueForMigration(this, context.GetMT(), kDependentRealQueue);
    if (revision < kExportIsRegistered && IsExportedParameter())
        Ylm::QueueForMigration(this, context.GetMT(), kExportedRealQueue);
    // A real without an expression gets a plain number made from its present nominal value.
    if (!m_root)
        m_root = NumberFor(*this);
    return {};
}

HqxResult KZxReal::Clone(KZxReal* target, YlmCloneCommander* commander) const {
    CloneBaseOnly(this, target, commander);
    // Unit and expression are owned, so the clone gets its own. The values are copied without
    // being computed again.
    target->m_unit = commander->ClonePtr(m_unit);
    target->m_root = commander->ClonePtr(m_root);
    target->m_value = m_value;
    target->m_pendingValue = m_pendingValue;
    target->m_computeType = m_computeType;
    target->m_precision = m_precision;
    return {};
}

// Integers

void KZxInt::Save(YlmStream& stream) const {
    SaveBaseOnly(this, stream);
    stream.Write(m_value);
    stream.Write(m_pendingValue);
}

void KZxInt::Load(YlmStream& stream) {
    LoadBaseOnly(this, stream);
    stream.Read(m_value);
    stream.Read(m_pendingValue);
}

HqxResult KZxInt::PostRestore(YlmMetaContext& context) {
    PostRestoreBaseOnly(this, context);
    // Integers are named like reals, but have no migrating step of their own here.
    FixInvalidName();
    return {};
}

HqxResult KZxInt::Clone(KZxInt* target, YlmCloneCommander* commander) const {
    CloneBaseOnly(this, target, commander);
    target->m_value = m_value;
    target->m_pendingValue = m_pendingValue;
    return {};
}

// Booleans and strings. At revision 0 neither was a named parameter, and their upper flag bits meant something else.

void KZxBool::Save(YlmStream& stream) const {
    SaveBaseOnly(this, stream);
    stream.Write(std::uint8_t{m_value});
}

void KZxBool::Load(YlmStream& stream) {
    LoadBaseOnly(this, stream);
    m_value = KZxBoolValue{stream.Read<std::uint8_t>()};
}

void KZxBool::LoadMigrate(YlmStream& stream) {
    // The layout has not changed since revision 0, so only the name and the flags need mending
    // after a normal load.
    Load(stream);
    BecomeNamelessAndInternal(kScalarFlags);
}

HqxResult KZxBool::Clone(KZxBool* target, YlmCloneCommander* commander) const {
    CloneBaseOnly(this, target, commander);
    target->m_value = m_value;
    return {};
}

void KZxSimpleString::Save(YlmStream& stream) const {
    SaveBaseOnly(this, stream);
    stream.Write(m_value);
}

void KZxSimpleString::Load(YlmStream& stream) {
    LoadBaseOnly(this, stream);
    stream.Read(m_value);
}

void KZxSimpleString::LoadMigrate(YlmStream& stream) {
    Load(stream);
    // Strings clear two more flags than booleans do, the ones for reference values and exported
    // parameters.
    BecomeNamelessAndInternal(kScalarFlags | kReferenceValue | kExportedParameter);
}

HqxResult KZxSimpleString::Clone(KZxSimpleString* target, YlmCloneCommander* commander) const {
    CloneBaseOnly(this, target, commander);
    target->m_value = m_value;
    return {};
}

void KZxScalar::BecomeNamelessAndInternal(std::uint32_t staleFlags) {
    // The stale bits have to go first: they include the one for internal parameters, so clearing
    // them after the next call would undo it.
    UnsetFlag(staleFlags);
    SetInternalParameter(true);
    SetName({});
    ClearExtraFlags();
}

// Enumerations

void KZxEnum::Save(YlmStream& stream) const {
    SaveBaseOnly(this, stream);
    // The limit comes before the value, and Load reads both in that order without comparing them.
    stream.Write(m_limit);
    stream.Write(m_value);
}

void KZxEnum::Load(YlmStream& stream) {
    LoadBaseOnly(this, stream);
    stream.Read(m_limit);
    stream.Read(m_value);
}

HqxResult KZxEnum::Clone(KZxEnum* target, YlmCloneCommander* commander) const {
    CloneBaseOnly(this, target, commander);
    target->m_limit = m_limit;
    target->m_value = m_value;
    return {};
}
