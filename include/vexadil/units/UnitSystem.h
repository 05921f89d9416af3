#pragma once

#include <vexadil/units/UnitSimple.h>

#include <Ylm/Owned.h>

#include <list>
#include <vector>

class KZxUnitComplex;

/// Says which unit a document works in for each of the eight base families. It owns its units.
class VEXADIL_API KZxUnitSystem : public YlmIDed {
    YLM_DECLARE_CLASS(KZxUnitSystem, YlmIDed)

    KZxUnitSystem(const KZxUnitSystem&) = delete;
    KZxUnitSystem& operator=(const KZxUnitSystem&) = delete;

    /// A predefined system refuses every edit.
    virtual bool AddUnit(YlmRef<KZxUnitSimple>) { return false; }
    virtual bool RemoveUnit(YlmRef<KZxUnitSimple>) { return false; }
    virtual bool ReplaceUnit(YlmRef<KZxUnitSimple>) { return false; }
    virtual bool DeleteAllUnits() { return false; }
    /// Appends the eight units that this kind of system starts with.
    virtual void Initialize(YlmSegment* segment) = 0;

    const std::wstring& Name() const { return m_name; }
    const std::list<YlmRef<KZxUnitSimple>>& Units() const { return m_units; }

    /// The first unit of the family, or null.
    YlmRef<KZxUnitSimple> Lookup(int family) const;
    YlmRef<KZxUnitSimple> Length() const { return Lookup(kLengthFamily); }
    YlmRef<KZxUnitSimple> Mass() const { return Lookup(kMassFamily); }
    YlmRef<KZxUnitSimple> Time() const { return Lookup(kTimeFamily); }
    YlmRef<KZxUnitSimple> Temp() const { return Lookup(kTemperatureFamily); }
    YlmRef<KZxUnitSimple> Angle() const { return Lookup(kAngleFamily); }
    YlmRef<KZxUnitSimple> Current() const { return Lookup(kCurrentFamily); }

    /// A new compound unit, the caller's, of this system's unit of the family. Null when there is none.
    KZxUnitComplex* InstanceAngle(const KZxUnitContext& context, YlmSegment* segment) const;
    KZxUnitComplex* InstanceLength(const KZxUnitContext& context, YlmSegment* segment) const;
    KZxUnitComplex* InstanceMass(const KZxUnitContext& context, YlmSegment* segment) const;
    KZxUnitComplex* InstanceTime(const KZxUnitContext& context, YlmSegment* segment) const;
    /// Goes by the current system of the context's manager, not by this one: cubic millimetres for any metre, cubic
    /// inches for the inch, and null otherwise.
    KZxUnitComplex* InstanceVolume(const KZxUnitContext& context, YlmSegment* segment) const;

    void Save(YlmStream& stream) const;
    void Load(YlmStream& stream);
    void LoadMigrate(YlmStream& stream) { Load(stream); }
    void FixPtrs(YlmMetaContext& context);
    void FixPtrsMigrate(YlmMetaContext& context) { FixPtrs(context); }
    HqxResult PostRestoreMigrate(YlmMetaContext& context);
    HqxResult Clone(KZxUnitSystem* target, YlmCloneCommander* commander) const;

protected:
    explicit KZxUnitSystem(std::wstring name) : m_name(std::move(name)) {}

    void Append(KZxUnitSimple* unit);
    /// The unit passes to the caller.
    void TakeOut(const YlmRef<KZxUnitSimple>& unit);
    void DeleteUnits();

private:
    std::list<YlmRef<KZxUnitSimple>> m_units;
    /// Those of the units that had no owner when they came: a host may list one twice, or in two systems.
    std::vector<YlmOwned<KZxUnitSimple>> m_owned;
    std::wstring m_name;
};

/// Centimetre, gram, kelvin, radian.
class VEXADIL_API KZxUnitSystemCGS : public KZxUnitSystem {
    YLM_DECLARE_CLASS(KZxUnitSystemCGS, KZxUnitSystem)

    KZxUnitSystemCGS();
    void Initialize(YlmSegment* segment) override;
};

/// Metre, kilogram, kelvin, radian.
class VEXADIL_API KZxUnitSystemMKS : public KZxUnitSystem {
    YLM_DECLARE_CLASS(KZxUnitSystemMKS, KZxUnitSystem)

    KZxUnitSystemMKS();
    void Initialize(YlmSegment* segment) override;
};

/// Inch, pound, degree Fahrenheit, radian.
class VEXADIL_API KZxUnitSystemEnglish : public KZxUnitSystem {
    YLM_DECLARE_CLASS(KZxUnitSystemEnglish, KZxUnitSystem)

    KZxUnitSystemEnglish();
    void Initialize(YlmSegment* segment) override;
};

/// The only kind that can be edited. It starts with centimetre, kilogram, kelvin and degree.
class VEXADIL_API KZxUnitSystemCustom : public KZxUnitSystem {
    YLM_DECLARE_CLASS(KZxUnitSystemCustom, KZxUnitSystem)

    KZxUnitSystemCustom();
    /// Copies the source's name and its unit of each family.
    explicit KZxUnitSystemCustom(const YlmRef<KZxUnitSystem>& source);

    /// Takes the unit over, whatever its family.
    bool AddUnit(YlmRef<KZxUnitSimple> unit) override;
    /// The unit passes to the caller.
    bool RemoveUnit(YlmRef<KZxUnitSimple> unit) override;
    /// The replaced unit passes to the caller. False, without any change, when the system has none of that family.
    bool ReplaceUnit(YlmRef<KZxUnitSimple> unit) override;
    bool DeleteAllUnits() override;
    void Initialize(YlmSegment* segment) override;
};

/// Owns a document's unit systems and knows the current one.
class VEXADIL_API KZxUnitSystemManager : public YlmIDed {
    YLM_DECLARE_CLASS(KZxUnitSystemManager, YlmIDed)

    using Systems = std::list<YlmRef<KZxUnitSystem>>;

    KZxUnitSystemManager() = default;
    KZxUnitSystemManager(const KZxUnitSystemManager&) = delete;
    KZxUnitSystemManager& operator=(const KZxUnitSystemManager&) = delete;
    ~KZxUnitSystemManager() override;

    /// Makes the predefined systems unless there are some, and a new custom system, which becomes current.
    void Initialize(YlmSegment* segment);
    void InitializePredefined(YlmSegment* segment);

    YlmRef<KZxUnitSystem> CurrentUnitSystem() const { return m_current; }
    /// It need not be one of this manager's, and may be null.
    void SetCurrentUnitSystem(const YlmRef<KZxUnitSystem>& system) { m_current = system; }

    /// The predefined systems, then the custom ones. Each call rebuilds the list.
    const Systems& UnitSystems();
    const Systems& CustomUnitSystems() const { return m_custom; }
    /// Takes the system over.
    bool AddCustomUnitSystem(const YlmRef<KZxUnitSystem>& system);

    void Save(YlmStream& stream) const;
    void Load(YlmStream& stream);
    void LoadMigrate(YlmStream& stream);
    void FixPtrs(YlmMetaContext& context);
    void FixPtrsMigrate(YlmMetaContext& context) { FixPtrs(context); }
    HqxResult PostRestoreMigrate(YlmMetaContext& context);
    HqxResult Clone(KZxUnitSystemManager* target, YlmCloneCommander* commander) const;

private:
    YlmRef<KZxUnitSystem> m_current;
    Systems m_predefined;
    Systems m_custom;
    Systems m_all; ///< Neither owned nor stored.
};
