#pragma once

// The unit classes. Each is constructed from its magnitude, which defaults to 1:
//
//     KZxUnitSimple* millimetre = Ylm::New<KZxUnitMeter>(segment, 0.001);
//
// Unitless and document-default units have no magnitude to give. docs/units.md lists the factors and the words.

#include <vexadil/units/UnitContext.h>
#include <vexadil/units/UnitSimple.h>

#include <list>

class KZxUnitComplex;
struct KZxUnitKind;

/// The inch in centimetres: 2.54, or 2.5400051 when "R1INCH" is in the environment at the first call.
VEXADIL_API double inchValue();

/// A unit that answers from its class's row in the library's table.
class VEXADIL_API KZxCataloguedUnit : public KZxUnitSimple {
public:
    using KZxUnitSimple::KZxUnitSimple;

    KZxUnitSimple* Make(double magnitude, YlmSegment* segment) const override;
    KZxUnitSimple* BaseType(YlmSegment* segment) const override;
    KZxUnitSimple* DocDefault(YlmSegment* segment) const override;
    int BaseRegisteredIndex() const override;
    int BaseTypeIndex() const override;
    double Convert(const KZxUnitContext& context) const override;
    bool MigrateInch(double& factor, bool& rebuild) const override;
    const std::wstring& UnitStr(bool abbreviated, bool symbol) const override;

protected:
    virtual const KZxUnitKind& Kind() const = 0;
    /// The unit of this family in the context's current system. Null when there is none, or only a document default.
    const KZxUnitSimple* SystemUnit(const KZxUnitContext& context) const;
};

/// Stands for whatever unit of the family the current unit system has. Without one it stands for the base unit.
template <class Family>
class VEXADIL_API KZxDocDefUnit : public Family {
public:
    bool IsDocDef() const override { return true; }

    double Convert(const KZxUnitContext& context) const override {
        const KZxUnitSimple* unit = this->SystemUnit(context);
        return unit ? unit->Convert(context) : 1.0;
    }
    double Magnitude(const KZxUnitContext& context) const override {
        const KZxUnitSimple* unit = this->SystemUnit(context);
        return unit ? unit->Magnitude(context) : Family::Magnitude(context);
    }
    const std::wstring& DocDefUnitStr(const KZxUnitContext& context, bool abbreviated, bool symbol) const override {
        const KZxUnitSimple* unit = this->SystemUnit(context);
        return (unit ? unit : this)->UnitStr(abbreviated, symbol);
    }

    /// Writes a bare number, unless the display settings say to ignore document defaults.
    bool ReconstructString(const KZxUnitContext& context, std::wstring& out, double value,
                           KZxUnitSimple::UnitDisplayMode mode) const override {
        const KZxUnitSimple* unit = this->SystemUnit(context);
        if (unit && context.DisplaySettings() && context.DisplaySettings()->GetIgnoreDocDef())
            return unit->ReconstructString(context, out, value, mode);
        if (mode != KZxUnitSimple::ValueAndUnits && mode != KZxUnitSimple::ValueOnly)
            return true;
        return unit ? unit->ReconstructString(context, out, value, KZxUnitSimple::ValueOnly)
                    : Family::ReconstructString(context, out, value, KZxUnitSimple::ValueOnly);
    }
};

// clang-format off
#define VEXADIL_DECLARE_UNIT(Class, Base, registeredIndex)                  \
    YLM_DECLARE_CLASS(Class, Base)                                          \
    using MetaBase::MetaBase;                                               \
    static constexpr int kRegisteredIndex = registeredIndex;                \
    static const KZxUnitKind s_kind;                                        \
    int RegisteredIndex() const override { return kRegisteredIndex; }       \
protected:                                                                  \
    const KZxUnitKind& Kind() const override { return s_kind; }             \
public:

#define VEXADIL_PLAIN_UNIT(Class, Base, registeredIndex)                    \
    class VEXADIL_API Class : public Base { VEXADIL_DECLARE_UNIT(Class, Base, registeredIndex) }
// clang-format on

// Angle

class VEXADIL_API KZxUnitSimpleAngle : public KZxCataloguedUnit {
    VEXADIL_DECLARE_UNIT(KZxUnitSimpleAngle, KZxCataloguedUnit, kAngleFamily)

    static int StaticRegisteredIndex() { return kRegisteredIndex; }
    /// With the angular precision, and never with a power.
    bool ReconstructString(const KZxUnitContext& context, std::wstring& out, double value,
                           UnitDisplayMode mode) const override;
};

VEXADIL_PLAIN_UNIT(KZxAngleDocDef, KZxDocDefUnit<KZxUnitSimpleAngle>, 6001);
VEXADIL_PLAIN_UNIT(KZxUnitRadian, KZxUnitSimpleAngle, 6002);
VEXADIL_PLAIN_UNIT(KZxUnitGrad, KZxUnitSimpleAngle, 6004);

/// Can be shown as degrees, minutes and seconds.
class VEXADIL_API KZxUnitDegree : public KZxUnitSimpleAngle {
    VEXADIL_DECLARE_UNIT(KZxUnitDegree, KZxUnitSimpleAngle, 6003)

    bool ReconstructString(const KZxUnitContext& context, std::wstring& out, double value,
                           UnitDisplayMode mode) const override;
};

// Length

VEXADIL_PLAIN_UNIT(KZxUnitSimpleLength, KZxCataloguedUnit, kLengthFamily);
VEXADIL_PLAIN_UNIT(KZxUnitMeter, KZxUnitSimpleLength, 3002);
VEXADIL_PLAIN_UNIT(KZxUnitMicron, KZxUnitSimpleLength, 3003);
VEXADIL_PLAIN_UNIT(KZxUnitYard, KZxUnitSimpleLength, 3006);
VEXADIL_PLAIN_UNIT(KZxUnitMile, KZxUnitSimpleLength, 3007);
VEXADIL_PLAIN_UNIT(KZxUnitNauticalMile, KZxUnitSimpleLength, 3008);
VEXADIL_PLAIN_UNIT(KZxUnitMil, KZxUnitSimpleLength, 3009);

class VEXADIL_API KZxLengthDocDef : public KZxDocDefUnit<KZxUnitSimpleLength> {
    VEXADIL_DECLARE_UNIT(KZxLengthDocDef, KZxDocDefUnit<KZxUnitSimpleLength>, 3001)

    /// Asks the current length unit of the manager that the host's lookup function finds for this unit.
    bool MigrateInch(double& factor, bool& rebuild) const override;
};

/// This and the foot can be shown as fractional inches, or as feet and inches.
class VEXADIL_API KZxUnitInch : public KZxUnitSimpleLength {
    VEXADIL_DECLARE_UNIT(KZxUnitInch, KZxUnitSimpleLength, 3004)

    bool ReconstructString(const KZxUnitContext& context, std::wstring& out, double value,
                           UnitDisplayMode mode) const override;
};

class VEXADIL_API KZxUnitFoot : public KZxUnitSimpleLength {
    VEXADIL_DECLARE_UNIT(KZxUnitFoot, KZxUnitSimpleLength, 3005)

    bool ReconstructString(const KZxUnitContext& context, std::wstring& out, double value,
                           UnitDisplayMode mode) const override;
};

// Temperature

VEXADIL_PLAIN_UNIT(KZxUnitSimpleTemp, KZxCataloguedUnit, kTemperatureFamily);
VEXADIL_PLAIN_UNIT(KZxTempDocDef, KZxDocDefUnit<KZxUnitSimpleTemp>, 5001);
VEXADIL_PLAIN_UNIT(KZxUnitKelvin, KZxUnitSimpleTemp, 5002);

/// On their own, this and the degree Fahrenheit convert with their offset and ignore their prefix.
class VEXADIL_API KZxUnitCelsius : public KZxUnitSimpleTemp {
    VEXADIL_DECLARE_UNIT(KZxUnitCelsius, KZxUnitSimpleTemp, 5003)

    double CoreEvaluate(const KZxUnitContext& context, double value) const override;
    double DisplayEvaluate(const KZxUnitContext& context, double value) const override;
    double ZeroAdjust(bool fromKelvin, double value) const override;
};

class VEXADIL_API KZxUnitFarenheit : public KZxUnitSimpleTemp {
    VEXADIL_DECLARE_UNIT(KZxUnitFarenheit, KZxUnitSimpleTemp, 5004)

    double CoreEvaluate(const KZxUnitContext& context, double value) const override;
    double DisplayEvaluate(const KZxUnitContext& context, double value) const override;
    double ZeroAdjust(bool fromKelvin, double value) const override;
};

// Mass, time, current, substance and luminosity

VEXADIL_PLAIN_UNIT(KZxUnitSimpleMass, KZxCataloguedUnit, kMassFamily);
VEXADIL_PLAIN_UNIT(KZxMassDocDef, KZxDocDefUnit<KZxUnitSimpleMass>, 2001);
VEXADIL_PLAIN_UNIT(KZxUnitGram, KZxUnitSimpleMass, 2002);
VEXADIL_PLAIN_UNIT(KZxUnitSlug, KZxUnitSimpleMass, 2003);
VEXADIL_PLAIN_UNIT(KZxUnitLbMass, KZxUnitSimpleMass, 2004);
VEXADIL_PLAIN_UNIT(KZxUnitOunceMass, KZxUnitSimpleMass, 2005);

VEXADIL_PLAIN_UNIT(KZxUnitSimpleTime, KZxCataloguedUnit, kTimeFamily);
VEXADIL_PLAIN_UNIT(KZxTimeDocDef, KZxDocDefUnit<KZxUnitSimpleTime>, 4001);
VEXADIL_PLAIN_UNIT(KZxUnitSecond, KZxUnitSimpleTime, 4002);
VEXADIL_PLAIN_UNIT(KZxUnitMinute, KZxUnitSimpleTime, 4003);
VEXADIL_PLAIN_UNIT(KZxUnitHour, KZxUnitSimpleTime, 4004);

VEXADIL_PLAIN_UNIT(KZxUnitSimpleCurrent, KZxCataloguedUnit, kCurrentFamily);
VEXADIL_PLAIN_UNIT(KZxCurrentDocDef, KZxDocDefUnit<KZxUnitSimpleCurrent>, 7001);
VEXADIL_PLAIN_UNIT(KZxUnitAmperage, KZxUnitSimpleCurrent, 7002);

VEXADIL_PLAIN_UNIT(KZxUnitSimpleSubstance, KZxCataloguedUnit, kSubstanceFamily);
VEXADIL_PLAIN_UNIT(KZxSubstanceDocDef, KZxDocDefUnit<KZxUnitSimpleSubstance>, 8001);
VEXADIL_PLAIN_UNIT(KZxUnitMole, KZxUnitSimpleSubstance, 8002);

VEXADIL_PLAIN_UNIT(KZxUnitSimpleLuminosity, KZxCataloguedUnit, kLuminosityFamily);
VEXADIL_PLAIN_UNIT(KZxLuminosityDocDef, KZxDocDefUnit<KZxUnitSimpleLuminosity>, 9001);
VEXADIL_PLAIN_UNIT(KZxUnitCandela, KZxUnitSimpleLuminosity, 9002);

// Pure numbers

class VEXADIL_API KZxUnitSimpleUnitless : public KZxCataloguedUnit {
    VEXADIL_DECLARE_UNIT(KZxUnitSimpleUnitless, KZxCataloguedUnit, kUnitlessFamily)

    KZxUnitSimpleUnitless() = default;
    explicit KZxUnitSimpleUnitless(double magnitude) = delete;
};

VEXADIL_PLAIN_UNIT(KZxUnitConstant, KZxUnitSimpleUnitless, 26001);

// Composite units

/// A named derived unit. `Convert` says how many of its definition make one of it.
class VEXADIL_API KZxUnitSimpleComposite : public KZxCataloguedUnit {
    VEXADIL_DECLARE_UNIT(KZxUnitSimpleComposite, KZxCataloguedUnit, kCompositeFamily)

    /// A new compound unit of base units, the caller's, whatever this unit's prefix. Null for the generic class.
    virtual KZxUnitComplex* CompositeDefinition(YlmSegment* segment) const;
};

VEXADIL_PLAIN_UNIT(KZxUnitAcre, KZxUnitSimpleComposite, 21001);
VEXADIL_PLAIN_UNIT(KZxUnitLiter, KZxUnitSimpleComposite, 21002);
VEXADIL_PLAIN_UNIT(KZxUnitGallon, KZxUnitSimpleComposite, 21003);
VEXADIL_PLAIN_UNIT(KZxUnitQuart, KZxUnitSimpleComposite, 21004);
VEXADIL_PLAIN_UNIT(KZxUnitPint, KZxUnitSimpleComposite, 21005);
VEXADIL_PLAIN_UNIT(KZxUnitOunceVolume, KZxUnitSimpleComposite, 21006);
VEXADIL_PLAIN_UNIT(KZxUnitPascal, KZxUnitSimpleComposite, 21007);
VEXADIL_PLAIN_UNIT(KZxUnitPSI, KZxUnitSimpleComposite, 21008);
VEXADIL_PLAIN_UNIT(KZxUnitKSI, KZxUnitSimpleComposite, 21009);
VEXADIL_PLAIN_UNIT(KZxUnitNewton, KZxUnitSimpleComposite, 21010);
VEXADIL_PLAIN_UNIT(KZxUnitDyne, KZxUnitSimpleComposite, 21011);
VEXADIL_PLAIN_UNIT(KZxUnitLbForce, KZxUnitSimpleComposite, 21012);
VEXADIL_PLAIN_UNIT(KZxUnitOunceForce, KZxUnitSimpleComposite, 21013);
VEXADIL_PLAIN_UNIT(KZxUnitWatt, KZxUnitSimpleComposite, 21014);
VEXADIL_PLAIN_UNIT(KZxUnitHorsepower, KZxUnitSimpleComposite, 21015);
VEXADIL_PLAIN_UNIT(KZxUnitJoule, KZxUnitSimpleComposite, 21016);
VEXADIL_PLAIN_UNIT(KZxUnitErg, KZxUnitSimpleComposite, 21017);
VEXADIL_PLAIN_UNIT(KZxUnitCalorie, KZxUnitSimpleComposite, 21018);
VEXADIL_PLAIN_UNIT(KZxUnitBTU, KZxUnitSimpleComposite, 21019);
VEXADIL_PLAIN_UNIT(KZxUnitMilesPerHour, KZxUnitSimpleComposite, 21020);
VEXADIL_PLAIN_UNIT(KZxUnitFeetPerSecond, KZxUnitSimpleComposite, 21021);
VEXADIL_PLAIN_UNIT(KZxUnitMetersPerSecond, KZxUnitSimpleComposite, 21022);
VEXADIL_PLAIN_UNIT(KZxUnitRPM, KZxUnitSimpleComposite, 21023);
VEXADIL_PLAIN_UNIT(KZxUnitCup, KZxUnitSimpleComposite, 21024);
VEXADIL_PLAIN_UNIT(KZxUnitCircularMil, KZxUnitSimpleComposite, 21025);
VEXADIL_PLAIN_UNIT(KZxUnitSteradian, KZxUnitSimpleComposite, 21026);
VEXADIL_PLAIN_UNIT(KZxUnitHertz, KZxUnitSimpleComposite, 21027);
VEXADIL_PLAIN_UNIT(KZxUnitLumen, KZxUnitSimpleComposite, 21028);
VEXADIL_PLAIN_UNIT(KZxUnitLux, KZxUnitSimpleComposite, 21029);
VEXADIL_PLAIN_UNIT(KZxUnitVolt, KZxUnitSimpleComposite, 21030);
VEXADIL_PLAIN_UNIT(KZxUnitOhm, KZxUnitSimpleComposite, 21031);
VEXADIL_PLAIN_UNIT(KZxUnitCoulomb, KZxUnitSimpleComposite, 21032);
VEXADIL_PLAIN_UNIT(KZxUnitFarad, KZxUnitSimpleComposite, 21033);
VEXADIL_PLAIN_UNIT(KZxUnitSiemens, KZxUnitSimpleComposite, 21034);
VEXADIL_PLAIN_UNIT(KZxUnitMho, KZxUnitSimpleComposite, 21035);
VEXADIL_PLAIN_UNIT(KZxUnitWeber, KZxUnitSimpleComposite, 21036);
VEXADIL_PLAIN_UNIT(KZxUnitMaxwell, KZxUnitSimpleComposite, 21037);
VEXADIL_PLAIN_UNIT(KZxUnitTesla, KZxUnitSimpleComposite, 21038);
VEXADIL_PLAIN_UNIT(KZxUnitGamma, KZxUnitSimpleComposite, 21039);
VEXADIL_PLAIN_UNIT(KZxUnitGauss, KZxUnitSimpleComposite, 21040);
VEXADIL_PLAIN_UNIT(KZxUnitHenry, KZxUnitSimpleComposite, 21041);
VEXADIL_PLAIN_UNIT(KZxUnitOersted, KZxUnitSimpleComposite, 21042);

#undef VEXADIL_PLAIN_UNIT
#undef VEXADIL_DECLARE_UNIT

/// Makes the units of one class and loads their words. Document-default units have no registrar.
class VEXADIL_API KZxUnitRegistery {
public:
    explicit KZxUnitRegistery(const KZxUnitKind& kind) : m_kind(&kind) {}

    /// The family's number. It equals the id for a family's generic class.
    std::int32_t Category() const;
    /// The registered index.
    std::int32_t Id() const;
    /// A new unit without a prefix, the caller's.
    KZxUnitSimple* Make(YlmSegment* segment) const;
    void InitStrings() const;

private:
    const KZxUnitKind* m_kind = nullptr;
};

/// The 77 registrars, family by family.
VEXADIL_API const std::list<KZxUnitRegistery>& UnitRegistrarList();

/// One instance of each unit of a family. Categories and their units live until the process ends.
class VEXADIL_API KZxUnitCategory {
public:
    /// The first call builds the categories, which loads the units' words and settles the language.
    static std::list<KZxUnitCategory*>* CategoryList();
    /// By the family's number. Null for any other, and before the categories are built.
    static KZxUnitCategory* Find(std::int32_t id);
    static bool AreBuilt() { return m_pUnitCategoryList != nullptr; }

    KZxUnitSimple* BaseUnit() const { return m_baseUnit; }
    const std::list<KZxUnitSimple*>& Units() const { return m_units; }

private:
    explicit KZxUnitCategory(KZxUnitSimple* baseUnit) : m_baseUnit(baseUnit) {}
    static void BuildCategories();

    static std::list<KZxUnitCategory*>* m_pUnitCategoryList; ///< Null until they are built.

    std::list<KZxUnitSimple*> m_units;
    KZxUnitSimple* m_baseUnit = nullptr;
};
