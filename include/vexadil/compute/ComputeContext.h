#pragma once

#include <vexadil/Export.h>
#include <vexadil/object/Collections.h>

#include <Hqx/Result.h>
#include <Tolk/Matrix3d.h>
#include <Ylm/Ref.h>

#include <typeinfo>
#include <utility>
#include <vector>

class KZxComputeContext;
class KZxFragment;
class KZxInstance;
class KZxNode;

/// The answers with which a node hook steers the compute loop. Every other answer is dropped.
constexpr HqxResTypeBase kKZxEndPass = 0x201300D1;        ///< From `PostNodeComputeFailed`: end the pass with success.
constexpr HqxResTypeBase kKZxHoldNodeBack = 0x201300D3;   ///< From `PreNodeCompute`: do not compute the node.
constexpr HqxResTypeBase kKZxTreatAsFailed = 0x201300D4;  ///< From `PostNodeCompute`: run the failed-node hooks.
constexpr HqxResTypeBase kKZxFailureHandled = 0x201300D0; ///< What health management says of a failure.

/// Something that rides on a compute context. Made with `new`; the context owns it while it is chained.
class VEXADIL_API KZxComputeContextAttribute {
public:
    /// Unlinks the attribute.
    virtual ~KZxComputeContextAttribute();
    KZxComputeContextAttribute(const KZxComputeContextAttribute&) = delete;
    KZxComputeContextAttribute& operator=(const KZxComputeContextAttribute&) = delete;

    /// Null while unchained.
    KZxComputeContext* GetOwner() const { return m_owner; }
    KZxComputeContextAttribute* GetNextAttribute() const { return m_next; }

protected:
    KZxComputeContextAttribute() = default;

private:
    friend class KZxComputeContext;
    friend class KZxComputeStateAttribute;

    KZxComputeContext* m_owner = nullptr;
    KZxComputeContextAttribute* m_next = nullptr;
    bool m_hasHooks = false; ///< Saves a dynamic cast per attribute, hook and node.
};

/// An attribute that the compute loop calls back.
class VEXADIL_API KZxComputeStateAttribute : public KZxComputeContextAttribute {
public:
    /// Around `ComputeAll` and `ComputeMinimum`, with all nodes of the fragment.
    virtual void PreComputePreRollback(const KZxNodeSet& /*nodes*/) {}
    virtual void PostComputeAll(const KZxNodeSet& /*nodes*/) {}
    /// Around each pass, with the nodes of that pass.
    virtual void PreCompute(const KZxNodeSet& /*nodes*/) {}
    virtual void PostCompute(const KZxNodeSet& /*nodes*/) {}
    /// Around each directed constraint.
    virtual HqxResult PreNodeCompute(YlmRef<KZxNode> /*node*/) { return {}; }
    virtual HqxResult PostNodeCompute(YlmRef<KZxNode> /*node*/) { return {}; }
    virtual HqxResult PostNodeComputeFailed(YlmRef<KZxNode> /*node*/, HqxResult /*failure*/) { return {}; }

    /// Such an attribute hears only of the start of the first pass and the end of the last.
    bool ExecutePreAndPostComputeOnce() const { return m_executeOnce; }
    /// Both need an owner.
    bool IsNestedCompute();
    bool IsOccurrenceCompute();

protected:
    explicit KZxComputeStateAttribute(bool executeOnce = false) : m_executeOnce(executeOnce) { m_hasHooks = true; }

private:
    bool m_executeOnce = false;
};

/// Where a computing node reports the nodes that it added, edited or wants deleted. The compute loop chains one.
/// It keeps a record for each running compute; the operations address the innermost, and do nothing without one.
class VEXADIL_API KZxComputeContextRecomputeAttrib : public KZxComputeContextAttribute {
public:
    /// The iteration of a new record, and throughout an occurrence compute.
    static constexpr std::uint32_t kNoIteration = 0xFFFFFFFF;

    void PushBackComputeInfo();
    void PopBackComputeInfo();

    /// Either ends the pass after the current node and starts another.
    void AddToAddedNodes(YlmRef<KZxNode> node);
    void AddToEditedNodes(YlmRef<KZxNode> node);
    /// The host's delete utility gets these when the compute ends. `deleteMode` selects its two-stage form, for good.
    void AddToDeletedNodes(YlmRef<KZxNode> node, bool deleteMode);

    /// These replace the contents of `nodes`.
    void GetAddedNodes(KZxNodeSet& nodes) const;
    void GetEditedNodes(KZxNodeSet& nodes) const;
    void GetDeletedNodes(KZxNodeSet& nodes) const;
    void ClearAddedNodes();
    void ClearEditedNodes();
    void ClearDeletedNodes();
    bool HasAddedOrEditedNodes() const {
        return !m_records.empty() && !(m_records.back().added.empty() && m_records.back().edited.empty());
    }

    /// The node after which the last pass was cut short.
    YlmRef<KZxNode> GetRecomputeNode() const { return m_recomputeNode; }
    void SetRecomputeNode(YlmRef<KZxNode> node) { m_recomputeNode = std::move(node); }
    /// From now on a new pass starts after the recompute node instead of with it.
    void ExcludeLastComputedNode() { m_includesLastComputedNode = false; }
    bool IncludesLastComputedNode() const { return m_includesLastComputedNode; }
    bool IsDeleteMode() const { return m_isDeleteMode; }

private:
    friend class KZxComputeContext;

    struct ComputeInfo {
        KZxNodeSet added;
        KZxNodeSet edited;
        KZxNodeSet deleted;
        std::uint32_t iteration = kNoIteration;
    };

    std::vector<ComputeInfo> m_records;
    YlmRef<KZxNode> m_recomputeNode;
    bool m_includesLastComputedNode = true;
    bool m_isDeleteMode = false;
};

/// Bounds the recompute passes of a sorted set compute of that fragment.
class VEXADIL_API KZxComputeContextComputeToAttrib : public KZxComputeContextAttribute {
public:
    KZxComputeContextComputeToAttrib() = default;
    KZxComputeContextComputeToAttrib(YlmRef<KZxFragment> fragment, YlmRef<KZxNode> node)
        : m_fragment(std::move(fragment)), m_node(std::move(node)) {}

    YlmRef<KZxFragment> GetFragment() const { return m_fragment; }
    YlmRef<KZxNode> GetComputeToNode() const { return m_node; }

private:
    YlmRef<KZxFragment> m_fragment;
    YlmRef<KZxNode> m_node;
};

/// Names the instance whose template is computing.
class VEXADIL_API KZxComputeContextThisPtrAttribute : public KZxComputeContextAttribute {
public:
    explicit KZxComputeContextThisPtrAttribute(KZxInstance* instance) : m_instance(instance) {}

    KZxInstance* GetThisPtr() const { return m_instance; }
    void SetThisPtr(KZxInstance* instance) { m_instance = instance; }

private:
    KZxInstance* m_instance = nullptr;
};

class VEXADIL_API KZxFeaturePreviewPacketBase {
public:
    virtual ~KZxFeaturePreviewPacketBase() = 0;
    virtual bool UseProfileTerminatingOnPart() const = 0;
};

/// Carries a preview packet, which stays the host's.
class VEXADIL_API KZxFeaturePreviewComputeCcAttribute : public KZxComputeContextAttribute {
public:
    explicit KZxFeaturePreviewComputeCcAttribute(KZxFeaturePreviewPacketBase* packet = nullptr) : m_packet(packet) {}

    /// True without a packet.
    virtual bool UseProfileTerminatingOnPart() const;

    KZxFeaturePreviewPacketBase* GetPreviewPacket() const { return m_packet; }
    void SetPreviewPacket(KZxFeaturePreviewPacketBase* packet) { m_packet = packet; }
    /// Of the context's first such attribute, or null.
    static KZxFeaturePreviewPacketBase* GetPreviewPacket(KZxComputeContext* context);

private:
    KZxFeaturePreviewPacketBase* m_packet = nullptr;
};

class VEXADIL_API KZxAssociativeImportComputeAttr : public KZxComputeContextAttribute {
public:
    KZxAssociativeImportComputeAttr() = default;
    KZxAssociativeImportComputeAttr(bool doingPlaceComponent, bool forceFutureServer)
        : m_isDoingPlaceComponent(doingPlaceComponent), m_isForceFutureServer(forceFutureServer) {}

    bool IsDoingPlaceComponent() const { return m_isDoingPlaceComponent; }
    bool IsForceFutureServer() const { return m_isForceFutureServer; }
    void SetForceFutureServer(bool force) { m_isForceFutureServer = force; }

private:
    bool m_isDoingPlaceComponent = false;
    bool m_isForceFutureServer = false;
};

/// Collects objects, and registers them with the host's transcript when it is destroyed.
class VEXADIL_API KZxTranscriptRegComputeCtxAttrib : public KZxComputeContextAttribute {
public:
    ~KZxTranscriptRegComputeCtxAttrib() override;

    void AddObjectToRegister(YlmRef<YlmIDed> object) { m_objects.push_back(std::move(object)); }
    std::uint64_t GetObjectsToRegisterCount() const { return m_objects.size(); }

private:
    std::vector<YlmRef<YlmIDed>> m_objects;
};

/// What the host hands to a compute: the flags of the request and a chain of attributes. It may serve many computes.
class VEXADIL_API KZxComputeContext {
public:
    /// A real update commits pending values and heals the nodes that it is about to compute.
    explicit KZxComputeContext(bool realUpdate = true) : m_isRealUpdate(realUpdate) {}
    virtual ~KZxComputeContext();
    KZxComputeContext(const KZxComputeContext&) = delete;
    KZxComputeContext& operator=(const KZxComputeContext&) = delete;

    /// These take over an unchained attribute. Lookups and hooks go from the head, where `AddAttribute` puts it.
    void AddAttribute(KZxComputeContextAttribute* attribute);
    void AddAttributeAtEnd(KZxComputeContextAttribute* attribute);
    /// Hands the attribute back to the caller.
    void RemoveAttribute(KZxComputeContextAttribute* attribute);

    KZxComputeContextAttribute* GetAttribute() const { return m_firstAttribute; }
    /// The first attribute of exactly that class, or null.
    KZxComputeContextAttribute* GetAttribute(const std::type_info& type) const;
    template <class T>
    T* GetAttribute() const {
        return static_cast<T*>(GetAttribute(typeid(T)));
    }
    KZxComputeContextAttribute* GetNextAttribute(KZxComputeContextAttribute* attribute) const {
        return attribute ? attribute->GetNextAttribute() : nullptr;
    }

    /// Raised while an instance computes a complex template.
    void IncrementNestingLevel() { ++m_nestingLevel; }
    void DecrementNestingLevel() { m_nestingLevel -= m_nestingLevel > 0; }
    bool IsNestedCompute() const { return m_nestingLevel > 0; }

    /// Counts the passes of the innermost running compute from 0. It is 0, and stays so, outside a compute.
    std::uint32_t GetComputeIteration() const;
    void SetComputeIteration(std::uint32_t iteration);
    void IncrementComputeIteration() { SetComputeIteration(GetComputeIteration() + 1); }

    /// These call the hook of every `KZxComputeStateAttribute`. A node hook yields success or its own marker.
    void PreComputePreRollback(const KZxNodeSet& nodes);
    void PostComputeAll(const KZxNodeSet& nodes);
    void PreCompute(const KZxNodeSet& nodes);
    void PostCompute(const KZxNodeSet& nodes, bool finalPass);
    HqxResult PreNodeCompute(YlmRef<KZxNode> node);
    HqxResult PostNodeCompute(YlmRef<KZxNode> node);
    HqxResult PostNodeComputeFailed(YlmRef<KZxNode> node, HqxResult failure);

    bool RealUpdate() const { return m_isRealUpdate; }
    /// An occurrence compute leaves the patient registry alone and does not count its passes.
    bool IsOccurrenceCompute() const { return m_isOccurrenceCompute; }
    /// Returns the former value.
    bool SetOccurrenceCompute(bool value) { return std::exchange(m_isOccurrenceCompute, value); }
    bool IsFlatPatternCompute() const { return m_isFlatPatternCompute; }
    void SetFlatPatternCompute(bool value) { m_isFlatPatternCompute = value; }
    bool GetFeatureManagementOperation() const { return m_isFeatureManagementOperation; }
    void SetFeatureManagementOperation(bool value) { m_isFeatureManagementOperation = value; }

    // The rest is only carried, for the host's own nodes.
    bool IsMirroredCompute() const { return m_isMirroredCompute; }
    void SetMirroredCompute(bool value) { m_isMirroredCompute = value; }
    TolkMatrix3d GetMirrorTransform() const { return m_mirrorTransform; }
    void SetMirrorTransform(TolkMatrix3d transform) { m_mirrorTransform = transform; }
    bool IsMirroredFilletWithoutParent() const { return m_isMirroredFilletWithoutParent; }
    void SetMirroredFilletWithoutParent(bool value) { m_isMirroredFilletWithoutParent = value; }
    bool IsPtrCtrlTxn() const { return m_isPtrCtrlTxn; }
    void SetPtrCtrlTxn(bool value) { m_isPtrCtrlTxn = value; }
    bool HasSCPBaseComponents() const { return m_hasSCPBaseComponents; }
    void SetHasSCPBaseComponents(bool value) { m_hasSCPBaseComponents = value; }
    bool IsRebuildAll() const { return m_isRebuildAll; }
    void SetRebuildAll(bool value) { m_isRebuildAll = value; }
    bool AdaptiveRegeneration() const { return m_isAdaptiveRegeneration; }
    void SetAdaptiveRegeneration(bool value) { m_isAdaptiveRegeneration = value; }
    bool IsRecomputeFromPattern() const { return m_isRecomputeFromPattern; }
    void SetRecomputeFromPattern(bool value) { m_isRecomputeFromPattern = value; }
    bool GetDeletePropogationCompute() const { return m_isDeletePropagationCompute; }
    void SetDeletePropogationCompute(bool value) { m_isDeletePropagationCompute = value; }

private:
    template <class Call>
    void ForEachStateAttribute(Call call);
    template <class Hook>
    HqxResult CallNodeHooks(HqxResTypeBase marker, Hook hook);
    /// Null outside a compute.
    std::uint32_t* CurrentIteration() const;

    KZxComputeContextAttribute* m_firstAttribute = nullptr;
    TolkMatrix3d m_mirrorTransform;
    std::int32_t m_nestingLevel = 0;
    bool m_isRealUpdate = true;
    bool m_isOccurrenceCompute = false;
    bool m_isFlatPatternCompute = false;
    bool m_isFeatureManagementOperation = false;
    bool m_isMirroredCompute = false;
    bool m_isMirroredFilletWithoutParent = false;
    bool m_isPtrCtrlTxn = false;
    bool m_hasSCPBaseComponents = false;
    bool m_isRebuildAll = false;
    bool m_isAdaptiveRegeneration = false;
    bool m_isRecomputeFromPattern = false;
    bool m_isDeletePropagationCompute = false;
};
