#pragma once

#include <vexadil/object/Collections.h>
#include <vexadil/object/Object.h>

class KZxComplexTemplate;
class KZxExtractionContext;
class KZxFragment;
class OjxNameTable;

/// Whatever has a fragment: a node lies in one, a complex template holds one.
class VEXADIL_API IFragmentObject {
public:
    virtual YlmRef<KZxFragment> GetFragment() const = 0;
    virtual YlmRef<KZxObject> GetThisObject() const = 0;

protected:
    ~IFragmentObject() = default;
};

/// What can stand in a fragment. A node knows its fragment and its id; the graph around it is the fragment's.
class VEXADIL_API KZxNode : public KZxObject, public IFragmentObject {
    YLM_DECLARE_CLASS(KZxNode, KZxObject)

    static constexpr std::uint32_t kConsistent = 0x8; ///< A compute skips the node.
    static constexpr std::uint32_t kEdited = 0x10;    ///< Edited since its last compute.
    static constexpr std::uint32_t kBehind = 0x20;    ///< New, or something that it depends on has changed.
    static constexpr std::uint32_t kShared = 0x40;
    static constexpr std::uint32_t kModifiedScene = 0x80;
    static constexpr std::uint32_t kExcluded = 0x100;
    static constexpr std::uint32_t kSceneVisible = 0x200;
    /// The values of the suppression field.
    static constexpr std::uint32_t kDirectlySuppressed = 0x400;
    static constexpr std::uint32_t kIndirectlySuppressed = 0x800;
    static constexpr std::uint32_t kPotentiallySuppressed = kDirectlySuppressed | kIndirectlySuppressed;
    static constexpr std::uint32_t kSuppressionMask = kPotentiallySuppressed;
    static constexpr std::uint32_t kClonedDeselInterfaceSketchNode = 0x1000;
    static constexpr std::uint32_t kComputeLast = 0x2000;
    static constexpr std::uint32_t kVisible = 0x4000;
    static constexpr std::uint32_t kDerived = 0x8000;

    KZxNode();
    /// Joins the fragment, if there is one, which owns the node from then on. Both must lie in one segment.
    explicit KZxNode(const YlmRef<KZxFragment>& fragment);
    explicit KZxNode(const YlmStream* stream) : KZxObject(stream) {}
    /// The copy names its source's fragment and id but is in no node table.
    KZxNode(const KZxNode&) = default;
    /// Assigns neither flags, fragment nor id.
    KZxNode& operator=(const KZxNode&) { return *this; }
    /// Leaves the fragment.
    ~KZxNode() override;

    YlmRef<KZxFragment> GetFragment() const override { return m_fragment; }
    YlmRef<KZxObject> GetThisObject() const override { return this; }
    /// 0 until a fragment has assigned one.
    std::uint32_t GetNodeId() const { return m_nodeId; }
    /// The node's place in the browser's order; 0 when it has none.
    std::uint32_t GetChronoId() const;
    /// Forgets fragment and id, though the fragment's table still lists the node.
    void Reset();

    /// These three work on the fragment's container or, without one, on the design unit of the node's database.
    HqxGUID GetContainerGuid() const;
    YlmRef<OjxNameTable> GetContainerNameTable() const;
    void SetContainerNameTable(const YlmRef<OjxNameTable>& table);
    virtual YlmRef<KZxComplexTemplate> GetFaceMergeContainer();
    virtual bool CanAddFaceMergeDataNameResolution() const { return false; }
    /// A host's node that holds a fragment of its own answers true and hands it out.
    virtual bool HasNestedFragmentForNaming(YlmRef<KZxFragment>& fragment, bool& flag, bool option);

    /// Tells the fragment's container when `notify` is set and the fragment is not detached.
    void MarkEdited(bool notify);
    bool IsEdited() const { return IsFlagOn(kEdited); }
    /// Always tells the fragment's container.
    void MarkBehind();
    bool IsBehind() const { return IsFlagOn(kBehind); }
    void SetConsistent() { SetFlag(kConsistent); }
    void SetInconsistent() { UnsetFlag(kConsistent); }
    bool IsConsistent() const { return IsFlagOn(kConsistent); }
    virtual bool IsComputePending() const { return false; }
    virtual void MarkComputePending() {}
    virtual bool IsComputeFirst() const { return false; }
    void SetComputeLast() { SetFlag(kComputeLast); }
    void UnsetComputeLast() { UnsetFlag(kComputeLast); }
    bool IsComputeLast() const { return IsFlagOn(kComputeLast); }

    void MarkShared() { SetFlag(kShared); }
    void MarkNotShared() { UnsetFlag(kShared); }
    bool IsShared() const { return IsFlagOn(kShared); }
    void SetClonedDeselInterfaceSketchNode() { SetFlag(kClonedDeselInterfaceSketchNode); }
    void UnsetClonedDeselInterfaceSketchNode() { UnsetFlag(kClonedDeselInterfaceSketchNode); }
    bool IsClonedDeselInterfaceSketchNode() const { return IsFlagOn(kClonedDeselInterfaceSketchNode); }

    virtual void SetUnsuppressed() { SetSuppression(0); }
    virtual void SetDirectlySuppressed() { SetSuppression(kDirectlySuppressed); }
    virtual void SetIndirectlySuppressed() { SetSuppression(kIndirectlySuppressed); }
    virtual void SetPotentiallySuppressed() { SetSuppression(kPotentiallySuppressed); }
    bool IsUnsuppressed() const { return Suppression() == 0; }
    bool IsDirectlySuppressed() const { return Suppression() == kDirectlySuppressed; }
    bool IsIndirectlySuppressed() const { return Suppression() == kIndirectlySuppressed; }
    bool IsPotentiallySuppressed() const { return Suppression() == kPotentiallySuppressed; }

    virtual void SetExcluded() { SetFlag(kExcluded); }
    virtual void SetNotExcluded() { UnsetFlag(kExcluded); }
    bool IsExcluded() const { return IsFlagOn(kExcluded); }
    virtual bool IsDirectlyExcluded() const { return false; }
    virtual bool IsIndirectlyExcluded() const { return false; }
    virtual void SetDirectlyExcluded() {}
    virtual void SetIndirectlyExcluded() {}

    virtual bool IsVisible() const { return IsFlagOn(kVisible); }
    virtual void SetVisible() { SetFlag(kVisible); }
    virtual void SetInvisible() { UnsetFlag(kVisible); }
    void MakeSceneVisible() { SetFlag(kSceneVisible); }
    void MakeSceneInvisible() { UnsetFlag(kSceneVisible); }
    bool IsSceneVisible() const { return IsFlagOn(kSceneVisible); }
    virtual bool CanAppearAtBrowserTopLevel() { return true; }
    /// Also tells the observers of the fragment's container.
    void SetBrowserLabel(const std::wstring& label) override;

    /// Whether the node may go along with the nodes of `deleted`. `purged`, which may be null, holds those already
    /// found to go along. A dependent whose node is gone holds this one back unless `deleted` lists it.
    virtual bool IsPurgeable(const KZxNodeSet& deleted, KZxNodeSet* purged) const;
    /// The nodes that should be considered for deletion when this one goes. References whose node is gone are kept.
    virtual KZxNodeSet GetDeleteNominees() const;
    virtual void PreDeleteNotify(const KZxNodeSet& /*deleted*/) {}
    virtual void BodyCleanup() {}

    virtual bool ContinueExtraction(KZxExtractionContext* /*context*/) { return true; }
    virtual bool ExtractedInputNode(KZxExtractionContext* /*context*/) { return false; }

    /// Parks the flag word in a transient attribute.
    virtual void CacheValue();
    /// Takes back the parked health, and no other flag, and deletes the attribute.
    virtual void RestoreValue();
    virtual void ClearComplexTemplateStateValue() {}
    virtual bool IsDefaultValue() { return false; }

    virtual bool IsExportable() const { return false; }
    virtual bool IsConstraint() const { return false; }
    virtual bool IsUndirectedConstraint() const { return false; }
    virtual bool IsStopNode() const { return false; }

    bool HasAuxData() const { return GetAuxData() != nullptr; }
    /// Marks the node as one that releases up to `release` must not compute.
    void SetAsComputeBlockingNode(std::uint32_t release, std::uint32_t auxDataVersion);
    /// Whether that mark applies to the running release.
    bool HasUnsupportedAuxData();

    /// Whether cloning a node copies the host's attribute sets. It starts on.
    static void EnableBvxAttributesCloning(bool enable);
    static bool IsBvxAttributesCloningEnabled();
    static void CloneBvxAttributes(KZxNode* source, KZxNode* clone, YlmCloneCommander* commander);
    /// Copies the host's attribute sets from one document node to another.
    static void UpdateBvxAttributes(KZxNode* source, KZxNode* destination);

    void Accept(KZxNodeVisitorVexadil* visitor) override;
    void Dump_Name(std::vector<std::wstring>& names) override;
    void Dump_Children(ChildrenType type, std::wstring& label, std::vector<IDumpObj*>& children) override;
    void Dump_Attributes(YlmDumpAttrs& attributes) override;

    /// The migration queues in which old nodes are put.
    static constexpr std::uint32_t kStrayNodeQueue = 3;
    static constexpr std::uint32_t kExportStatusQueue = 4;

    /// Clears Behind in the live node.
    void Save(YlmStream& stream);
    void Load(YlmStream& stream);
    void LoadMigrate(YlmStream& stream);
    void FixPtrs(YlmMetaContext& context);
    void FixPtrsMigrate(YlmMetaContext& context);
    HqxResult PostRestoreMigrate(YlmMetaContext& context);
    HqxResult Clone(KZxNode* target, YlmCloneCommander* commander) const;
    HqxResult PostClone(KZxNode* source, YlmCloneCommander* commander);

protected:
    /// The container of the node's fragment; null when either is missing.
    KZxComplexTemplate* FragmentContainer() const;
    /// Tells the fragment, if there is one, that the node's edges have changed.
    void ReportDependencyChange();

private:
    friend class KZxFragment;

    /// Lets the fragment keep its list of stale nodes.
    void FlagsRaised(std::uint32_t raised) final;

    std::uint32_t Suppression() const { return GetFlags() & kSuppressionMask; }
    void SetSuppression(std::uint32_t value) { SetFlags((GetFlags() & ~kSuppressionMask) | value); }
    void JoinFragmentAsCloneOf(const KZxNode& source, const YlmCloneCommander& commander);

    YlmRef<KZxFragment> m_fragment;
    std::uint32_t m_nodeId = 0;
};

/// Skips references without a target, except where it says otherwise.
class VEXADIL_API KZxNodeUtil {
public:
    /// The union of the masked flag words. If a health bit is among them, the list's health replaces both.
    static std::uint32_t GetDependencyFlags(const KZxDependencies& dependencies, std::uint32_t mask);
    /// The worst health in the list. A reference without a target counts as comatose.
    static std::uint32_t GetDependencyHealthFlags(const KZxDependencies& dependencies);
    static void UnsetBehindFlag(const KZxNodeSet& nodes);
    static void UnsetBehindFlag(const KZxNodes& nodes);

    /// A node's neighbours after bringing the maps up to date. A node outside any fragment has none. `keepGone` keeps
    /// the references whose node is gone, which count when deciding what a deletion may take along.
    static KZxNodeSet DependenciesOf(const KZxNode& node, KZxEdgeFilter filter = nullptr, bool keepGone = false);
    static KZxNodeSet DependentsOf(const KZxNode& node, KZxEdgeFilter filter = nullptr, bool keepGone = false);
    /// An edge filter.
    static bool AvoidsStopNodes(YlmRef<KZxNode> predecessor, YlmRef<KZxNode> successor);
};

/// Inserts `code % 10` zero bits at bit `code / 10` of a stored flag word.
VEXADIL_API void ChangeBitLayout(std::uint32_t code, std::uint32_t value, std::uint32_t& result);
