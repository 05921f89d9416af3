#pragma once

#include <vexadil/browser/BrowserRep.h>
#include <vexadil/graph/State.h>
#include <vexadil/templates/TemplateArg.h>

class KZxComputeContext;
class KZxInstance;
class YlmTemplateInfo;

/// Informational: the template has no function or fragment to compute with.
constexpr HqxResTypeBase kKZxNothingToCompute = 0x201300C8;

/// A reusable computation with formal arguments. A `KZxInstance` supplies the actual states.
class VEXADIL_API KZxTemplate : public KZxObject {
    YLM_DECLARE_CLASS(KZxTemplate, KZxObject)

    static constexpr std::uint32_t kOpaque = 0x8;
    static constexpr std::uint32_t kBuiltin = 0x10;
    static constexpr std::uint32_t kEmbedded = 0x20;
    static constexpr std::uint32_t kLinked = 0x40;

    KZxTemplate() = default;
    KZxTemplate(const HqxGUID& guid, const std::wstring& name, std::uint32_t kind);
    KZxTemplate(const HqxGUID& guid, std::uint32_t nameMessageId, std::uint32_t kind);
    explicit KZxTemplate(const YlmStream* stream) : KZxObject(stream), m_guid(HqxGUID::kUnique) {}

    /// `actuals` holds one state for each argument.
    virtual HqxResult Compute(KZxComputeContext* context, const KZxStates& actuals) = 0;
    /// A built-in template keeps its name.
    virtual void SetName(const std::wstring& name);
    virtual KZxBrowserRep GetBrowserRep(YlmRef<KZxInstance> instance);

    const HqxGUID& GetGuid() const { return m_guid; }
    const std::wstring& GetName() const { return m_name; }
    const KZxTemplateArgs& GetArgs() const { return m_args; }
    void AddArg(YlmRef<KZxTemplateArg> argument) { m_args.push_back(std::move(argument)); }
    std::uint32_t GetIcon() const { return m_icon; }
    void SetIcon(std::uint32_t icon) { m_icon = icon; }
    std::uint32_t GetCategory() const { return m_category; }
    void SetCategory(std::uint32_t category) { m_category = category; }
    /// The template manager's record; null after loading and cloning.
    YlmTemplateInfo* GetInfo() const { return m_info; }
    void SetInfo(YlmTemplateInfo* info) { m_info = info; }

    std::uint32_t Kind() const { return GetFlags() & (kBuiltin | kEmbedded | kLinked); }
    bool IsOpaque() const { return IsFlagOn(kOpaque); }
    bool IsBuiltin() const { return IsFlagOn(kBuiltin); }
    bool IsEmbedded() const { return IsFlagOn(kEmbedded); }
    bool IsLinked() const { return IsFlagOn(kLinked); }
    bool IsOpen() const { return false; }

    /// False when the association exists already. The type is the host's to choose, and is 0 after loading.
    bool AssociateWith(HqxGUID other, std::uint32_t type);
    bool IsAssociatedWith(HqxGUID other, std::uint32_t type) const;
    /// Appends.
    void GetAssociatedTemplates(std::uint32_t type, std::vector<HqxGUID>& others) const;

    void Dump_Attributes(YlmDumpAttrs& attributes) override;

    void Save(YlmStream& stream) const;
    void Load(YlmStream& stream);
    void LoadMigrate(YlmStream& stream);
    void FixPtrs(YlmMetaContext& context);
    void FixPtrsMigrate(YlmMetaContext& context);
    /// The clone gets a GUID of its own.
    HqxResult Clone(KZxTemplate* target, YlmCloneCommander* commander) const;

protected:
    /// These pass values between the actual and the formal states, skipping a pair that lacks either.
    void BindIn(const KZxStates& actuals);
    void BindOut(const KZxStates& actuals);
    /// Gives each formal input its default again, or clears it.
    void ClearFormalValues();
    HqxResult VerifyArgs(const KZxStates& /*actuals*/) { return {}; }

    KZxTemplateArgs m_args;

private:
    void ReadFields(YlmStream& stream);

    HqxGUID m_guid;
    std::wstring m_name;
    std::uint32_t m_icon = 0;
    std::uint32_t m_category = 0;
    YlmTemplateInfo* m_info = nullptr;
};

/// A template that a plain function computes, straight on the actual states. Saving and cloning lose the functions.
class VEXADIL_API KZxPrimitiveTemplate : public KZxTemplate {
    YLM_DECLARE_CLASS(KZxPrimitiveTemplate, KZxTemplate)

    using ComputeFunction = HqxResult (*)(KZxComputeContext*, const KZxStates&);
    using BrowserRepFunction = KZxBrowserRep (*)(YlmRef<KZxInstance>);

    KZxPrimitiveTemplate() = default;
    /// Either function may be null.
    KZxPrimitiveTemplate(ComputeFunction compute, const HqxGUID& guid, const std::wstring& name, std::uint32_t kind,
                         BrowserRepFunction browserRep = nullptr);
    KZxPrimitiveTemplate(ComputeFunction compute, const HqxGUID& guid, std::uint32_t nameMessageId, std::uint32_t kind,
                         BrowserRepFunction browserRep = nullptr);
    explicit KZxPrimitiveTemplate(const YlmStream* stream) : KZxTemplate(stream) {}

    HqxResult Compute(KZxComputeContext* context, const KZxStates& actuals) override;
    KZxBrowserRep GetBrowserRep(YlmRef<KZxInstance> instance) override;

private:
    ComputeFunction m_compute = nullptr;
    BrowserRepFunction m_browserRep = nullptr;
};
