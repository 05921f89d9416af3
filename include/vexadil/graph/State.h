#pragma once

#include <vexadil/object/Node.h>

class KZxStateCollector;
class OjxFeatureIdentifier;
class TolkMatrix3d;
class WuxBODY;

/// Steers the host's extraction of part of a graph. A null callback answers true.
class KZxExtractionContext {
public:
    using Callback = bool (*)(YlmRef<KZxNode>, KZxExtractionContext*);

    KZxExtractionContext() = default;
    KZxExtractionContext(Callback continueExtraction, Callback extractedInputNode)
        : m_continueExtraction(continueExtraction), m_extractedInputNode(extractedInputNode) {}

    /// For the callbacks to use as they like.
    KZxNodes& Nodes() { return m_nodes; }

private:
    friend class KZxState;

    KZxNodes m_nodes;
    Callback m_continueExtraction = nullptr;
    Callback m_extractedInputNode = nullptr;
};

/// A node that carries a value, which constraints read and write. The value itself is in the derived classes.
class VEXADIL_API KZxState : public KZxNode {
    YLM_DECLARE_CLASS(KZxState, KZxNode)

    static constexpr std::uint32_t kFixed = 0x10000;
    static constexpr std::uint32_t kPassable = 0x20000;
    static constexpr std::uint32_t kNull = 0x40000; ///< Stands for an absent value, such as an unbound argument.
    static constexpr std::uint32_t kDragging = 0x80000;
    static constexpr std::uint32_t kModifiedByDragging = 0x100000;
    static constexpr std::uint32_t kComputedOutsideUpdate = 0x200000;
    static constexpr std::uint32_t kSinglePointDrag = 0x400000;

    enum KZxPassValueDirection : std::int32_t {
        PassCopy = 0,
        PassIn = 1,  ///< From an actual argument into a template's formal state.
        PassOut = 2, ///< From a formal state back to the actual argument.
    };

    KZxState() = default;
    explicit KZxState(const YlmRef<KZxFragment>& fragment) : KZxNode(fragment) {}
    explicit KZxState(const YlmStream* stream) : KZxNode(stream) {}

    /// A change tells the fragment, since it changes the solver groups.
    void SetFixed();
    void SetUnFixed();
    bool IsFixed() const { return IsFlagOn(kFixed); }
    bool IsPassable() const { return IsFlagOn(kPassable); }
    void SetNull() { SetFlag(kNull); }
    bool IsNull() const { return IsFlagOn(kNull); }

    /// Overwrites the target's whole flag word and tells nobody. An override then passes its own value.
    virtual void PassValue(YlmRef<KZxState> target, KZxPassValueDirection direction) const;
    virtual void CopyValue(YlmRef<KZxState> target, const TolkMatrix3d& placement) const;
    /// Zeroes the whole flag word and tells nobody.
    virtual void Clear() { ClearFlags(); }
    /// Replaces the list's contents.
    virtual void GetEditableInputs(KZxStates& inputs);
    /// A clone of this state in the fragment; without a fragment, beside this state.
    virtual YlmRef<KZxState> MakeDefault(YlmRef<KZxFragment> fragment);
    virtual void Initialize() {}
    virtual void CleanBody(const WuxBODY& /*body*/, const OjxFeatureIdentifier& /*feature*/) const {}

    bool ContinueExtraction(KZxExtractionContext* context) override;
    bool ExtractedInputNode(KZxExtractionContext* context) override;
    /// The constraints that produce the state, and their other outputs.
    KZxNodeSet GetDeleteNominees() const override;
    /// Also asks the constraints that produce the state.
    bool IsPurgeable(const KZxNodeSet& deleted, KZxNodeSet* purged) const override;

    void Dump_Attributes(YlmDumpAttrs& attributes) override;

    void LoadMigrate(YlmStream& stream);
};

/// A state whose value is a set of states. The host supplies the concrete sets.
class VEXADIL_API KZxStateSet : public KZxState {
    YLM_DECLARE_CLASS(KZxStateSet, KZxState)

    KZxStateSet() = default;
    explicit KZxStateSet(const YlmRef<KZxFragment>& fragment) : KZxState(fragment) {}
    explicit KZxStateSet(const YlmStream* stream) : KZxState(stream) {}

    virtual void AddState(YlmRef<KZxState> state) = 0;
    /// The collector that fills the set, or null.
    YlmRef<KZxStateCollector> GetCollector() const;

    bool ContinueExtraction(KZxExtractionContext* /*context*/) override { return true; }
};
