/*
 * Creates a design unit's managers on request and decides which unit a call through the host's
 * interface is meant for. KZxQixDesignUnit holds two references, which start out as the same unit.
 * AddressedUnit chooses between them, or asks the host for the unit of the representation that the
 * API call names. DesignUnit and PQSegment go through that choice, while IsLoaded looks at m_unit
 * alone. A living KZxUsePrimaryPart object overrides the choice with the primary unit.
 */
#include <vexadil/templates/DesignUnit.h>

#include <Main/Startup/ClassDefinition.h>
#include <vexadil/attributes/ParamFolders.h>
#include <vexadil/browser/BrowserInfo.h>
#include <vexadil/tables/TableManager.h>
#include <vexadil/tolerance/ToleranceManager.h>

#include <Hqx/Util.h>
#include <Qix/Document.h>
#include <Qix/PartDocUtil.h>
#include <Ylm/Segment.h>
#include <Ylm/Transaction.h>

#include <optional>

KZX_DEFINE_CLASS(KZxDesignUnit, "90874D84-D1F8-11D0-BCCA-080009DC6306", 4, kYlmConcreteClass);

namespace {

// Counts the living KZxUsePrimaryPart objects. A flag would be reset by the first of several
// nested scopes to end.
std::int32_t primaryPartScopes = 0;

template <class Manager>
YlmRef<Manager> Provide(YlmRef<Manager>& manager, const KZxDesignUnit* unit) {
    // The manager arrives by reference, so the new one is stored in the unit's member and later
    // calls return it again. It is placed in the unit's own segment.
    if (!manager.HasTarget())
        manager = Ylm::New<Manager>(Ylm::SegmentOf(unit));
    return manager;
}

/// Null unless the database holds a part whose representations the host tells apart.
QixPartDocUtil* RepresentationsOf(YlmDatabase* database) {
    auto* parts = Ylm::FindInterface<QixPartDocUtil>(Ylm::StaticInterfaceSet());
    const auto* document = Ylm::FindInterface<QixDocument>(Ylm::InterfaceSet(database));
    const bool isPart = document && document->GetKind() == QixDocument::kPart;
    // The null test on parts must come first, because IgnoresRepresentations is called through it.
    return parts && isPart && !parts->IgnoresRepresentations(database) ? parts : nullptr;
}

} // namespace

// The design unit

KZxDesignUnit::KZxDesignUnit(const HqxGUID& guid, const std::wstring& name, YlmRef<KZxFragment> fragment)
    : KZxComplexTemplate(guid, name, std::move(fragment), kLinked), m_segment(Ylm::SegmentOf(this)) {}

YlmRef<KZxExternalParamMgr> KZxDesignUnit::GetExternalParamMgr() {
    return Provide(m_externalParamMgr, this);
}

YlmRef<KZxCustomParamMgr> KZxDesignUnit::GetCustomParamMgr() {
    return Provide(m_customParamMgr, this);
}

YlmRef<KZxDeselTableMgr> KZxDesignUnit::GetDeselTableMgr() {
    return Provide(m_deselTableMgr, this);
}

YlmRef<KZxToleranceMgr> KZxDesignUnit::GetToleranceMgr() {
    return Provide(m_toleranceMgr, this);
}

HqxResult KZxDesignUnit::MakeBrowserVisible(YlmRef<KZxNode> node, YlmRef<KZxNode> parent, YlmRef<KZxNode> sibling,
                                            KZxBrowserUtil::EInsertionLocationType location) {
    KZxBrowserUtil::MakeBrowserVisible(std::move(node), parent, sibling, location);
    return {};
}

// Its interface

KZxQixDesignUnit::KZxQixDesignUnit(YlmRef<KZxDesignUnit> unit)
    : YlmInterface(Ylm::InterfaceSet(Ylm::SegmentOf(this) ? Ylm::SegmentOf(this) : Ylm::SegmentOf(unit)),
                   HqxGuidForQixDesignUnit(), static_cast<QixDesignUnit*>(this)),
      m_unit(unit), m_primary(std::move(unit)) {}

KZxQixDesignUnit::KZxQixDesignUnit(const KZxQixDesignUnit& other)
    : YlmVMeta(other), QixDesignUnit(other),
      YlmInterface(other.DatabaseInterfaces(), HqxGuidForQixDesignUnit(), static_cast<QixDesignUnit*>(this)),
      m_unit(other.m_unit), m_primary(other.m_primary) {}

// Copies the two references only; the target keeps its own interface registration.
KZxQixDesignUnit& KZxQixDesignUnit::operator=(const KZxQixDesignUnit& other) {
    m_unit = other.m_unit;
    m_primary = other.m_primary;
    return *this;
}

// A unit without a segment, or a segment without a loading agent, counts as loaded.
bool KZxQixDesignUnit::IsLoaded() const {
    const YlmSegment* segment = Ylm::SegmentOf(m_unit);
    const YlmLoadingAgent* agent = segment ? segment->GetLoadingAgent() : nullptr;
    return !agent || agent->QueryState(YlmLoadingAgent::kLoaded) != 0;
}

YlmRef<KZxDesignUnit> KZxQixDesignUnit::DesignUnit() {
    return AddressedUnit(/*preventAccessChecks=*/false);
}

YlmSegment* KZxQixDesignUnit::PQSegment() const {
    return Ylm::SegmentOf(AddressedUnit(/*preventAccessChecks=*/false));
}

// Unlike the const overload, this one has access checks switched off while the host looks up the
// unit.
YlmSegment* KZxQixDesignUnit::PQSegment() {
    return Ylm::SegmentOf(AddressedUnit(/*preventAccessChecks=*/true));
}

YlmRef<KZxDesignUnit> KZxQixDesignUnit::AddressedUnit(bool preventAccessChecks) const {
    if (KZxUsePrimaryPart::UsePrimaryPart())
        return m_primary;
    // Outside an API call there is no representation to go by, so the interface answers with its
    // own unit.
    if (!HqxUtil::GetInAPICall())
        return m_unit;

    const std::uint32_t representation = HqxUtil::GetAPICallRepresentationId();
    YlmDatabase* database = Ylm::DatabaseOf(m_primary);
    // Representation 0 gives the primary unit without asking the host.
    QixPartDocUtil* parts = representation != 0 ? RepresentationsOf(database) : nullptr;
    if (!parts)
        return m_primary;
    // Declared outside the if so that the guard lives until the function returns and covers the
    // lookup below.
    std::optional<YlmPreventAccessChecks> unchecked;
    if (preventAccessChecks)
        unchecked.emplace();
    return parts->GetDesignUnit(database, representation);
}

KZxUsePrimaryPart::KZxUsePrimaryPart() {
    ++primaryPartScopes;
}

KZxUsePrimaryPart::~KZxUsePrimaryPart() {
    --primaryPartScopes;
}

bool KZxUsePrimaryPart::UsePrimaryPart() {
    return primaryPartScopes > 0;
}
