#pragma once

#include <vexadil/Export.h>

#include <Ylm/Ref.h>

#include <initializer_list>
#include <string>

class KZxAttribute;
class KZxNodeVisitorVexadil;
class MvxObjectEditRecord;
class MvxObjectNameKey;

/// The base of the library's persistent objects: a flag word, which holds the health, and a chain of owned attributes.
class VEXADIL_API KZxObject : public YlmIDed {
    YLM_DECLARE_CLASS(KZxObject, YlmIDed)

    static constexpr std::uint32_t kNotifierWatching = 0x1;
    /// The values of the health field, from best to worst.
    static constexpr std::uint32_t kHealthy = 0;
    static constexpr std::uint32_t kSick = 0x2;
    static constexpr std::uint32_t kComatose = 0x4;
    static constexpr std::uint32_t kDead = kSick | kComatose;
    static constexpr std::uint32_t kHealthMask = kDead;

    /// The object type of whatever the host has no type for.
    static constexpr std::uint32_t kPlainObjectType = 0x7F00000D;

    KZxObject() = default;
    explicit KZxObject(const YlmStream* stream) : YlmIDed(stream) {}
    /// A copy has the flags but no attributes.
    KZxObject(const KZxObject& other) : YlmIDed(other), m_flags(other.m_flags) {}
    /// Assigns neither flags nor attributes.
    KZxObject& operator=(const KZxObject&) { return *this; }
    ~KZxObject() override;

    std::uint32_t GetFlags() const { return m_flags; }
    /// Whether any bit of the mask is set.
    bool IsFlagOn(std::uint32_t mask) const { return (m_flags & mask) != 0; }
    /// Sick and comatose do not add up to dead: the worse of the two wins. Only both in one call kill.
    void SetFlag(std::uint32_t bits) {
        if ((bits & kHealthMask) == kComatose && IsSick())
            UnsetFlag(kSick);
        else if ((bits & kHealthMask) == kSick && IsFlagOn(kComatose))
            bits &= ~kSick;
        const std::uint32_t raised = bits & ~m_flags;
        m_flags |= bits;
        if ((raised & kWatchedFlags) != 0)
            FlagsRaised(raised);
    }
    void UnsetFlag(std::uint32_t bits) { m_flags &= ~bits; }
    void ClearFlags() { m_flags = 0; }

    std::uint32_t GetHealth() const { return m_flags & kHealthMask; }
    bool IsHealthy() const { return GetHealth() == kHealthy; }
    bool IsSick() const { return GetHealth() == kSick; }
    bool IsComatose() const { return GetHealth() == kComatose; }
    bool IsDead() const { return GetHealth() == kDead; }
    /// False makes the object healthy.
    void SetDead(bool isDead) { SwitchFlag(kDead, isDead); }
    /// Leaves a comatose or dead object as it is.
    virtual void SetSick();
    /// Also turns a dead object comatose.
    virtual void SetComatose();
    virtual void SetHealthy();
    /// The object that stands for this one in the registry of unhealthy objects.
    virtual YlmRef<KZxObject> GetPatient() { return this; }
    virtual bool IsVIPPatient() const { return false; }

    YlmRef<KZxAttribute> GetAttributeChain() const { return m_firstAttribute; }
    /// Hangs the attribute at the end of the chain and owns it from then on. A former owner loses it.
    void AddAttribute(YlmRef<KZxAttribute> attribute);
    /// False when the attribute is not in this object's chain.
    bool DeleteAttribute(YlmRef<KZxAttribute> attribute);
    /// The first attribute that is a `T`, or null. Defined in <vexadil/object/Attribute.h>.
    template <class T>
    T* FirstAttribute() const;

    virtual const std::wstring& GetTypeName();
    virtual const std::string& GetInternalName() const;
    virtual std::uint32_t GetObjectType() const { return kPlainObjectType; }

    /// Whether the object carries a `KZxBrowserInfoAttribute`. Without one it has no label and takes none.
    bool IsBrowserVisible() const;
    virtual const std::wstring& GetBrowserLabel() const;
    virtual void SetBrowserLabel(const std::wstring& label);
    virtual void MakeDefaultBrowserLabel() {}
    virtual const std::wstring& GetBrowserTooltip() const;

    /// Visits the attributes, then this object as each of its classes, the most specific one last.
    virtual void Accept(KZxNodeVisitorVexadil* visitor);
    virtual HqxResult ApplyObjectEditRecord(const MvxObjectEditRecord& /*record*/) { return {}; }

    /// False, with the key untouched, for an object without a label.
    virtual bool BuildObjectNameKey(MvxObjectNameKey& key, bool withParents);
    /// False, leaving the key without a parent key, when the parent has none to give.
    bool AddParentObjectNameKeys(MvxObjectNameKey& key);
    virtual bool RequiresHybridONK() const { return false; }

    void Dump_Name(std::vector<std::wstring>& names) override;
    void Dump_Children(ChildrenType type, std::wstring& label, std::vector<IDumpObj*>& children) override;
    void Dump_Attributes(YlmDumpAttrs& attributes) override;

    void Save(YlmStream& stream) const;
    void Load(YlmStream& stream);
    void LoadMigrate(YlmStream& stream);
    void FixPtrs(YlmMetaContext& context);
    void FixPtrsMigrate(YlmMetaContext& context);
    void CheckLoaded(YlmMetaContext& context) const;
    HqxResult PostRestoreMigrate(YlmMetaContext& context);
    HqxResult Clone(KZxObject* target, YlmCloneCommander* commander) const;

protected:
    struct FlagName {
        std::uint32_t bit = 0;
        const wchar_t* name = L"";
    };

    /// The bits that make a node stale or compute-pending: `KZxNode::kEdited`, `KZxNode::kBehind` and
    /// `KZxConstraint::kComputePending`. Other classes give them meanings of their own.
    static constexpr std::uint32_t kWatchedFlags = 0x10 | 0x20 | 0x80000;

    void SetFlags(std::uint32_t flags) {
        const std::uint32_t raised = flags & ~m_flags;
        m_flags = flags;
        if ((raised & kWatchedFlags) != 0)
            FlagsRaised(raised);
    }
    void SwitchFlag(std::uint32_t bits, bool isOn) { isOn ? SetFlag(bits) : UnsetFlag(bits); }
    /// Adds one line "Flags" for each of the bits that is set.
    void DumpFlags(YlmDumpAttrs& attributes, std::initializer_list<FlagName> names) const;

    virtual YlmRef<KZxObject> GetObjectNameKeyParent() { return {}; }
    /// Hears of every write that turns on one of the watched bits, whatever they mean to the class.
    virtual void FlagsRaised(std::uint32_t /*raised*/) {}

private:
    friend class KZxAttribute;
    friend class KZxFragment;

    YlmRef<KZxAttribute> m_firstAttribute;
    std::uint32_t m_flags = 0;
    /// Only a node has one: its place in its fragment's table, which `KZxFragment` hands out. It is kept here, where a
    /// node has room that its subclasses do not fill. Neither copied, stored nor cloned.
    std::uint32_t m_tableOrdinal = 0;
};
