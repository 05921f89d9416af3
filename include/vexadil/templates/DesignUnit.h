#pragma once

#include <vexadil/browser/BrowserUtil.h>
#include <vexadil/templates/ComplexTemplate.h>

#include <Qix/DesignUnit.h>

class KZxCustomParamMgr;
class KZxDeselTableMgr;
class KZxExternalParamMgr;
class KZxOccurrenceMgr;
class KZxToleranceMgr;

/// The template that holds a document's model, and the document-wide managers.
class VEXADIL_API KZxDesignUnit : public KZxComplexTemplate {
    YLM_DECLARE_CLASS(KZxDesignUnit, KZxComplexTemplate)

    /// Without a fragment, and without a recorded segment.
    KZxDesignUnit() = default;
    /// For a null fragment a new one is made.
    KZxDesignUnit(const HqxGUID& guid, const std::wstring& name, YlmRef<KZxFragment> fragment);
    explicit KZxDesignUnit(const YlmStream* stream) : KZxComplexTemplate(stream) {}

    /// Never null: each is made beside the unit on first request. They outlive it, until their segment closes.
    YlmRef<KZxExternalParamMgr> GetExternalParamMgr();
    YlmRef<KZxCustomParamMgr> GetCustomParamMgr();
    YlmRef<KZxDeselTableMgr> GetDeselTableMgr();
    YlmRef<KZxToleranceMgr> GetToleranceMgr();

    /// The segment in which the unit was constructed, loaded or cloned.
    YlmSegment* GetPQSegment() const { return m_segment; }

    bool NeedClearComplexTemplateStateValues() const override { return false; }

    /// For the host's kinds of document to override.
    virtual YlmRef<KZxObject> GetObjectByObjectNameKey(const MvxObjectNameKey& /*key*/) { return {}; }
    virtual bool IsEmpty() { return false; }
    /// Succeeds whatever the browser answers.
    virtual HqxResult MakeBrowserVisible(YlmRef<KZxNode> node, YlmRef<KZxNode> parent, YlmRef<KZxNode> sibling,
                                         KZxBrowserUtil::EInsertionLocationType location);
    virtual YlmRef<KZxOccurrenceMgr> GetOccurrenceMgr() { return {}; }

    void Save(YlmStream& stream) const;
    void Load(YlmStream& stream);
    void LoadMigrate(YlmStream& stream);
    void FixPtrs(YlmMetaContext& context);
    void FixPtrsMigrate(YlmMetaContext& context);
    HqxResult PostRestore(YlmMetaContext& context);
    HqxResult PostRestoreMigrate(YlmMetaContext& context);
    HqxResult Clone(KZxDesignUnit* target, YlmCloneCommander* commander) const;
    HqxResult PostClone(KZxDesignUnit* source, YlmCloneCommander* commander);

private:
    void ReadManagers(YlmStream& stream);
    void FixManagers(YlmMetaContext& context);

    YlmSegment* m_segment = nullptr;
    YlmRef<KZxExternalParamMgr> m_externalParamMgr;
    YlmRef<KZxCustomParamMgr> m_customParamMgr;
    YlmRef<KZxDeselTableMgr> m_deselTableMgr;
    YlmRef<KZxToleranceMgr> m_toleranceMgr;
};

/// Tells the nodes of a database their design unit. The host makes one for each database, and again after a load.
///
/// It serves the database in whose segment it lies or, when it lies in none, that of the unit it is made with.
/// Inside a call of the host's programming interface it answers with the unit of the representation that the call
/// addresses, or else with the primary unit.
class VEXADIL_API KZxQixDesignUnit : public YlmVMeta, public QixDesignUnit, public YlmInterface {
public:
    /// The unit is also the primary one.
    explicit KZxQixDesignUnit(YlmRef<KZxDesignUnit> unit);
    /// The copy serves its source's database, in place of the source while it lives.
    KZxQixDesignUnit(const KZxQixDesignUnit& other);
    /// Takes over both units, and goes on serving its own database.
    KZxQixDesignUnit& operator=(const KZxQixDesignUnit& other);

    HqxGUID VirtualGuid() const override { return HqxGuidForQixDesignUnit(); }
    YlmInterfaceSet* InterfaceSet() override { return DatabaseInterfaces(); }
    const YlmInterfaceSet* InterfaceSet() const override { return DatabaseInterfaces(); }

    bool IsLoaded() const override;
    YlmRef<KZxDesignUnit> DesignUnit() override;
    YlmRef<KZxDesignUnit> DesignUnitIfLoaded() override { return IsLoaded() ? DesignUnit() : nullptr; }
    YlmRef<KZxDesignUnit> PrimaryDesignUnit() override { return m_primary; }
    void ResetDesignUnit(YlmRef<KZxDesignUnit> unit) override { m_unit = std::move(unit); }
    void ResetPrimaryDesignUnit(YlmRef<KZxDesignUnit> unit) override { m_primary = std::move(unit); }
    YlmSegment* PQSegment() const override;
    /// Looks a representation up without access checks.
    YlmSegment* PQSegment() override;

private:
    YlmRef<KZxDesignUnit> AddressedUnit(bool preventAccessChecks) const;

    YlmRef<KZxDesignUnit> m_unit;
    YlmRef<KZxDesignUnit> m_primary;
};

/// While one lives, every `KZxQixDesignUnit` answers with its primary design unit.
class VEXADIL_API KZxUsePrimaryPart {
public:
    KZxUsePrimaryPart();
    ~KZxUsePrimaryPart();
    KZxUsePrimaryPart(const KZxUsePrimaryPart&) = delete;
    KZxUsePrimaryPart& operator=(const KZxUsePrimaryPart&) = delete;

    static bool UsePrimaryPart();
};
