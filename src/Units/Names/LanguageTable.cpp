#include <Units/Names/Languages.h>

#include <vexadil/units/Catalogue.h>

#include <Units/Catalogue/UnitKind.h>
#include <Units/Names/Words.h>

#include <Os/Locale.h>

namespace {

/// By unit number. Where two prefixed forms are spelled alike, the earlier unit has the word.
/// The degree comes a second time, for its symbol.
constexpr auto kUnits =
    KindsOf<KZxUnitMeter, KZxUnitMicron, KZxUnitInch, KZxUnitFoot, KZxUnitYard, KZxUnitMile, KZxUnitNauticalMile,
            KZxUnitGram, KZxUnitSlug, KZxUnitLbMass, KZxUnitOunceMass, KZxUnitSecond, KZxUnitMinute, KZxUnitHour,
            KZxUnitKelvin, KZxUnitCelsius, KZxUnitFarenheit, KZxUnitRadian, KZxUnitDegree, KZxUnitGrad, KZxUnitConstant,
            KZxUnitAcre, KZxUnitLiter, KZxUnitGallon, KZxUnitQuart, KZxUnitPint, KZxUnitCup, KZxUnitOunceVolume,
            KZxUnitPascal, KZxUnitPSI, KZxUnitKSI, KZxUnitNewton, KZxUnitDyne, KZxUnitLbForce, KZxUnitOunceForce,
            KZxUnitWatt, KZxUnitHorsepower, KZxUnitJoule, KZxUnitErg, KZxUnitCalorie, KZxUnitBTU,
            KZxUnitMetersPerSecond, KZxUnitFeetPerSecond, KZxUnitMilesPerHour, KZxUnitRPM, KZxUnitMil, KZxUnitMole,
            KZxUnitCandela, KZxUnitAmperage, KZxUnitCircularMil, KZxUnitSteradian, KZxUnitLumen, KZxUnitLux,
            KZxUnitVolt, KZxUnitOhm, KZxUnitCoulomb, KZxUnitFarad, KZxUnitSiemens, KZxUnitMho, KZxUnitWeber,
            KZxUnitMaxwell, KZxUnitTesla, KZxUnitGamma, KZxUnitGauss, KZxUnitHenry, KZxUnitOersted, KZxUnitHertz,
            KZxUnitDegree>();
constexpr std::size_t kDegreeSymbolNumber = kUnits.size() - 1;

constexpr std::uint16_t kConstantCount = 4;

struct Function {
    std::uint32_t nameId;
    KZxUnitParserUtil::FunctionInfo info;
};

/// By function number.
constexpr Function kFunctions[] = {
    {0x6035028A, {1, 1, true}},   // cos
    {0x6035028C, {7, 1, true}},   // cosh
    {0x6035028B, {4, 1, true}},   // acos
    {0x6035028D, {2, 1, true}},   // sin
    {0x6035028F, {8, 1, true}},   // sinh
    {0x6035028E, {5, 1, true}},   // asin
    {0x60350290, {3, 1, true}},   // tan
    {0x60350292, {9, 1, true}},   // tanh
    {0x60350291, {6, 1, true}},   // atan
    {0x60350293, {10, 1, true}},  // sqrt
    {0x60350294, {11, 1, true}},  // exp
    {0x60350295, {12, 2, true}},  // pow
    {0x60350296, {13, 1, true}},  // ln
    {0x60350297, {14, 1, true}},  // log
    {0x60350298, {15, 1, false}}, // floor
    {0x60350299, {16, 1, false}}, // ceil
    {0x6035029A, {17, 1, false}}, // round
    {0x6035029B, {18, 1, false}}, // abs
    {0x6035029C, {19, 1, true}},  // sign
    {0x6035029D, {20, 2, false}}, // max
    {0x6035029E, {21, 2, false}}, // min
    {0x6035029F, {22, 0, true}},  // rand
    {0x603502A0, {23, 3, false}}, // reserved1
    {0x603502A1, {24, 3, false}}, // reserved2
    {0x603502A2, {26, 3, false}}, // rescale
    {0x603502A3, {27, 1, true}},  // acosh
    {0x603502A4, {28, 1, true}},  // asinh
    {0x603502A5, {29, 1, true}},  // atanh
};

struct Spellings {
    std::wstring name;
    std::wstring abbreviation;
};

std::wstring WithOtherInitialCase(std::wstring name) {
    if (!name.empty())
        name.front() = Os::IsUpper(name.front()) ? Os::ToLower(name.front()) : Os::ToUpper(name.front());
    return name;
}

} // namespace

UnitLanguageTable::UnitLanguageTable(int language, const UnitLanguageTable* firstLanguage) : m_language(language) {
    const UnitLanguageTable* known = language == 0 ? this : firstLanguage;
    EnterUnits(known);
    for (std::uint16_t number = 0; number < kConstantCount; ++number)
        Enter(Kind::kConstantNames, Word(Words::kFirstConstant + number), {number}, known);
    if (language == 0 || language == KZxUnitLanguages::kFirstInGeneralTable) {
        for (std::uint16_t number = 0; number < std::size(kFunctions); ++number)
            Enter(Kind::kFunctionNames, Word(kFunctions[number].nameId), {number}, known);
    }
}

void UnitLanguageTable::EnterUnits(const UnitLanguageTable* known) {
    const auto enter = [&](std::wstring text, Entry entry) { Enter(Kind::kUnitNames, std::move(text), entry, known); };
    std::vector<Spellings> prefixes;
    for (const Words::Prefix& prefix : Words::kPrefixes)
        prefixes.push_back({Word(prefix.nameId), Word(prefix.nameId + 1)});
    std::vector<Spellings> units;
    for (std::size_t unit = 0; unit < kDegreeSymbolNumber; ++unit)
        units.push_back({Word(kUnits[unit]->nameId), Word(kUnits[unit]->nameId + 1)});
    units.push_back({Word(Words::kDegreeSymbol), {}});
    m_names[Kind::kUnitNames].reserve(units.size() * (2 + 3 * prefixes.size()));

    // The plain words come first, so that "min" is a minute and not a thousandth of an inch.
    for (std::uint16_t unit = 0; unit < units.size(); ++unit) {
        enter(units[unit].name, {unit});
        if (unit != kDegreeSymbolNumber)
            enter(units[unit].abbreviation, {unit});
    }
    for (std::uint16_t unit = 0; unit < units.size(); ++unit) {
        for (std::uint16_t prefix = 0; prefix < prefixes.size(); ++prefix) {
            enter(prefixes[prefix].name + units[unit].name, {unit, prefix});
            if (unit == kDegreeSymbolNumber)
                continue;
            enter(prefixes[prefix].name + WithOtherInitialCase(units[unit].name), {unit, prefix});
            enter(prefixes[prefix].abbreviation + units[unit].abbreviation, {unit, prefix});
        }
    }
}

void UnitLanguageTable::Enter(Kind kind, std::wstring text, Entry entry, const UnitLanguageTable* known) {
    if (known && known->Find(kind, text))
        return;
    if (kind == Kind::kUnitNames)
        m_names[kind].try_emplace(std::move(text), entry);
    else
        m_names[kind].insert_or_assign(std::move(text), entry);
}

std::wstring UnitLanguageTable::Word(std::uint32_t baseId) const {
    return Hqx::LoadHqxMessage(KZxUnitLanguages::MessageId(baseId, m_language));
}

const UnitLanguageTable::Entry* UnitLanguageTable::Find(Kind kind, std::wstring_view text) const {
    const UnitStringMap<Entry>& names = m_names.at(kind);
    const auto found = names.find(text);
    return found == names.end() ? nullptr : &found->second;
}

const KZxUnitKind& UnitLanguageTable::UnitOf(const Entry& entry) {
    return *kUnits[entry.number];
}

const KZxUnitParserUtil::FunctionInfo& KZxUnitParserUtil::FunctionOf(const NameEntry& entry) {
    return kFunctions[entry.number].info;
}
