#pragma once

#include <vexadil/units/UnitBase.h>

#include <string>

class KZxUnitContext;
class KZxUnitSystem;

/// What a unit measures. A family's generic unit has the family's number as its registered index, its
/// document-default unit the next one, and its concrete units those that follow.
enum KZxUnitFamily : std::int32_t {
    kMassFamily = 2000,
    kLengthFamily = 3000,
    kTimeFamily = 4000,
    kTemperatureFamily = 5000,
    kAngleFamily = 6000,
    kCurrentFamily = 7000,
    kSubstanceFamily = 8000,
    kLuminosityFamily = 9000,
    kCompositeFamily = 21000,
    kUnitlessFamily = 26000,
};

/// One unit of measure with a metric prefix and an exponent. The classes are in <vexadil/units/Catalogue.h>.
///
/// A core value is one in the internal base units: centimetre, kilogram, second, kelvin, radian, ampere, mole, candela.
/// Every unit that an operation returns by pointer is new, lies in the given segment and belongs to the caller.
class VEXADIL_API KZxUnitSimple : public KZxUnitBase {
    YLM_DECLARE_CLASS(KZxUnitSimple, KZxUnitBase)

    /// A mode below 0 writes the unit text alone (an angle unit writes nothing for it), and one above 3 nothing.
    enum UnitDisplayMode : std::int32_t {
        ValueAndUnits = 0,
        ValueOnly = 1,
        UnitsOnly = 2,
        ExpandedUnitsOnly = 3, ///< A compound unit ignores its display override.
    };

    KZxUnitSimple() = default;
    explicit KZxUnitSimple(double magnitude) : m_magnitude(magnitude) {}

    /// A unit of this class with partial power 1. Unitless and document-default units ignore the magnitude.
    virtual KZxUnitSimple* Make(double magnitude, YlmSegment* segment) const = 0;
    /// A unit of this class, prefix and partial power.
    KZxUnitSimple* Copy(YlmSegment* segment) const;
    /// The family's generic unit.
    virtual KZxUnitSimple* BaseType(YlmSegment* segment) const = 0;
    /// Null for a composite unit.
    virtual KZxUnitSimple* DocDefault(YlmSegment* segment) const = 0;
    /// The system's unit of this family, with this partial power; a unitless unit is copied. Null when there is none.
    KZxUnitSimple* ConvertToSystem(YlmSegment* segment, const KZxUnitSystem* system) const;

    virtual int RegisteredIndex() const { return 0; }
    /// The family's number; 0 for a composite unit.
    virtual int BaseRegisteredIndex() const { return 0; }
    /// The registered index of the unit that `BaseType` makes; 0 when only making it tells.
    virtual int BaseTypeIndex() const { return 0; }
    virtual bool IsDocDef() const { return false; }

    /// The prefix as a multiplier: 0.001 for milli.
    virtual double Magnitude(const KZxUnitContext&) const { return m_magnitude; }
    /// The core value of one unit without its prefix.
    virtual double Convert(const KZxUnitContext&) const { return 1.0; }
    /// The exponent. It serves comparison and text, but never conversion.
    virtual double PartialPower() const { return m_partialPower; }
    virtual void SetPartialPower(double power) { m_partialPower = power; }

    /// From a number in this unit to its core value, and back.
    virtual double CoreEvaluate(const KZxUnitContext& context, double value) const;
    virtual double DisplayEvaluate(const KZxUnitContext& context, double value) const;
    /// Applies only a temperature scale's offset.
    virtual double ZeroAdjust(bool /*fromKelvin*/, double value) const { return value; }
    /// True, with the factor that corrects it, when a value in this unit was stored with the old inch.
    /// `rebuild` is set when the answer depended on the document's unit system.
    virtual bool MigrateInch(double& /*factor*/, bool& /*rebuild*/) const { return false; }

    /// Appends the text of a core value.
    virtual bool ReconstructString(const KZxUnitContext& context, std::wstring& out, double value,
                                   UnitDisplayMode mode) const;
    /// The localized word, which is empty until the unit categories are built.
    virtual const std::wstring& UnitStr(bool abbreviated, bool symbol) const;
    /// The word of the unit that a document-default unit stands for.
    virtual const std::wstring& DocDefUnitStr(const KZxUnitContext& context, bool abbreviated, bool symbol) const;
    /// Makes `unit` when the text from `position` to its end is this unit's word. After a prefix, the first letter of
    /// a full name may be in either case.
    virtual bool MatchStr(YlmSegment* segment, const std::wstring& text, int position, KZxUnitSimple*& unit,
                          double magnitude, bool abbreviated, bool symbol) const;

    void Dump_Attributes(YlmDumpAttrs& attributes) override;

    void Save(YlmStream& stream) const;
    void Load(YlmStream& stream);
    void LoadMigrate(YlmStream& stream);
    HqxResult PostRestoreMigrate(YlmMetaContext& context);
    HqxResult Clone(KZxUnitSimple* target, YlmCloneCommander* commander) const;

private:
    double m_magnitude = 1.0;
    double m_partialPower = 1.0;
};
