#pragma once

#include <vexadil/graph/VariableName.h>
#include <vexadil/object/Node.h>

#include <map>
#include <memory>
#include <span>
#include <unordered_map>

class HqxDiagnosis;
class KZxComputeContext;
class KZxGraphForm;
class KZxScalar;
class KZxSolver;
class KZxTieBreakerFunctionObject;
class KZxUndirectedConstraint;
class KZxUndirectedConstraintSet;
class OjxFeatureTag;

using KZxDocumentVariableMap = std::map<HqxGUID, YlmRef<KZxScalar>>;
/// By node id. The diagnoses belong to the host.
using KZxDiagnosisMap = HqxHashedMap<std::uint32_t, HqxDiagnosis*, DiagnosisUInt32Hash>;

/// Thrown for a cycle among the nodes, and returned when a node asks for one pass after another.
constexpr HqxResTypeBase kKZxEndlessCompute = 0xE01300C9;
/// Thrown for a node that only a newer release may compute.
constexpr HqxResTypeBase kKZxNodeOfNewerRelease = 0xE01300E0;

/// A graph of nodes, which it owns.
///
/// Fragments form trees. Ids, names, counters and the dependency maps are the root's and serve the whole tree; asking
/// a sub-fragment for them reaches the root. A parent lists its sub-fragments but does not own them.
class VEXADIL_API KZxFragment : public KZxObject {
    YLM_DECLARE_CLASS(KZxFragment, KZxObject)

    static constexpr std::uint32_t kDestructing = 0x8;
    static constexpr std::uint32_t kComputing = 0x10;
    /// What has happened since the maps were last updated.
    static constexpr std::uint32_t kNodeAdded = 0x20;
    static constexpr std::uint32_t kNodeDeleted = 0x40;
    static constexpr std::uint32_t kConstraintChanged = 0x80;
    static constexpr std::uint32_t kChangeFlags = kNodeAdded | kNodeDeleted | kConstraintChanged;
    static constexpr std::uint32_t kSortNeeded = 0x100;
    static constexpr std::uint32_t kForceUpdateMapsOnNextCompute = 0x200;
    static constexpr std::uint32_t kUpdateMapsInProgress = 0x400;
    static constexpr std::uint32_t kUpdatedAttributes = 0x800;
    static constexpr std::uint32_t kDetached = 0x1000; ///< Edits are not reported to the container.

    explicit KZxFragment(YlmRef<KZxComplexTemplate> container = {});
    explicit KZxFragment(const YlmStream* stream);
    KZxFragment(const KZxFragment&) = delete;
    KZxFragment& operator=(const KZxFragment&) = delete;
    /// Deletes the nodes without node events, and leaves the parent's list.
    ~KZxFragment() override;

    bool IsDestructing() const { return IsFlagOn(kDestructing); }
    bool IsComputing() const { return IsFlagOn(kComputing); }
    bool IsDetached() const { return IsFlagOn(kDetached); }
    void SetDetached() { SetFlag(kDetached); }
    void UnsetDetached() { UnsetFlag(kDetached); }
    bool IsForceUpdateMapsOnNextCompute() const { return IsFlagOn(kForceUpdateMapsOnNextCompute); }
    void SetForceUpdateMapsOnNextCompute() { SetFlag(kForceUpdateMapsOnNextCompute); }
    void UnsetForceUpdateMapsOnNextCompute() { UnsetFlag(kForceUpdateMapsOnNextCompute); }
    bool AreMapsNull() const { return !m_successorMap || !m_predecessorMap; }

    // The node table

    /// In order of addition. After `KZxNode::Reset` or a damaged load an entry may have no target.
    const KZxNodes& GetNodes() const { return m_nodes; }
    /// Gives the node the next id and marks it Behind. A node of another fragment or segment raises an alert instead.
    void Add(YlmRef<KZxNode> node);
    /// Keeps the node's id, and moves the counter past it.
    void AddNodeWithoutChangingID(YlmRef<KZxNode> node);
    /// Takes out the node's first entry; the node is the caller's afterwards. Costs a pass over the nodes added after
    /// it, or over those before it when the table, as loaded, listed some node twice.
    void Remove(YlmRef<KZxNode> node);
    /// Drops the entries without a target and returns their number.
    std::uint32_t RemoveNullNodes();
    /// Takes many nodes out in one pass, without events and without deleting them.
    void RemoveDeadWeight(const KZxNodes& dead);

    /// Sub-fragments are searched one level deep.
    YlmRef<KZxNode> GetNode(std::uint32_t id, bool searchSubfragments) const;
    YlmRef<KZxNode> GetNode(const OjxFeatureTag& tag) const;
    /// Appends the nodes that the predicate accepts. `recursive` searches those of `GetNodesRecursive`.
    void SearchForNodes(KZxNodePredicate predicate, KZxNodes* found, bool recursive) const;
    /// On a root, replaces the list by the tree's nodes in pre-order. On a sub-fragment, appends only the nodes of its
    /// descendants.
    void GetNodesRecursive(KZxNodes& nodes) const;
    virtual void ClearComplexTemplateStateValues();

    /// A mark is a node count. Mark 0 means no mark and yields no nodes.
    std::uint32_t MarkLastNode();
    void GetNodesAddedAfterLastMark(KZxNodeSet* nodes) const;
    void GetNodesAddedAfterThisMark(std::uint32_t mark, KZxNodeSet* nodes) const;

    // Ids

    /// Hands out an id. A document's design unit draws its ids from the tree of the primary design unit.
    std::uint32_t GetNextNodeId();
    std::uint32_t QueryNextNodeId() const;
    void SetNextNodeId(std::uint32_t id) { Root().m_nextNodeId = id; }
    /// Swaps ids with the node that has the new one, unless this node has none to give; else moves the counter past
    /// the new id.
    void ChangeNodeId(YlmRef<KZxNode> node, std::uint32_t id);
    /// False when the id is taken or is 0. Never swaps, but moves the counter past the new id.
    bool ResetNodeId(YlmRef<KZxNode> node, std::uint32_t id);
    std::uint32_t GetNextChronoId() { return Root().m_nextChronoId++; }
    std::uint32_t QueryNextChronoId() const { return Root().m_nextChronoId; }

    // The tree

    /// Changes nothing when the fragment is listed already or would come to lie below itself. Always succeeds.
    HqxResult AddSubfragment(YlmRef<KZxFragment> subfragment);
    /// The sub-fragment still names this fragment as its parent.
    HqxResult RemoveSubfragment(YlmRef<KZxFragment> subfragment);
    const std::vector<YlmRef<KZxFragment>>& GetSubfragments() const { return m_subfragments; }
    /// Null for a root, which a fragment also becomes by outliving its parent.
    YlmRef<KZxFragment> GetParentFragment() const { return m_parent.GetTarget(); }
    YlmRef<KZxFragment> GetRootFragment() const { return &Root(); }
    /// Follows the tag from the root through the nodes that hold a nested fragment. `option` is passed on to them.
    YlmRef<KZxFragment> GetLeafFragment(const OjxFeatureTag& tag, bool includeLast, bool option) const;
    /// The parent's node from which this sub-fragment hangs.
    YlmRef<KZxNode> GetProgenitorNode() const { return m_progenitor; }
    void SetProgenitorNode(YlmRef<KZxNode> node) { m_progenitor = std::move(node); }
    YlmRef<KZxComplexTemplate> GetContainer() const { return m_container; }
    void SetContainer(YlmRef<KZxComplexTemplate> container) { m_container = std::move(container); }

    // Variables, counters and generated names

    /// An empty name registers nothing, and a name that is taken keeps its scalar.
    void RegisterVariable(YlmRef<KZxScalar> scalar, const std::wstring& name);
    bool UnRegisterVariable(const std::wstring& name);
    YlmRef<KZxScalar> FindVariable(const std::wstring& name) const;
    /// Marks the scalar as a document parameter, even when the GUID is taken and keeps its scalar.
    void RegisterDocumentVariable(const HqxGUID& guid, YlmRef<KZxScalar> scalar);
    bool UnRegisterDocumentVariable(const HqxGUID& guid);
    /// Removes only the first of the scalar's GUIDs.
    bool UnRegisterDocumentVariable(const YlmRef<KZxScalar>& scalar);
    YlmRef<KZxScalar> FindDocumentVariable(const HqxGUID& guid) const;
    /// Nil when the scalar has none.
    HqxGUID FindDocumentVariableGUID(const YlmRef<KZxScalar>& scalar) const;

    /// Hands out 1, 2, 3 and so on for each GUID.
    std::uint32_t GetCounter(const HqxGUID& guid);
    /// What `GetCounter` would hand out next.
    std::uint32_t GetCurrentCounterNumber(const HqxGUID& guid) const;

    /// "KZxVar0", "KZxVar1" and so on, taken or not.
    std::wstring DefaultVariableName();
    /// "e0", "e1" and so on, taken or not.
    std::wstring GetEquationName();
    /// The next of "d0", "d1" and so on that no variable has.
    std::wstring GetDimensionName();
    std::wstring GetDimensionName(std::int32_t number) const;
    std::int32_t GetNextDimensionNumber() const { return Root().m_nextDimensionNumber; }
    void ResetNextDimensionNumber(std::int32_t number) { Root().m_nextDimensionNumber = number; }
    /// After a refusal `HqxResult::GetCurrentResult()` tells the reason.
    bool IsDimensionNameValid(const std::wstring& name) const;

    // Computing
    //
    // A node's failure does not fail a compute: it shows in the node's health and in the patient registry. A compute
    // fails when it is interrupted, when no solver can be found, or with `kKZxEndlessCompute`. A cycle throws.

    /// Computes every own node in order, up to `computeTo` unless that is null.
    HqxResult ComputeAll(KZxComputeContext* context, YlmRef<KZxNode> computeTo);
    HqxResult Compute(KZxComputeContext* context) { return ComputeAll(context, nullptr); }
    /// Computes the edited and behind nodes and what they drive. Nodes beyond `computeTo` stay pending.
    HqxResult ComputeMinimum(KZxComputeContext* context, YlmRef<KZxNode> computeTo);
    /// These compute just the given nodes: in the given order, in the fragment's, or by the edges among them alone.
    HqxResult ComputeSetNoSort(const KZxNodeSet& set, KZxComputeContext* context);
    HqxResult ComputeSetWithFragmentSort(const KZxNodeSet& set, KZxComputeContext* context);
    HqxResult ComputeSetWithSort(const KZxNodeSet& set, KZxComputeContext* context);

    /// That of the stalest node.
    enum State : std::int32_t { kStateUpToDate = 1, kStateBehind = 2, kStateEdited = 3 };
    State GetFragmentState(bool includeSubfragments) const;
    /// Declares every own node up to date.
    void ClearComputeFlags();

    // Diagnoses

    /// A compute makes a map for its own duration when there is none. Any other map is the host's to destroy.
    void CreateDiagnosisMap();
    /// Does nothing on a root.
    void CreateSubfragmentDiagnosisMap();
    /// Also works on a root.
    void DestroySubfragmentDiagnosisMap();
    /// Null on a root.
    KZxDiagnosisMap* GetSubfragmentDiagnosisMap() const;
    void SetDiagnosisMap(KZxDiagnosisMap* map) { m_diagnosisMap = map; }
    /// Does nothing without a map. A failing node calls it from its `Compute`.
    void AddDiagnosis(YlmRef<KZxNode> node, HqxDiagnosis* diagnosis);
    HqxDiagnosis* FindDiagnosis(YlmRef<KZxNode> node) const;
    bool HasDiagnosis(HqxDiagnosis* diagnosis) const;
    /// Removes it for the first node that has it.
    void RemoveDiagnosis(HqxDiagnosis* diagnosis);

    // The dependency maps and the compute order

    /// Reports that the node, which may be null, declares other edges now. `appended` promises that it lost none.
    void DependencyChange(YlmRef<KZxNode> node, bool appended);
    /// Brings the tree's maps up to date and finds each group of undirected constraints a solver. A failure is
    /// reported once. A call from within a running update does nothing.
    HqxResult UpdateMapsAndSolvers();
    /// Uses the reported changes up without looking after the solvers.
    HqxResult UpdateMaps();
    /// Disbands every solver first.
    void ForceUpdateMapsAndSolvers();
    /// Adds to `connected` the equations whose results lead into `group`, by the maps as they stand. False for none.
    bool CollectConnectedEquations(KZxNodeSet& equations, KZxNodeSet& group, KZxNodeSet& connected);

    /// Appends the own nodes among `set` in compute order.
    HqxResult SortNodesComputeOrder(const KZxNodeSet& set, KZxNodeSet* out);
    /// Replaces the contents of `out`.
    HqxResult GetAllNodesSorted(KZxNodeSet* out);
    /// The object stays the caller's; null means first in, first out. Returns the former one.
    KZxTieBreakerFunctionObject* SetTieBreakerFunctionObject(KZxTieBreakerFunctionObject* tieBreaker);

    /// These append the cycle through the first start node that lies on one, by the maps as they stand. A stop node
    /// does not count as a start.
    bool FindFragmentCycles(KZxNodes& cycle);
    bool FindNodeCycle(YlmRef<KZxNode> node, KZxNodes& cycle);
    bool FindNodesCycles(KZxNodes& nodes, KZxNodes& cycle);

    // Graph queries
    //
    // They add to `out`, and follow only the edges that `filter`, which may be null, accepts. They update the maps
    // first, unless `update` is false. Those without an `HqxResult` take a failed update for no neighbours.

    /// Breadth first, through the whole tree.
    HqxResult GetAllDependencies(YlmRef<KZxNode> node, KZxNodeSet* out, KZxEdgeFilter filter);
    HqxResult GetAllDependencies(const KZxNodes& nodes, KZxNodeSet* out, KZxEdgeFilter filter);
    HqxResult GetAllDependents(YlmRef<KZxNode> node, KZxNodeSet* out, KZxEdgeFilter filter);
    HqxResult GetAllDependents(const KZxNodes& nodes, KZxNodeSet* out, KZxEdgeFilter filter);
    HqxResult GetImmediateDependencies(YlmRef<KZxNode> node, KZxNodeSet* out, KZxEdgeFilter filter, bool update);
    HqxResult GetImmediateDependencies(const KZxNodes& nodes, KZxNodeSet* out, KZxEdgeFilter filter, bool update);
    HqxResult GetImmediateDependents(YlmRef<KZxNode> node, KZxNodeSet* out, KZxEdgeFilter filter, bool update);
    HqxResult GetImmediateDependents(const KZxNodes& nodes, KZxNodeSet* out, KZxEdgeFilter filter, bool update);

    /// The same in compute order, but only this fragment's own nodes.
    HqxResult GetAllDependenciesSorted(YlmRef<KZxNode> node, KZxNodeSet* out, KZxEdgeFilter filter);
    HqxResult GetAllDependenciesSorted(const KZxNodes& nodes, KZxNodeSet* out, KZxEdgeFilter filter);
    HqxResult GetAllDependentsSorted(YlmRef<KZxNode> node, KZxNodeSet* out, KZxEdgeFilter filter);
    HqxResult GetAllDependentsSorted(const KZxNodes& nodes, KZxNodeSet* out, KZxEdgeFilter filter);
    HqxResult GetImmediateDependenciesSorted(YlmRef<KZxNode> node, KZxNodeSet* out, KZxEdgeFilter filter);
    HqxResult GetImmediateDependenciesSorted(const KZxNodes& nodes, KZxNodeSet* out, KZxEdgeFilter filter);
    HqxResult GetImmediateDependentsSorted(YlmRef<KZxNode> node, KZxNodeSet* out, KZxEdgeFilter filter);
    HqxResult GetImmediateDependentsSorted(const KZxNodes& nodes, KZxNodeSet* out, KZxEdgeFilter filter);

    /// The neighbours in other fragments, of one node or of every own node. These always succeed.
    HqxResult GetExternalDependencies(YlmRef<KZxNode> node, KZxNodeSet* out, KZxEdgeFilter filter);
    HqxResult GetExternalDependencies(KZxNodeSet* out, KZxEdgeFilter filter);
    HqxResult GetExternalDependents(YlmRef<KZxNode> node, KZxNodeSet* out, KZxEdgeFilter filter);
    HqxResult GetExternalDependents(KZxNodeSet* out, KZxEdgeFilter filter);
    /// What a sub-fragment's own constraints declare that they read from elsewhere. It does not touch the maps.
    void GetSubfragmentsExternalDependencies(KZxNodeSet& out, KZxEdgeFilter filter);

    /// At any distance. A node is never its own predecessor or successor. "Type" means exactly that class.
    bool IsNodePredecessor(YlmRef<KZxNode> node, YlmRef<KZxNode> candidate, KZxEdgeFilter filter);
    bool IsNodeSuccessor(YlmRef<KZxNode> node, YlmRef<KZxNode> candidate, KZxEdgeFilter filter);
    bool IsTypePredecessor(YlmRef<KZxNode> node, YlmMetaType* type, KZxEdgeFilter filter);
    bool IsTypeSuccessor(YlmRef<KZxNode> node, YlmMetaType* type, KZxEdgeFilter filter);
    /// Adds all of them.
    bool IsTypePredecessor(YlmRef<KZxNode> node, YlmMetaType* type, KZxNodeSet* out, KZxEdgeFilter filter);
    bool IsTypeSuccessor(YlmRef<KZxNode> node, YlmMetaType* type, KZxNodeSet* out, KZxEdgeFilter filter);
    /// The nearest one. `out` may be null.
    bool GetFirstTypePredecessor(YlmRef<KZxNode> node, YlmMetaType* type, YlmRef<KZxNode>* out, KZxEdgeFilter filter,
                                 bool update);
    bool GetFirstTypeSuccessor(YlmRef<KZxNode> node, YlmMetaType* type, YlmRef<KZxNode>* out, KZxEdgeFilter filter,
                               bool update);

    /// The first neighbour of exactly that class or, for "KindOf", of it or a derived one.
    bool GetImmediateTypePredecessor(YlmRef<KZxNode> node, YlmMetaType* type, YlmRef<KZxNode>* out,
                                     KZxEdgeFilter filter, bool update);
    bool GetImmediateTypeSuccessor(YlmRef<KZxNode> node, YlmMetaType* type, YlmRef<KZxNode>* out, KZxEdgeFilter filter,
                                   bool update);
    bool GetImmediateKindOfPredecessor(YlmRef<KZxNode> node, YlmMetaType* type, YlmRef<KZxNode>* out,
                                       KZxEdgeFilter filter, bool update);
    bool GetImmediateKindOfSuccessor(YlmRef<KZxNode> node, YlmMetaType* type, YlmRef<KZxNode>* out,
                                     KZxEdgeFilter filter, bool update);
    /// All such neighbours, and their number.
    std::int32_t GetImmediateTypePredecessors(YlmRef<KZxNode> node, YlmMetaType* type, KZxNodeSet* out,
                                              KZxEdgeFilter filter, bool update);
    std::int32_t GetImmediateTypeSuccessors(YlmRef<KZxNode> node, YlmMetaType* type, KZxNodeSet* out,
                                            KZxEdgeFilter filter, bool update);
    std::int32_t GetImmediateKindOfPredecessors(YlmRef<KZxNode> node, YlmMetaType* type, KZxNodeSet* out,
                                                KZxEdgeFilter filter, bool update);
    std::int32_t GetImmediateKindOfSuccessors(YlmRef<KZxNode> node, YlmMetaType* type, KZxNodeSet* out,
                                              KZxEdgeFilter filter, bool update);

    // Debugging

    void Dump_Name(std::vector<std::wstring>& names) override;
    void Dump_Children(ChildrenType type, std::wstring& label, std::vector<IDumpObj*>& children) override;
    void Dump_Attributes(YlmDumpAttrs& attributes) override;

    // Persistence

    /// The migration queue of old fragments, and the two repairs that it feeds.
    static constexpr std::uint32_t kRepairQueue = 2;
    /// Unregisters every name that its scalar does not bear.
    void RemoveBogusMapEntries();
    /// Keeps the first table entry of each node, and drops null entries.
    void RemoveDuplicateNodeEntries();

    void Save(YlmStream& stream) const;
    void Load(YlmStream& stream);
    void LoadMigrate(YlmStream& stream);
    void FixPtrs(YlmMetaContext& context);
    void FixPtrsMigrate(YlmMetaContext& context);
    void CheckLoaded(YlmMetaContext& context) const;
    HqxResult PostRestore(YlmMetaContext& context);
    HqxResult PostRestoreMigrate(YlmMetaContext& context);
    HqxResult Clone(KZxFragment* target, YlmCloneCommander* commander) const;
    HqxResult PostClone(KZxFragment* source, YlmCloneCommander* commander);

private:
    friend class KZxComputePass;
    friend class KZxComputeRun;
    friend class KZxFragmentIncrementalMapUpdate;
    friend class KZxGraphWalk;
    friend class KZxMapUpdate;
    friend class KZxNode;
    friend class KZxScalar;

    /// Node ids to nodes. The counter hands ids out in turn, so most ids of a table lie close together from 1 on:
    /// those index an array, a slot each, and the others are found by open addressing, in a slot of two arrays.
    class NodeIdMap {
    public:
        /// Null without an entry.
        const YlmRef<KZxNode>* Find(std::uint32_t id) const;
        /// Makes a null entry when there is none, which the caller fills. Never called with id 0, which marks a free
        /// slot.
        YlmRef<KZxNode>& operator[](std::uint32_t id);
        void Erase(std::uint32_t id);
        void Clear();
        /// Makes room for so many nodes, whose ids are likely to run from 1.
        void Reserve(std::size_t count);

    private:
        /// Where the id is, or the free slot where it would go.
        std::size_t SlotOf(std::uint32_t id) const;
        std::size_t Home(std::uint32_t id) const;
        /// Lets the array reach the id: it doubles at least, and takes over the hashed entries that it then reaches.
        void Cover(std::size_t id);
        void ReserveHashed(std::size_t count);
        void Resize(std::size_t slots);

        std::vector<YlmRef<KZxNode>> m_byId; ///< A power of two long, or empty; null where there is no entry.
        std::vector<std::uint32_t> m_ids;    ///< Of the ids past the array. A power of two long, or empty; 0 marks a
                                             ///< free slot.
        std::vector<YlmRef<KZxNode>> m_nodes;
        std::size_t m_inArray = 0; ///< Of the entries in the array.
        std::size_t m_count = 0;   ///< Of the hashed entries.
        int m_shift = 32;          ///< Turns a hash into a slot: 32 less the bits of a slot number.
    };

    bool IsRoot() const { return !m_parent.HasTarget(); }
    KZxFragment& Root() const;
    /// The fragments listed below this one, each once, in pre-order.
    std::vector<YlmRef<KZxFragment>> Descendants() const;
    /// Sets change flags on this fragment and on its root.
    void FlagChange(std::uint32_t flags);

    /// `isListed`: cloning the fragment has put the node in the table already.
    void Admit(const YlmRef<KZxNode>& node, bool keepsId, bool isListed);
    bool Lists(const KZxNode& node) const;
    /// The end when the node is not listed.
    KZxNodes::iterator FirstEntryOf(const YlmRef<KZxNode>& node);
    void PostNodeEvent(KZxNode* node, std::uint32_t code, std::uint64_t phase) const;
    /// The root whose counter supplies this fragment's node ids.
    KZxFragment& NodeIdSource() const;
    void AssignNodeId(KZxNode& node, std::uint32_t id);
    /// Ids taken from outside the counter are not handed out again.
    void MoveNodeIdCounterPast(std::uint32_t id);
    /// False unless the node's id leads to that node.
    bool ForgetNodeId(const KZxNode& node);
    void IndexNodesById();
    void PostRestoreNodeIdMap();
    void FixParent(YlmMetaContext& context);
    std::int32_t GetNextVariableName();
    /// `isKnownFree`: the caller has just found that no variable has the name.
    bool IsDimensionNameValid(const std::wstring& name, bool isKnownFree) const;
    /// `GetDimensionName`, then `IsDimensionNameValid` if `validate`, then `RegisterVariable`, with one search of the
    /// names. Returns the name, or nothing when it was refused and so not registered.
    std::wstring TakeDimensionName(const YlmRef<KZxScalar>& scalar, bool validate);

    /// The root's; null until its first update.
    KZxDependencyMap* GetSuccessorMap() const { return Root().m_successorMap.get(); }
    KZxDependencyMap* GetPredecessorMap() const { return Root().m_predecessorMap.get(); }
    void TurnChangesIntoSortNeeded();
    bool IsExcludedByHost() const;
    /// Enters the edges that the constraints among the nodes declare.
    static void UpdateBothMaps(KZxNodes::const_iterator first, KZxNodes::const_iterator last,
                               KZxDependencyMap* successors, KZxDependencyMap* predecessors, bool skipExisting);
    /// These two enter only the edges between members of the set.
    static void UpdateSuccessorMap(const KZxNodeSet& set, KZxDependencyMap* map);
    static void UpdatePredecessorMap(const KZxNodeSet& set, KZxDependencyMap* map);
    static void UpdateSubfragmentPredecessorMap(const KZxNodes& nodes, KZxDependencyMap* map);
    /// `computeSet` gets the set's nodes, with solvers in place of the undirected constraints.
    static HqxResult UpdateSolverGroups(const KZxNodeSet& set, const KZxDependencyMap& predecessors,
                                        const KZxDependencyMap& successors, KZxNodeSet* computeSet);
    /// Settles the solver of the constraint's group, and takes that group out of `pending`.
    static HqxResult NegotiateSolverFor(const YlmRef<KZxUndirectedConstraint>& constraint,
                                        const KZxDependencyMap& predecessors, const KZxDependencyMap& successors,
                                        YlmRef<KZxSolver>& solver, KZxUndirectedConstraintSet& pending, bool& changed);

    HqxResult UpdateSortCache();
    /// The sort cache, to be changed in place. A compute that still reads it keeps it as it is, and the fragment goes
    /// on with a copy.
    KZxNodeSet& SortCacheToChange();
    struct KeptOrder;
    /// Places into the sort cache the nodes listed since it was sorted, and places again those that new pairs lead
    /// into, with all that depend on them, as a sort afresh would place them. False, and nothing changed, where only a
    /// sort afresh can tell.
    bool PlaceAddedNodes();
    void PlaceDueNode(const YlmRef<KZxNode>& node, KeptOrder& kept);
    void TakeOutOfOrder(std::int32_t position, KeptOrder& kept);
    void KeepOrder(std::vector<std::int32_t> dueAfter);
    /// Drops from both maps the pairs after the first `count`, which the kept order then places again.
    void KeepFirstPairs(std::size_t count);
    /// After a change to the table that is not an addition at its end.
    void ForgetKeptOrder();
    HqxResult SortNodesComputeOrder(KZxNodes::const_iterator first, KZxNodes::const_iterator last,
                                    KZxDependencyMap* successors, KZxNodeSet* out, bool skipUndirected);
    /// The same, and when `dueAfter` is not null and the fragment's own queue places the nodes, for each node of
    /// `out` the position of the node whose placing made it due; fewer entries where the order comes about otherwise.
    HqxResult SortNodesComputeOrder(KZxNodes::const_iterator first, KZxNodes::const_iterator last,
                                    KZxDependencyMap* successors, KZxNodeSet* out, bool skipUndirected,
                                    std::vector<std::int32_t>* dueAfter);
    HqxResult SortNodeSetForComputeSet(const KZxNodeSet& set, KZxNodeSet* out);
    /// Drops what follows the node in a sorted set, but for hidden sinkers and the hidden nodes around them.
    static void TrimSetAtNode(KZxNodeSet& set, const YlmRef<KZxNode>& node);
    /// `form`, which may be null, is the one to bring up to date for `successors`.
    static bool FindCyclesFrom(std::span<const YlmRef<KZxNode>> starts, const KZxDependencyMap* successors,
                               KZxGraphForm* form, KZxNodes& cycle);
    /// The root's arrays for its successor map. Whoever reads them first brings them up to date.
    KZxGraphForm& GraphForm();

    /// Only a set that may change while the compute runs needs a copy for its first pass: the host's.
    HqxResult DoCompute(const KZxNodeSet& set, KZxComputeContext* context, const YlmRef<KZxNode>& computeTo,
                        bool passToMultiStage, bool useMultiStage, bool isSetSteady = true);
    HqxResult DoComputeThisSet(const KZxNodeSet& set, KZxComputeContext* context);
    static void MarkNodesUpToDate(const KZxNodeSet& set);
    struct ComputeMemo;
    class TableAtStart;
    ComputeMemo& Memo();
    /// The node table as a set.
    std::shared_ptr<const KZxNodeSet> NodeSnapshot();
    /// Each change to the node table calls it first.
    void NodeTableChanging();
    /// The stale nodes, the solvers that feed them and all that they drive. Empty when no node is edited or behind.
    KZxNodeSet MinimumSet(const YlmRef<KZxNode>& computeTo);
    void AddFeedingSolvers(KZxNodeSet& nodes);
    void AddDrivenNodes(KZxNodeSet& nodes);
    void AnnounceDependentsOfSubfragmentNodes(KZxNodeSet& nodes);
    void AnnounceForeignDependent(const YlmRef<KZxNode>& node, const YlmRef<KZxNode>& dependent) const;
    void PostponeEdits(bool commit);
    std::size_t PostponeTrackedEdits(bool commit);
    static void PostponeEdit(YlmRef<KZxNode> node, bool commit);
    void DetectFlatPattern(KZxComputeContext& context);
    void ClearShapeChangePendingFlag();
    bool CountsTowardsState(const KZxFragment& subfragment) const;
    bool AreDiagnosesAdmissable() const { return IsRoot(); }

    // The stale nodes: those edited, behind or compute-pending.
    //
    // While the fragment tracks them, every own node is listed once and numbered in table order, and each node of the
    // table that has one of those flags on is on the stale list. Whatever may break that stops the tracking, and the
    // next minimum compute finds them by a pass over the table, which also starts the tracking again where it can.

    /// The stale own nodes in table order. It may pass over the table.
    const KZxNodes& StaleNodes();
    /// Puts the node on the stale list, if the fragment tracks its stale nodes.
    void NoteStaleNode(KZxNode& node);
    void StopTrackingStaleNodes();
    void ScanForStaleNodes();
    /// Drops from the stale list what is no longer own or stale, and puts the rest in table order.
    void SortStaleList();
    /// A debug build compares the stale list with a pass over the table.
    void CheckStaleList() const;
    void NumberLastNode();
    /// Whether the node is numbered in this fragment's table. Only to be trusted while tracking.
    bool IsTrackedHere(const KZxNode& node) const;
    /// Where the node is in the table, by its number; `kNotListed` when it is not, or when the search meets an entry
    /// without a target.
    std::size_t PositionOf(const KZxNode& node) const;
    static constexpr std::size_t kNotListed = ~std::size_t(0);

    YlmRef<KZxFragment> m_parent;
    std::vector<YlmRef<KZxFragment>> m_subfragments;
    YlmRef<KZxNode> m_progenitor;
    YlmRef<KZxComplexTemplate> m_container;
    KZxNodes m_nodes;

    // Only the root's are used.
    std::map<KZxVariableName, YlmRef<KZxScalar>, KZxVariableName::Less> m_variables;
    KZxDocumentVariableMap m_documentVariables;
    std::int32_t m_nextVariableName = 0;
    std::int32_t m_nextDimensionNumber = 0;
    std::int32_t m_nextEquationNumber = 0;
    std::uint32_t m_nextNodeId = 1;
    std::uint32_t m_nextChronoId = 1;
    std::map<HqxGUID, std::uint32_t> m_counters;

    // Neither stored nor cloned.
    /// The own nodes in compute order; null until first needed. Shared with the computes that read it.
    std::shared_ptr<KZxNodeSet> m_sortCache;
    std::unique_ptr<KeptOrder> m_keptOrder;           ///< How the root's sort cache came about; null when unknown.
    std::unique_ptr<KZxDependencyMap> m_successorMap; ///< Both maps are null until the root's first update.
    std::unique_ptr<KZxDependencyMap> m_predecessorMap;
    std::shared_ptr<KZxGraphForm> m_graphForm;           ///< The root's; null until first needed.
    KZxTieBreakerFunctionObject* m_tieBreaker = nullptr; ///< The host's.
    KZxDiagnosisMap* m_diagnosisMap = nullptr;           ///< Belongs to whoever made or installed it.
    NodeIdMap m_nodesById;
    std::uint32_t m_lastNodeMark = 0;
    bool m_listsANodeTwice = false;             ///< Found when the table was last indexed, or a node was reset.
    std::unique_ptr<ComputeMemo> m_computeMemo; ///< Null until the first compute.
    bool m_needsFullMapPass = false;            ///< Something changed that the incremental queues do not show.
};

/// Steps through a fragment's own node table.
class KZxFragmentIterator {
public:
    explicit KZxFragmentIterator(YlmRef<KZxFragment> fragment) : m_fragment(std::move(fragment)) {}

    void First() { m_index = 0; }
    void Next() { ++m_index; }
    bool IsDone() const { return !m_fragment.HasTarget() || m_index >= m_fragment->GetNodes().size(); }
    /// Null when done.
    YlmRef<KZxNode> CurrentNode() const { return IsDone() ? nullptr : m_fragment->GetNodes()[m_index]; }

private:
    YlmRef<KZxFragment> m_fragment;
    std::size_t m_index = 0;
};
