/*
 * Stores and restores the settings by which the equation parser reads and shows units. `Save`
 * writes them in a fixed order and `Load` reads that order back, with revision tests for fields
 * that came later. The two measure precisions are special: depending on the version of the
 * auxiliary data they travel in the stream, in the auxiliary data or not at all. The helpers for
 * writing and reading them have to agree on that choice.
 */
#include <vexadil/parser/EquationParser.h>

#include <vexadil/units/Catalogue.h>

#include <Main/Startup/ClassDefinition.h>

#include <Ylm/AuxData.h>

KZX_DEFINE_CLASS(KZxUnitEquationParser, "F8A779F8-098F-11D2-9A5A-00C04FD07823", 4, kYlmConcreteClass);

namespace {

/// The revisions that brought new fields.
constexpr std::uint16_t kWithScientificNotation = 1;
constexpr std::uint16_t kWithZeroValueDisplay = 2;
constexpr std::uint16_t kWithMeasurePrecisions = 3;
constexpr std::uint16_t kWithDualUnit = 4;

/// This version of the auxiliary data carries the measure precisions. Later ones have them among the fields, earlier
/// ones nowhere.
constexpr std::uint16_t kPrecisionsInAuxData = 21;
constexpr std::uint16_t kAuxValueVersion = 1;
constexpr const char* kLengthPrecisionKey = "MeasureLenPrecision";
constexpr const char* kAnglePrecisionKey = "MeasureAngPrecision";

// Version 22 puts the precision into the stream, 21 puts it under `key` in the auxiliary data, and
// 20 drops it. `ReadMeasurePrecision` mirrors these cases.
void WriteMeasurePrecision(YlmStream& stream, const char* key, std::int16_t precision) {
    if (YlmAuxDataSavingHelper::CurrentVersion() > kPrecisionsInAuxData)
        stream.Write(precision);
    else if (YlmAuxDataSavingHelper::CurrentVersion() == kPrecisionsInAuxData)
        YlmAuxDataHolder::CurrentAuxData(true)->SetValue(key, precision, kAuxValueVersion);
}

// Two conditions decide: the class revision must know the field, and the auxiliary data version
// says where it lies. Revision 2 returns the fallback at once, without touching the stream.
// Revision 3 with version 22 reads the stream, with 21 it asks the auxiliary data, and with 20 it
// keeps the fallback.
std::int16_t ReadMeasurePrecision(YlmStream& stream, const char* key, std::int16_t fallback) {
    std::int16_t precision = fallback;
    if (stream.StoredRevision() < kWithMeasurePrecisions)
        return precision;
    if (YlmAuxDataLoadingHelper::dbID() > kPrecisionsInAuxData) {
        stream.Read(precision);
    } else if (YlmAuxDataLoadingHelper::dbID() == kPrecisionsInAuxData) {
        // There may be no auxiliary data at hand, in which case the fallback stands.
        if (const YlmAuxData* data = YlmAuxDataHolder::CurrentAuxData(false))
            data->GetValue(key, precision);
    }
    return precision;
}

template <class Enumeration>
Enumeration ReadChoice(YlmStream& stream) {
    // Reads 16 bits, the size that `Save` casts these enumerations to. The number is not checked
    // against the known values.
    return static_cast<Enumeration>(stream.Read<std::uint16_t>());
}

} // namespace

void KZxUnitEquationParser::Save(YlmStream& stream) const {
    SaveBaseOnly(this, stream);
    stream.Write(m_settings.GetGeneralPrecision());
    stream.Write(m_settings.GetAngularPrecision());
    // `Load` discards this flag but still reads it, so it has to stay to keep the later fields in
    // place.
    stream.Write(m_settings.GetDecimalVsComma());
    stream.Write(m_settings.GetDisplayAbbreviated());
    stream.Write(m_settings.GetDisplaySymbol());
    stream.Write(m_settings.GetFractionalPowerOfTwo());
    stream.Write(m_settings.GetLeadingZero());
    stream.Write(m_settings.GetTrailingZero());
    stream.Write(m_settings.GetRound());
    stream.Write(static_cast<std::uint16_t>(m_settings.GetEnglishLengthDisplay()));
    stream.Write(static_cast<std::uint16_t>(m_settings.GetDegreeDisplay()));
    stream.Write(m_settings.GetReuseInitialPrecision());
    stream.Write(m_settings.GetCompressUnits());
    stream.Write(m_settings.GetIgnoreDocDef());
    stream.Write(m_settings.GetScientificNotation());
    stream.Write(static_cast<std::uint16_t>(m_settings.GetZeroValueDisplay()));
    WriteMeasurePrecision(stream, kLengthPrecisionKey, m_settings.GetMeasureLenPrecision());
    WriteMeasurePrecision(stream, kAnglePrecisionKey, m_settings.GetMeasureAngPrecision());
    stream.Write(m_settings.GetMeasureDualUnit());
}

// Reads every revision. What one does not store keeps its default.
void KZxUnitEquationParser::Load(YlmStream& stream) {
    LoadBaseOnly(this, stream);
    const std::uint16_t revision = stream.StoredRevision();
    m_settings.SetGeneralPrecision(stream.Read<std::int16_t>());
    m_settings.SetAngularPrecision(stream.Read<std::int16_t>());
    stream.Read<bool>(); // The decimal mark is the reader's, not the writer's.
    m_settings.SetDisplayAbbreviated(stream.Read<bool>());
    m_settings.SetDisplaySymbol(stream.Read<bool>());
    m_settings.SetFractionalPowerOfTwo(stream.Read<std::int16_t>());
    m_settings.SetLeadingZero(stream.Read<bool>());
    m_settings.SetTrailingZero(stream.Read<bool>());
    m_settings.SetRound(stream.Read<double>());
    m_settings.SetEnglishLengthDisplay(ReadChoice<KZxUnit::EnglishLengthDisplay>(stream));
    m_settings.SetDegreeDisplay(ReadChoice<KZxUnit::DegreeDisplay>(stream));
    m_settings.SetReuseInitialPrecision(stream.Read<bool>());
    m_settings.SetCompressUnits(stream.Read<bool>());
    m_settings.SetIgnoreDocDef(stream.Read<bool>());
    // The later fields are tested in the order in which they were added, which is also their order
    // in the stream.
    if (revision >= kWithScientificNotation)
        m_settings.SetScientificNotation(stream.Read<bool>());
    if (revision >= kWithZeroValueDisplay)
        m_settings.SetZeroValueDisplay(ReadChoice<KZxUnit::ZeroValueDisplay>(stream));
    // The fallback is the general precision just loaded, so it has to be set before this point. A
    // document with a general precision of 3 and no stored length precision measures lengths with
    // 3. Angles fall back on the angular precision in the same way.
    m_settings.SetMeasureLenPrecision(
        ReadMeasurePrecision(stream, kLengthPrecisionKey, m_settings.GetGeneralPrecision()));
    m_settings.SetMeasureAngPrecision(
        ReadMeasurePrecision(stream, kAnglePrecisionKey, m_settings.GetAngularPrecision()));
    if (revision >= kWithDualUnit)
        m_settings.SetMeasureDualUnit(stream.Read<std::int16_t>());
}

void KZxUnitEquationParser::LoadMigrate(YlmStream& stream) {
    Load(stream);
    // Has to follow `Load`, which would otherwise put the stored flag back. A migrated parser thus
    // compresses units whatever the document said.
    m_settings.SetCompressUnits(true);
}

HqxResult KZxUnitEquationParser::PostRestore(YlmMetaContext& context) {
    PostRestoreBaseOnly(this, context);
    // The returned list is not used. The call is made only for its effect, at a point where the
    // base part has been restored.
    KZxUnitCategory::CategoryList();
    return {};
}
