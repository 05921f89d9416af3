/*
 * Defines the unit classes and saves, loads, migrates and clones them. Lists of units are written
 * as owned objects by one helper, which skips deleted elements, and are resolved by another, which
 * refuses null ones. References read by a Load are unusable until FixPtrs has run. While older
 * data is restored, simple units report themselves to the context for leaked units, and complex
 * units and unit systems report the units they hold.
 */
#include <vexadil/units/Catalogue.h>
#include <vexadil/units/UnitComplex.h>
#include <vexadil/units/UnitManager.h>
#include <vexadil/units/UnitSystem.h>

#include <vexadil/parser/EquationParser.h>

#include <Main/Startup/ClassDefinition.h>
#include <YlmMeta/LeakedUnits.h>

KZX_DEFINE_CLASS(KZxUnitBase, "F8A779FA-098F-11D2-9A5A-00C04FD07823", 0, kYlmConcreteClass);
KZX_DEFINE_CLASS(KZxUnitSimple, "F8A779FB-098F-11D2-9A5A-00C04FD07823", 2, kYlmAbstractClass);
KZX_DEFINE_CLASS(KZxUnitComplex, "F8A779FD-098F-11D2-9A5A-00C04FD07823", 1, kYlmConcreteClass);
KZX_DEFINE_CLASS(KZxUnitManager, "F8A779F9-098F-11D2-9A5A-00C04FD07823", 0, kYlmConcreteClass);
KZX_DEFINE_CLASS(KZxUnitSystem, "5F9D0020-098E-11D2-9A5A-00C04FD07823", 2, kYlmAbstractClass);
KZX_DEFINE_CLASS(KZxUnitSystemManager, "5F9D0021-098E-11D2-9A5A-00C04FD07823", 1, kYlmConcreteClass);
KZX_DEFINE_CLASS(KZxUnitSystemCGS, "EBEE69CA-0BC6-11D2-B76A-0060B0C3FE60", 0, kYlmConcreteClass);
KZX_DEFINE_CLASS(KZxUnitSystemMKS, "5C30CE1D-0D3F-11D2-B76A-0060B0C3FE60", 0, kYlmConcreteClass);
KZX_DEFINE_CLASS(KZxUnitSystemEnglish, "EBEE69CB-0BC6-11D2-B76A-0060B0C3FE60", 0, kYlmConcreteClass);
KZX_DEFINE_CLASS(KZxUnitSystemCustom, "EBEE69D0-0BC6-11D2-B76A-0060B0C3FE60", 0, kYlmConcreteClass);

namespace {

// The two overloads let the list helpers below work on lists of plain references and on lists of
// owners alike.
YlmVMeta* TargetOf(const YlmRefBase& element) {
    return element.GetTarget();
}

YlmVMeta* TargetOf(const YlmOwnedBase& element) {
    return element.Ref().GetTarget();
}

/// In the layout of a list, whatever the container. A load refuses a gap, so what the host has deleted is left out.
template <class Container>
void WriteOwnedList(YlmStream& stream, const Container& elements) {
    // The count precedes the elements in the stream, so it must be taken with the same test as the
    // loop below. A list of {a, null, b} is written as the count 2 followed by a and b.
    const auto count = std::ranges::count_if(elements, [](const auto& element) { return TargetOf(element); });
    stream.Write(YlmTypeCode{kYlmListTag});
    stream.Write(static_cast<std::uint32_t>(count));
    if (count > 0)
        stream.Write(YlmTypeCode());
    for (const auto& element : elements) {
        if (const YlmVMeta* object = TargetOf(element))
            stream._WriteHelper(object);
    }
}

// Reads back what WriteOwnedList wrote: list tag, count, the element type code if there are any
// elements, then the elements. An empty list ends right after its count, so reading a type code
// there would eat into the next field.
void ReadFactors(YlmStream& stream, KZxUnitComplex::Factors& factors) {
    stream.Read<YlmTypeCode>();
    factors.resize(stream.ReadCount());
    if (!factors.empty())
        stream.Read<YlmTypeCode>();
    // The elements are read in one go into the resized storage, and FixList resolves them
    // afterwards.
    stream.Read(factors.data(), factors.size());
}

void CloneFactors(const KZxUnitComplex::Factors& source, KZxUnitComplex::Factors& target,
                  YlmCloneCommander* commander) {
    // Clones are appended, so the target is expected to start out empty.
    target.reserve(source.size());
    for (const auto& unit : source)
        target.push_back(commander->ClonePtr(unit));
}

template <class Container>
void FixList(Container& elements, YlmMetaContext& context) {
    // Resolves each element before testing it, since only then is it known whether an object
    // stands behind it. This is the check that makes WriteOwnedList leave out deleted elements.
    for (auto& element : elements) {
        YlmFixPtr(element, context);
        if (!TargetOf(element))
            context.Fail("a list holds a null element");
    }
}

} // namespace

// KZxUnitSimple. Revision 0 had no partial power; revisions 0 and 1 leaked.

void KZxUnitSimple::Save(YlmStream& stream) const {
    SaveBaseOnly(this, stream);
    stream.Write(m_magnitude);
    stream.Write(m_partialPower);
}

void KZxUnitSimple::Load(YlmStream& stream) {
    LoadBaseOnly(this, stream);
    stream.Read(m_magnitude);
    stream.Read(m_partialPower);
}

void KZxUnitSimple::LoadMigrate(YlmStream& stream) {
    LoadBaseOnly(this, stream);
    stream.Read(m_magnitude);
    // A unit of revision 0 keeps the partial power it was constructed with; reading one would take
    // bytes of the next object.
    if (stream.StoredRevision() >= 1)
        stream.Read(m_partialPower);
}

HqxResult KZxUnitSimple::PostRestoreMigrate(YlmMetaContext& context) {
    PostRestoreBaseOnly(this, context);
    // There is not always such a context, and without one nothing is recorded.
    if (KZxDeleteLeakedUnitsContext* units = KZxDeleteLeakedUnitsContext::Of(this))
        units->Add(this);
    return {};
}

HqxResult KZxUnitSimple::Clone(KZxUnitSimple* target, YlmCloneCommander* commander) const {
    CloneBaseOnly(this, target, commander);
    target->m_magnitude = m_magnitude;
    target->m_partialPower = m_partialPower;
    return {};
}

// KZxUnitComplex

void KZxUnitComplex::Save(YlmStream& stream) const {
    SaveBaseOnly(this, stream);
    // Numerator and denominator are two lists of the same form with nothing to tell them apart but
    // their order, so swapping them here or in Load would invert the unit.
    WriteOwnedList(stream, m_numerator);
    WriteOwnedList(stream, m_denominator);
    stream.Write(m_unitOverride);
    stream.Write(m_displayOverride);
}

void KZxUnitComplex::Load(YlmStream& stream) {
    LoadBaseOnly(this, stream);
    ReadFactors(stream, m_numerator);
    ReadFactors(stream, m_denominator);
    stream.Read(m_unitOverride);
    stream.Read(m_displayOverride);
}

// The loader itself refuses a chain of overrides that loops or nests too deeply, as it does for all owned objects.
void KZxUnitComplex::FixPtrs(YlmMetaContext& context) {
    FixPtrsBaseOnly(this, context);
    FixList(m_numerator, context);
    FixList(m_denominator, context);
    // The unit override needs no such step, being streamed and copied as a plain value.
    YlmFixPtr(m_displayOverride, context);
}

HqxResult KZxUnitComplex::PostRestoreMigrate(YlmMetaContext& context) {
    PostRestoreBaseOnly(this, context);
    if (KZxDeleteLeakedUnitsContext* units = KZxDeleteLeakedUnitsContext::Of(this)) {
        // Every factor on either side is reported as held by this unit. The factors add themselves
        // separately, through KZxUnitSimple::PostRestoreMigrate.
        for (const Factors* side : {&m_numerator, &m_denominator}) {
            for (const auto& unit : *side)
                units->AddUnit(unit.get());
        }
    }
    return {};
}

HqxResult KZxUnitComplex::Clone(KZxUnitComplex* target, YlmCloneCommander* commander) const {
    CloneBaseOnly(this, target, commander);
    CloneFactors(m_numerator, target->m_numerator, commander);
    CloneFactors(m_denominator, target->m_denominator, commander);
    target->m_unitOverride = m_unitOverride;
    // The display override is owned, so the clone gets one from the commander and does not point
    // at the source's.
    target->m_displayOverride = commander->ClonePtr(m_displayOverride);
    return {};
}

// KZxUnitManager

void KZxUnitManager::Save(YlmStream& stream) const {
    SaveBaseOnly(this, stream);
    stream.Write(m_parser);
    stream.Write(m_system);
}

void KZxUnitManager::Load(YlmStream& stream) {
    LoadBaseOnly(this, stream);
    stream.Read(m_parser);
    stream.Read(m_system);
}

void KZxUnitManager::FixPtrs(YlmMetaContext& context) {
    FixPtrsBaseOnly(this, context);
    YlmFixPtr(m_parser, context);
    YlmFixPtr(m_system, context);
}

HqxResult KZxUnitManager::Clone(KZxUnitManager* target, YlmCloneCommander* commander) const {
    CloneBaseOnly(this, target, commander);
    // The manager only refers to its parser and its unit system, so both go through CloneRef and
    // not ClonePtr.
    commander->CloneRef(m_parser, target->m_parser);
    commander->CloneRef(m_system, target->m_system);
    return {};
}

// KZxUnitSystem. Revision 0 had no units of current, substance and luminosity.

void KZxUnitSystem::Save(YlmStream& stream) const {
    SaveBaseOnly(this, stream);
    // The units are written as owned objects although this list only refers to them. The list of
    // owners is not saved; FixPtrs builds it again.
    WriteOwnedList(stream, m_units);
    stream.Write(m_name);
}

void KZxUnitSystem::Load(YlmStream& stream) {
    LoadBaseOnly(this, stream);
    YlmStreamIn(stream, m_units);
    stream.Read(m_name);
}

void KZxUnitSystem::FixPtrs(YlmMetaContext& context) {
    FixPtrsBaseOnly(this, context);
    // Keeps the references as they were read, because FixList replaces them with resolved ones and
    // Claim below needs the unresolved form.
    const std::vector<YlmRefBase> indexes(m_units.begin(), m_units.end());
    FixList(m_units, context);
    auto index = indexes.begin();
    for (const YlmRef<KZxUnitSimple>& unit : m_units) {
        // A unit that already has an owner is left to it, as a second owner would delete it again.
        // With units {a, b, c} of which b is owned elsewhere, a and c are claimed and taken into
        // the owned list.
        if (!Ylm::IsOwned(unit)) {
            context.Claim(*index);
            m_owned.emplace_back(unit.GetTarget());
        }
        // Advances for owned units as well, so that it keeps pointing at the entry for the current
        // unit.
        ++index;
    }
}

HqxResult KZxUnitSystem::PostRestoreMigrate(YlmMetaContext& context) {
    PostRestoreBaseOnly(this, context);
    // Adds the three units that revision 0 lacked, in the segment of the system itself. This must
    // come before the report below, so that the new units are reported as held too.
    if (context.StoredRevision() == 0) {
        YlmSegment* segment = Ylm::SegmentOf(this);
        Append(Ylm::New<KZxUnitAmperage>(segment));
        Append(Ylm::New<KZxUnitMole>(segment));
        Append(Ylm::New<KZxUnitCandela>(segment));
    }
    if (KZxDeleteLeakedUnitsContext* units = KZxDeleteLeakedUnitsContext::Of(this)) {
        for (const YlmRef<KZxUnitSimple>& unit : m_units)
            units->AddUnit(unit);
    }
    return {};
}

HqxResult KZxUnitSystem::Clone(KZxUnitSystem* target, YlmCloneCommander* commander) const {
    CloneBaseOnly(this, target, commander);
    // The owned units first, so that the list is led to those same clones.
    YlmCloneElements(m_owned, target->m_owned, commander);
    YlmCloneElements(m_units, target->m_units, commander);
    // The name is copied as it is, so source and clone are called the same.
    target->m_name = m_name;
    return {};
}

// KZxUnitSystemManager. Revision 0 had no list of predefined systems, and its current system could be in no list.

void KZxUnitSystemManager::Save(YlmStream& stream) const {
    SaveBaseOnly(this, stream);
    // The current system is written as a mere reference, while the two lists write their systems
    // as owned objects. The list of all systems is not saved at all.
    stream.Write(m_current);
    WriteOwnedList(stream, m_custom);
    WriteOwnedList(stream, m_predefined);
}

void KZxUnitSystemManager::Load(YlmStream& stream) {
    LoadBaseOnly(this, stream);
    stream.Read(m_current);
    YlmStreamIn(stream, m_custom);
    YlmStreamIn(stream, m_predefined);
}

void KZxUnitSystemManager::LoadMigrate(YlmStream& stream) {
    LoadBaseOnly(this, stream);
    // The older layout stops after the custom systems, so no predefined list is read.
    stream.Read(m_current);
    YlmStreamIn(stream, m_custom);
}

void KZxUnitSystemManager::FixPtrs(YlmMetaContext& context) {
    FixPtrsBaseOnly(this, context);
    YlmFixPtr(m_current, context);
    FixList(m_custom, context);
    FixList(m_predefined, context);
}

HqxResult KZxUnitSystemManager::PostRestoreMigrate(YlmMetaContext& context) {
    PostRestoreBaseOnly(this, context);
    // A current system that the custom list does not hold is added to it. With X current and only
    // Y in the list, X is added; with X already listed, nothing happens. Only the custom list is
    // searched, since this revision stored no other.
    if (m_current.IsNotNull() && std::ranges::find(m_custom, m_current) == m_custom.end())
        AddCustomUnitSystem(m_current);
    return {};
}

HqxResult KZxUnitSystemManager::Clone(KZxUnitSystemManager* target, YlmCloneCommander* commander) const {
    CloneBaseOnly(this, target, commander);
    commander->CloneRef(m_current, target->m_current);
    YlmCloneElements(m_custom, target->m_custom, commander);
    YlmCloneElements(m_predefined, target->m_predefined, commander);
    // Not part of the stream but cloned all the same, after the two lists whose systems it may
    // name.
    YlmCloneElements(m_all, target->m_all, commander);
    return {};
}
