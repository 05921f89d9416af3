#pragma once

#include <vexadil/object/Attribute.h>

class KZxDirectedConstraint;
class KZxReal;

/// Names the collector under which the browser shows its owner. The collector does not know of it. A clone has no
/// parent.
class VEXADIL_API KZxBrowserCollectorChildAttribute : public KZxAttribute {
    YLM_DECLARE_CLASS(KZxBrowserCollectorChildAttribute, KZxAttribute)

    KZxBrowserCollectorChildAttribute(const YlmRef<KZxNode>& node, YlmRef<KZxDirectedConstraint> collector);
    explicit KZxBrowserCollectorChildAttribute(const YlmStream* stream) : KZxAttribute(stream) {}

    YlmRef<KZxDirectedConstraint> GetParent() const { return m_parent; }
    void SetParent(YlmRef<KZxDirectedConstraint> collector) { m_parent = std::move(collector); }

    void Dump_Children(ChildrenType type, std::wstring& label, std::vector<IDumpObj*>& children) override;

    void Save(YlmStream& stream) const;
    void Load(YlmStream& stream);
    void FixPtrs(YlmMetaContext& context);

private:
    YlmRef<KZxDirectedConstraint> m_parent;
};

/// A child of a direct-edit feature. The type number is the host's.
class VEXADIL_API KZxDirectFeatureChildAttr : public KZxBrowserCollectorChildAttribute {
    YLM_DECLARE_CLASS(KZxDirectFeatureChildAttr, KZxBrowserCollectorChildAttribute)

    KZxDirectFeatureChildAttr(const YlmRef<KZxNode>& node, const YlmRef<KZxDirectedConstraint>& collector,
                              std::uint16_t directType)
        : KZxBrowserCollectorChildAttribute(node, collector), m_directType(directType) {}
    explicit KZxDirectFeatureChildAttr(const YlmStream* stream) : KZxBrowserCollectorChildAttribute(stream) {}

    std::uint16_t GetDirectType() const { return m_directType; }

    void Save(YlmStream& stream) const;
    void Load(YlmStream& stream);
    HqxResult Clone(KZxDirectFeatureChildAttr* target, YlmCloneCommander* commander) const;

private:
    std::uint16_t m_directType = 0;
};

/// A child of a partition feature. The type number is the host's.
class VEXADIL_API KZxPartitionFeatureChildAttr : public KZxBrowserCollectorChildAttribute {
    YLM_DECLARE_CLASS(KZxPartitionFeatureChildAttr, KZxBrowserCollectorChildAttribute)

    KZxPartitionFeatureChildAttr(const YlmRef<KZxNode>& node, const YlmRef<KZxDirectedConstraint>& collector,
                                 std::uint16_t partitionType)
        : KZxBrowserCollectorChildAttribute(node, collector), m_partitionType(partitionType) {}
    explicit KZxPartitionFeatureChildAttr(const YlmStream* stream) : KZxBrowserCollectorChildAttribute(stream) {}

    std::uint16_t GetPartitionType() const { return m_partitionType; }

    void Save(YlmStream& stream) const;
    void Load(YlmStream& stream);
    HqxResult Clone(KZxPartitionFeatureChildAttr* target, YlmCloneCommander* commander) const;

private:
    std::uint16_t m_partitionType = 0;
};

/// A child of a flange, with the flange's parameters.
class VEXADIL_API KZxBrowserFlangeChildAttribute : public KZxBrowserCollectorChildAttribute {
    YLM_DECLARE_CLASS(KZxBrowserFlangeChildAttribute, KZxBrowserCollectorChildAttribute)

    KZxBrowserFlangeChildAttribute(const YlmRef<KZxNode>& node, const YlmRef<KZxDirectedConstraint>& collector,
                                   YlmRef<KZxReal> distance, YlmRef<KZxReal> angle)
        : KZxBrowserCollectorChildAttribute(node, collector), m_distance(std::move(distance)),
          m_angle(std::move(angle)) {}
    explicit KZxBrowserFlangeChildAttribute(const YlmStream* stream) : KZxBrowserCollectorChildAttribute(stream) {}

    YlmRef<KZxReal> GetDistance() const { return m_distance; }
    YlmRef<KZxReal> GetAngle() const { return m_angle; }

    void Save(YlmStream& stream) const;
    void Load(YlmStream& stream);
    void FixPtrs(YlmMetaContext& context);
    HqxResult Clone(KZxBrowserFlangeChildAttribute* target, YlmCloneCommander* commander) const;

private:
    YlmRef<KZxReal> m_distance;
    YlmRef<KZxReal> m_angle;
};

/// A child of a contour flange, with the flange's offset.
class VEXADIL_API KZxBrowserCFlangeChildAttribute : public KZxBrowserCollectorChildAttribute {
    YLM_DECLARE_CLASS(KZxBrowserCFlangeChildAttribute, KZxBrowserCollectorChildAttribute)

    KZxBrowserCFlangeChildAttribute(const YlmRef<KZxNode>& node, const YlmRef<KZxDirectedConstraint>& collector,
                                    YlmRef<KZxReal> offsetDistance)
        : KZxBrowserCollectorChildAttribute(node, collector), m_offsetDistance(std::move(offsetDistance)) {}
    explicit KZxBrowserCFlangeChildAttribute(const YlmStream* stream) : KZxBrowserCollectorChildAttribute(stream) {}

    YlmRef<KZxReal> GetOffsetDistance() const { return m_offsetDistance; }
    void SetOffsetDistance(YlmRef<KZxReal> distance) { m_offsetDistance = std::move(distance); }

    /// The migration queue of old attributes without an offset, for a migrator of the host.
    static constexpr std::uint32_t kMissingOffsetQueue = 0;

    void Save(YlmStream& stream) const;
    void Load(YlmStream& stream);
    void LoadMigrate(YlmStream& stream);
    void FixPtrs(YlmMetaContext& context);
    void FixPtrsMigrate(YlmMetaContext& context);
    HqxResult PostRestoreMigrate(YlmMetaContext& context);
    HqxResult Clone(KZxBrowserCFlangeChildAttribute* target, YlmCloneCommander* commander) const;

private:
    YlmRef<KZxReal> m_offsetDistance;
};

/// A child of a client feature. Its settings are bits of its own flag word.
class VEXADIL_API KZxBrowserClientFeatureChildAttribute : public KZxBrowserCollectorChildAttribute {
    YLM_DECLARE_CLASS(KZxBrowserClientFeatureChildAttribute, KZxBrowserCollectorChildAttribute)

    static constexpr std::uint32_t kVisible = 0x20;
    static constexpr std::uint32_t kEditable = 0x40;
    static constexpr std::uint32_t kHighlightWithFeature = 0x80;
    static constexpr std::uint32_t kSuppressedByClientFeature = 0x100;

    KZxBrowserClientFeatureChildAttribute(const YlmRef<KZxNode>& node, const YlmRef<KZxDirectedConstraint>& collector,
                                          bool visible, bool editable, bool highlightWithFeature);
    explicit KZxBrowserClientFeatureChildAttribute(const YlmStream* stream)
        : KZxBrowserCollectorChildAttribute(stream) {}

    bool IsVisible() const { return IsFlagOn(kVisible); }
    void SetVisible(bool isOn) { SwitchFlag(kVisible, isOn); }
    bool IsEditable() const { return IsFlagOn(kEditable); }
    void SetEditable(bool isOn) { SwitchFlag(kEditable, isOn); }
    bool IsHighlightWithFeature() const { return IsFlagOn(kHighlightWithFeature); }
    void SetHighlightWithFeature(bool isOn) { SwitchFlag(kHighlightWithFeature, isOn); }
    bool IsSuppressedByClientFeature() const { return IsFlagOn(kSuppressedByClientFeature); }
    void SetSuppressedByClientFeature(bool isOn) { SwitchFlag(kSuppressedByClientFeature, isOn); }

    void LoadMigrate(YlmStream& stream);
    /// Unlike other classes, these pass a failure of the base class on.
    HqxResult PostRestore(YlmMetaContext& context);
    HqxResult PostRestoreMigrate(YlmMetaContext& context) { return PostRestore(context); }
    HqxResult PostClone(KZxBrowserClientFeatureChildAttribute* source, YlmCloneCommander* commander);
};
