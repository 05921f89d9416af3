#pragma once

#include <vexadil/object/Attribute.h>
#include <vexadil/templates/Ownership.h>

#include <Hqx/Messages.h>

#include <string>
#include <vector>

class KZxFragment;
class KZxState;

namespace Vexadil {

/// A returned argument is bound both in and out.
enum EArgKind : std::int32_t { kInputArg = 0, kReturnedArg = 1, kOutputArg = 2 };

} // namespace Vexadil

/// One formal argument of a template.
class VEXADIL_API KZxTemplateArg : public KZxObject {
    YLM_DECLARE_CLASS(KZxTemplateArg, KZxObject)

    static constexpr std::uint32_t kOutput = 0x8;
    static constexpr std::uint32_t kReturned = 0x10;

    KZxTemplateArg() = default;
    /// Either state may be null. The formal one stays its fragment's; the default becomes the argument's.
    KZxTemplateArg(YlmMetaType* type, Vexadil::EArgKind kind, YlmRef<KZxState> formal, YlmRef<KZxState> defaultState);
    explicit KZxTemplateArg(const YlmStream* stream) : KZxObject(stream) {}
    KZxTemplateArg(const KZxTemplateArg&) = default;
    KZxTemplateArg(KZxTemplateArg&&) = default;
    KZxTemplateArg& operator=(const KZxTemplateArg&) = default;
    KZxTemplateArg& operator=(KZxTemplateArg&&) = default;
    ~KZxTemplateArg() override;

    /// Null when the stored type is not registered in this process.
    YlmMetaType* GetType() const { return m_type; }
    bool IsInput() const { return !IsOutput(); }
    bool IsOutput() const { return IsFlagOn(kOutput); }
    bool IsReturned() const { return IsFlagOn(kReturned); }

    YlmRef<KZxState> GetFormal() const { return m_formal; }
    /// A live formal state is never replaced.
    void SetFormal(YlmRef<KZxState> formal);
    YlmRef<KZxState> GetDefault() const { return m_default; }
    bool HasDefault() const { return m_default.HasTarget(); }

    /// A new state with the default's value; null without a default.
    YlmRef<KZxState> MakeDefault(YlmRef<KZxFragment> fragment) const;
    /// A new Null state of the argument's type, in no fragment; null when that type cannot be made.
    YlmRef<KZxState> MakeNull(YlmSegment* segment) const;

    void Save(YlmStream& stream) const;
    void Load(YlmStream& stream);
    void LoadMigrate(YlmStream& stream);
    void FixPtrs(YlmMetaContext& context);
    void FixPtrsMigrate(YlmMetaContext& context);
    HqxResult Clone(KZxTemplateArg* target, YlmCloneCommander* commander) const;

private:
    void ReadFields(YlmStream& stream);

    YlmMetaType* m_type = nullptr;
    HqxGUID m_storedType; ///< Written back while the type is unknown.
    YlmRef<KZxState> m_default;
    YlmRef<KZxState> m_formal;
    KZxOwnership m_defaultOwnership;
};

class KZxTemplateArgs : public std::vector<YlmRef<KZxTemplateArg>> {
public:
    using vector::vector;
};

/// Describes an argument to the host.
class VEXADIL_API KZxTemplateArgInfo : public KZxAttribute {
    YLM_DECLARE_CLASS(KZxTemplateArgInfo, KZxAttribute)

    KZxTemplateArgInfo() = default;
    KZxTemplateArgInfo(YlmRef<KZxTemplateArg> owner, std::wstring name, std::wstring description);
    /// The name is loaded when it is first needed.
    KZxTemplateArgInfo(YlmRef<KZxTemplateArg> owner, const HqxStringResource& name, std::wstring description);
    explicit KZxTemplateArgInfo(const YlmStream* stream) : KZxAttribute(stream) {}

    const std::wstring& GetName() const;

    void Save(YlmStream& stream) const;
    void Load(YlmStream& stream);
    HqxResult Clone(KZxTemplateArgInfo* target, YlmCloneCommander* commander) const;

private:
    mutable std::wstring m_name;
    std::wstring m_description;
    std::uint32_t m_messageId = 0;
    mutable bool m_isNamePending = false;
};

/// The base of a host's hint on how to preview an argument.
class VEXADIL_API KZxTemplateArgPreviewHint : public KZxAttribute {
    YLM_DECLARE_CLASS(KZxTemplateArgPreviewHint, KZxAttribute)

    KZxTemplateArgPreviewHint() = default;
    explicit KZxTemplateArgPreviewHint(YlmRef<KZxTemplateArg> owner) : KZxAttribute(YlmRef<KZxObject>(owner)) {}
    explicit KZxTemplateArgPreviewHint(const YlmStream* stream) : KZxAttribute(stream) {}

    /// Shows the state that is bound to the argument. Only the host calls it.
    virtual void Preview(YlmRef<KZxState> actual) = 0;
};
