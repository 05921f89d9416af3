#pragma once

#include <vexadil/object/Attribute.h>
#include <vexadil/object/Collections.h>

/// Makes its owner visible in the browser, whose order is that of ascending chrono ids. A clone is blank.
class VEXADIL_API KZxBrowserInfoAttribute : public KZxAttribute {
    YLM_DECLARE_CLASS(KZxBrowserInfoAttribute, KZxAttribute)

    KZxBrowserInfoAttribute(const YlmRef<KZxObject>& owner, std::uint32_t chronoId, const HqxGUID& representationGuid)
        : KZxAttribute(owner), m_chronoId(chronoId), m_representationGuid(representationGuid) {}
    explicit KZxBrowserInfoAttribute(const YlmStream* stream) : KZxAttribute(stream) {}
    KZxBrowserInfoAttribute(const KZxBrowserInfoAttribute&) = delete;
    KZxBrowserInfoAttribute& operator=(const KZxBrowserInfoAttribute&) = delete;
    /// Takes the label out of the host's browser cache, unless it dies with its owner.
    ~KZxBrowserInfoAttribute() override;

    const std::wstring& GetLabel() const { return m_label; }
    /// Keeps the host's browser cache up to date, except that the cache does not hear of an empty label.
    void SetLabel(const std::wstring& label);
    const HqxGUID& GetRepresentationGuid() const { return m_representationGuid; }
    void SetRepresentationGuid(const HqxGUID& guid) { m_representationGuid = guid; }

    /// 0 while none is assigned.
    std::uint32_t GetChronoId() const { return m_chronoId; }
    void SetChronoId(std::uint32_t id) { m_chronoId = id; }
    /// Draws an id from the node's fragment tree; 0 for a node outside any.
    static std::uint32_t GetNextChronoId(const YlmRefConst<KZxNode>& node);
    /// False unless both nodes are in the browser.
    static bool BrowserNodeCompare_Node1LessThanNode2(const YlmRefConst<KZxNode>& node1,
                                                      const YlmRefConst<KZxNode>& node2);

    const KZxNodes& GetChildren() const { return m_children; }
    /// Gives the child a chrono id if it has none, and inserts it in browser order, even a second time. Refuses a child
    /// that is not in the browser and, if asked to, one that is not older than the owner.
    bool AddChild(YlmRef<KZxNode> child, bool requireOlderChild);
    /// Removes the child's first entry.
    bool RemoveChild(const YlmRef<KZxNode>& child);
    /// Restores browser order and merges equal neighbours. Entries that are not in the browser go last.
    void SortNodes();

    void Dump_Name(std::vector<std::wstring>& names) override;
    void Dump_Children(ChildrenType type, std::wstring& label, std::vector<IDumpObj*>& children) override;
    void Dump_Attributes(YlmDumpAttrs& attributes) override;

    void Save(YlmStream& stream) const;
    void Load(YlmStream& stream);
    void LoadMigrate(YlmStream& stream);
    void FixPtrs(YlmMetaContext& context);
    void FixPtrsMigrate(YlmMetaContext& context);

private:
    std::uint32_t m_chronoId = 0;
    KZxNodes m_children;
    std::wstring m_label;
    HqxGUID m_representationGuid;
};

/// The nodes that consume its owner.
class VEXADIL_API KZxBrowserConsumerAttribute : public KZxAttribute {
    YLM_DECLARE_CLASS(KZxBrowserConsumerAttribute, KZxAttribute)

    KZxBrowserConsumerAttribute(const YlmRef<KZxNode>& node, const YlmRef<KZxNode>& consumer);
    explicit KZxBrowserConsumerAttribute(const YlmStream* stream) : KZxAttribute(stream) {}

    const KZxNodeSet& GetConsumerSet() const { return m_consumers; }
    void AddConsumer(const YlmRef<KZxNode>& consumer) { m_consumers.insert(consumer); }
    /// Answers whether the set is empty afterwards.
    bool RemoveConsumer(const YlmRef<KZxNode>& consumer);

    void Save(YlmStream& stream) const;
    void Load(YlmStream& stream);
    void FixPtrs(YlmMetaContext& context);
    HqxResult PostRestore(YlmMetaContext& context);
    HqxResult Clone(KZxBrowserConsumerAttribute* target, YlmCloneCommander* commander) const;

private:
    KZxNodeSet m_consumers;
};
