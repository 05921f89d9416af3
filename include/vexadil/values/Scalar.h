#pragma once

#include <vexadil/object/Attribute.h>
#include <vexadil/values/Variable.h>

#include <string>
#include <vector>

class MvxObjectEditRecord;

/// A named parameter. Its name is registered with the root of its fragment's tree for as long as it lives.
///
/// Changes reach the host as edit events, provided that the parameter's segment is an event source and not muted.
class VEXADIL_API KZxScalar : public KZxVariable {
    YLM_DECLARE_CLASS(KZxScalar, KZxVariable)

    enum ScalarType : std::int32_t { kPlainScalar = 0, kReal = 1, kInt = 2, kString = 3, kBool = 4 };

    /// Bits of the object's flag word.
    static constexpr std::uint32_t kUserParameter = 0x4000000;
    static constexpr std::uint32_t kInternalParameter = 0x8000000;
    static constexpr std::uint32_t kLinkedParameter = 0x10000000;
    static constexpr std::uint32_t kAdaptiveParameter = 0x20000000;
    static constexpr std::uint32_t kBrokenParameter = 0x40000000;
    static constexpr std::uint32_t kDocumentParameter = 0x80000000;

    /// The answers of `GetObjectType` for a parameter that is not internal.
    static constexpr std::uint32_t kModelParameterType = 0x3004200;
    static constexpr std::uint32_t kReferenceParameterType = 0x3004300;
    static constexpr std::uint32_t kUserParameterType = 0x3004400;
    static constexpr std::uint32_t kLinkedParameterType = 0x3004500;

    KZxScalar() = default;
    /// The name is not checked. One that is registered already stays with its first holder.
    KZxScalar(const YlmRef<KZxFragment>& fragment, const std::wstring& name, bool fixed, bool internal, bool user);
    /// Named by the fragment: "KZxVar0" and so on when internal, else "d0" and so on.
    KZxScalar(const YlmRef<KZxFragment>& fragment, bool internal);
    /// A text would pass for the flag.
    KZxScalar(const YlmRef<KZxFragment>& fragment, const wchar_t* name) = delete;
    explicit KZxScalar(const YlmStream* stream) : KZxVariable(stream) {}
    /// A copy has the name, but is not registered under it.
    KZxScalar(const KZxScalar&) = default;
    KZxScalar& operator=(const KZxScalar&) = default;
    ~KZxScalar() override;

    const std::wstring& GetName() const { return m_name; }
    /// Fails as `KZxFragment::IsDimensionNameValid` does, also for the present name. An internal parameter that holds
    /// the name gives it up. A parameter that was not registered is not registered by this.
    virtual HqxResult SetName(const std::wstring& name);
    virtual ScalarType GetScalarType() const { return kPlainScalar; }

    bool IsUserParameter() const { return IsFlagOn(kUserParameter); }
    void SetUserParameter(bool isUser) { SwitchFlag(kUserParameter, isUser); }
    /// An internal parameter is created, and changes a boolean, a string or a unit, without events.
    bool IsInternalParameter() const { return IsFlagOn(kInternalParameter); }
    void SetInternalParameter(bool isInternal) { SwitchFlag(kInternalParameter, isInternal); }
    bool IsLinkedParameter() const { return IsFlagOn(kLinkedParameter); }
    void SetLinkedParameter(bool isLinked) { SwitchFlag(kLinkedParameter, isLinked); }
    bool IsAdaptiveParameter() const { return IsFlagOn(kAdaptiveParameter); }
    void SetAdaptiveParameter(bool isAdaptive) { SwitchFlag(kAdaptiveParameter, isAdaptive); }
    bool IsBrokenParameter() const { return IsFlagOn(kBrokenParameter); }
    void SetBrokenParameter(bool isBroken) { SwitchFlag(kBrokenParameter, isBroken); }
    bool IsDocumentParameter() const { return IsFlagOn(kDocumentParameter); }
    void SetDocumentParameter(bool isDocument) { SwitchFlag(kDocumentParameter, isDocument); }
    bool IsKeyParameter() const { return IsExtraFlagOn(kKeyParameter); }
    void SetKeyParameter(bool isKey);

    /// The values that the host offers for the parameter. Without such a list, `list` is left as it was.
    void GetValueList(std::vector<std::wstring>& list) const;
    void SetValueList(const std::vector<std::wstring>& list);
    bool HasValueList() const;

    /// Takes a new default name from the fragment.
    void Initialize() override;
    std::uint32_t GetObjectType() const override;
    YlmRef<KZxObject> GetObjectNameKeyParent() override;
    bool BuildObjectNameKey(MvxObjectNameKey& key, bool withParent) override;
    /// Its parameter-cache updaters too.
    KZxNodeSet GetDeleteNominees() const override;

    void Dump_Name(std::vector<std::wstring>& names) override;
    void Dump_Attributes(YlmDumpAttrs& attributes) override;

    void Save(YlmStream& stream) const;
    void Load(YlmStream& stream);
    void LoadMigrate(YlmStream& stream);
    HqxResult Clone(KZxScalar* target, YlmCloneCommander* commander) const;
    HqxResult PostClone(KZxScalar* source, YlmCloneCommander* commander);

protected:
    /// Bits of the scalar's own flag word.
    static constexpr std::uint32_t kKeyParameter = 0x1;
    static constexpr std::uint32_t kCurveEquationVariable = 0x10;

    std::uint32_t GetExtraFlags() const { return m_extraFlags; }
    void SetExtraFlags(std::uint32_t flags) { m_extraFlags = flags; }
    void ClearExtraFlags() { m_extraFlags = 0; }
    void SetExtraFlag(std::uint32_t mask) { m_extraFlags |= mask; }
    void UnsetExtraFlag(std::uint32_t mask) { m_extraFlags &= ~mask; }
    bool IsExtraFlagOn(std::uint32_t mask) const { return (m_extraFlags & mask) != 0; }

    /// Renames quietly: no event, no updater, and nobody gives a name up.
    HqxResult InitializeName(const std::wstring& name);
    /// Replaces an empty or malformed name that a document was stored with.
    void FixInvalidName();
    /// For a value that was stored before its class had names.
    void BecomeNamelessAndInternal(std::uint32_t staleFlags);

    /// Bracket a change. The first takes over the record, which may be null.
    void OnBeforeValueChange(MvxObjectEditRecord* record);
    void OnAfterValueChange();

    /// Whether an event would be sent and anyone hear it.
    bool IsHeard() const;
    /// Sends an edit event, with the record if there is one, which it takes over. Ask `IsHeard` first.
    void PostEdit(std::uint64_t phase, MvxObjectEditRecord* record = nullptr);
    /// Tells the host's export interface of a change, whether or not the parameter is exported.
    void NotifyExport();

private:
    void FinishConstruction(bool internal);
    bool Unregister(KZxFragment& fragment);
    void Rename(KZxFragment* fragment, const std::wstring& name);
    void MakeRoomForName(KZxFragment& fragment, const std::wstring& name);

    std::wstring m_name;
    std::uint32_t m_extraFlags = 0;
};

/// The list behind `KZxScalar::GetValueList`.
class VEXADIL_API KZxValueListAttribute : public KZxAttribute {
    YLM_DECLARE_CLASS(KZxValueListAttribute, KZxAttribute)

    KZxValueListAttribute(const YlmRef<KZxObject>& owner, const std::vector<std::wstring>& list)
        : KZxAttribute(owner), m_list(list) {}
    explicit KZxValueListAttribute(const YlmStream* stream) : KZxAttribute(stream) {}

    const std::vector<std::wstring>& GetValueList() const { return m_list; }
    void SetValueList(const std::vector<std::wstring>& list) { m_list = list; }

    void Dump_Attributes(YlmDumpAttrs& attributes) override;

    void Save(YlmStream& stream) const;
    void Load(YlmStream& stream);
    HqxResult Clone(KZxValueListAttribute* target, YlmCloneCommander* commander) const;

private:
    std::vector<std::wstring> m_list;
};

/// Keeps the real that it hangs on from being purged.
class VEXADIL_API KZxNoDeleteAttribute : public KZxAttribute {
    YLM_DECLARE_CLASS(KZxNoDeleteAttribute, KZxAttribute)

    explicit KZxNoDeleteAttribute(const YlmRef<KZxObject>& owner) : KZxAttribute(owner) {}
    explicit KZxNoDeleteAttribute(const YlmStream* stream) : KZxAttribute(stream) {}
};
