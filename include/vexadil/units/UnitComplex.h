#pragma once

#include <vexadil/units/UnitSimple.h>

#include <Hqx/SmallVector.h>
#include <Ylm/Owned.h>

#include <list>
#include <vector>

/// A product of simple units over a product of simple units. It owns its factors and its display override.
///
/// A whole power is held as repeated factors. A composite unit such as the newton is held expanded into base units,
/// with the composite itself in the display override. Every unit that an operation returns by pointer is new, lies in
/// the given segment and belongs to the caller.
class VEXADIL_API KZxUnitComplex : public KZxUnitBase {
    YLM_DECLARE_CLASS(KZxUnitComplex, KZxUnitBase)

    /// Most units have one factor on a side, which stays in place.
    using Factors = HqxSmallVector<YlmOwned<KZxUnitSimple>>;

    /// No constructor sorts. Units given by pointer are taken over, null ones skipped; the others are copied.
    KZxUnitComplex() = default;
    KZxUnitComplex(KZxUnitSimple* unit, bool unitOverride) : KZxUnitComplex(unit, nullptr, unitOverride) {}
    KZxUnitComplex(KZxUnitSimple* numerator, KZxUnitSimple* denominator, bool unitOverride);
    KZxUnitComplex(const std::list<KZxUnitSimple*>& numerator, const std::list<KZxUnitSimple*>& denominator,
                   bool unitOverride);
    KZxUnitComplex(const KZxUnitSimple& unit, bool unitOverride);
    KZxUnitComplex(const KZxUnitSimple& numerator, const KZxUnitSimple& denominator, bool unitOverride);
    KZxUnitComplex(const KZxUnitComplex& other);
    /// Unlike the copy constructor, this sorts.
    KZxUnitComplex& operator=(const KZxUnitComplex& other);
    /// As the copy constructor: the factors keep their order.
    void CopyInOrder(const KZxUnitComplex& other);

    /// Compares the simplified factors by class and power. Prefixes and overrides do not count.
    bool operator==(const KZxUnitComplex& other) const;
    /// Whether the base types of the two compare equal. Makes no unit of its own.
    bool HasSameBaseType(const KZxUnitComplex& other) const;

    const Factors& Numerator() const { return m_numerator; }
    const Factors& Denominator() const { return m_denominator; }
    virtual bool IsEmpty() const { return m_numerator.empty() && m_denominator.empty(); }
    /// Deletes the factors, but leaves the override and its flag.
    virtual void Clear();

    /// Take the units over and keep the order: ascending registered index, then descending power, newest first.
    void AddToNumerator(KZxUnitSimple* unit);
    void AddToDenominator(KZxUnitSimple* unit);
    void AddToNumerator(const std::list<KZxUnitSimple*>& units);
    void AddToDenominator(const std::list<KZxUnitSimple*>& units);

    /// Whether the display override names this unit and its composite factors enter conversion.
    bool UnitOverride() const { return m_unitOverride; }
    void SetUnitOverride(bool unitOverride) { m_unitOverride = unitOverride; }
    KZxUnitComplex* DisplayOverride() const { return m_displayOverride.get(); }
    /// Takes the new override over; the previous one passes to the caller. One whose chain leads back to this unit is
    /// refused with an alert.
    void SetDisplayOverride(KZxUnitComplex* displayOverride);

    /// Multiplies this unit by the other, or makes it the product of two. Neither simplifies nor looks at overrides.
    void Combine(const KZxUnitComplex& other);
    void Combine(const KZxUnitComplex& a, const KZxUnitComplex& b);
    /// Each does what its copying counterpart does, but moves over the factors that lie where this unit does, in its
    /// segment or outside any. The sources are left without factors.
    void CombineTaking(KZxUnitComplex& other);
    void CombineTaking(KZxUnitComplex& a, KZxUnitComplex& b);
    void AssignTaking(KZxUnitComplex& other);
    /// Leaves the display override as it is.
    bool Invert();
    /// Merges neighbours of one class and cancels across the bar. `factor`, which may be null, is multiplied by the
    /// ratio of the prefixes that cancel.
    bool Simplify(double* factor);
    /// Multiplies every partial power, those of the display overrides too.
    void SetPartialPower(double factor);

    /// The net power of the factors of one class.
    double GetPartialPower(int registeredIndex) const;
    /// Whether every factor has one of the registered indexes.
    bool CheckUnits(const std::vector<int>& indexes) const;
    /// True, with a new copy of it in `unit`, when there is just one factor, above the bar and of power 1.
    bool IsSimpleUnit(YlmSegment* segment, KZxUnitSimple*& unit) const;
    /// The factor, whatever its power, when there is just one and it stands above the bar; else null.
    const KZxUnitSimple* LoneFactor() const {
        return m_numerator.size() == 1 && m_denominator.empty() ? m_numerator.front().get() : nullptr;
    }

    /// As for a simple unit. Only a lone temperature is offset.
    virtual double CoreEvaluate(const KZxUnitContext& context, double value) const;
    virtual double DisplayEvaluate(const KZxUnitContext& context, double value) const;
    virtual double ZeroAdjust(bool fromKelvin, double value) const;
    /// Corrects a value that was stored with the old inch, and answers whether any factor asked for that.
    bool MigrateInch(double& value, bool& rebuild) const;

    /// Each maps the factors one by one, leaves out those without a counterpart and drops the display override.
    virtual KZxUnitComplex* BaseType(YlmSegment* segment) const;
    virtual KZxUnitComplex* DocDefault(YlmSegment* segment) const;
    KZxUnitComplex* ConvertToSystem(YlmSegment* segment, const KZxUnitSystem* system) const;
    /// Puts the current system's units in place of document-default ones. A unit without any is simply copied.
    KZxUnitComplex* InstanceAllDefaults(YlmSegment* segment, const KZxUnitContext& context) const;

    /// Appends the text of a core value. False when the unit text would have to come from an empty unit.
    virtual bool ReconstructString(const KZxUnitContext& context, std::wstring& out, double value,
                                   KZxUnitSimple::UnitDisplayMode mode) const;

    void Dump_Children(ChildrenType type, std::wstring& label, std::vector<IDumpObj*>& children) override;
    void Dump_Attributes(YlmDumpAttrs& attributes) override;

    void Save(YlmStream& stream) const;
    void Load(YlmStream& stream);
    void LoadMigrate(YlmStream& stream) { Load(stream); }
    void FixPtrs(YlmMetaContext& context);
    void FixPtrsMigrate(YlmMetaContext& context) { FixPtrs(context); }
    HqxResult PostRestoreMigrate(YlmMetaContext& context);
    HqxResult Clone(KZxUnitComplex* target, YlmCloneCommander* commander) const;

private:
    /// The display override, if it is in force.
    const KZxUnitComplex* ActiveOverride() const { return m_unitOverride ? DisplayOverride() : nullptr; }
    void CopyFactorsAndFlag(const KZxUnitComplex& other);
    double Scale(const KZxUnitContext& context, bool toCore) const;

    Factors m_numerator;
    /// The flag lies in the room that the list leaves at its end.
    [[no_unique_address]] Factors m_denominator;
    bool m_unitOverride = false;
    YlmOwned<KZxUnitComplex> m_displayOverride;
};
