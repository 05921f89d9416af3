#pragma once

// The parameters other than reals. For each, `CacheDefaultValue` remembers what `IsDefaultValue` compares with.

#include <vexadil/values/Scalar.h>

/// An integer parameter. It changes without events, and it is for the host to commit an edit.
class VEXADIL_API KZxInt : public KZxScalar {
    YLM_DECLARE_CLASS(KZxInt, KZxScalar)

    KZxInt() = default;
    KZxInt(const YlmRef<KZxFragment>& fragment, const std::wstring& name, std::int32_t value, bool fixed,
           bool internal);
    /// Named by the fragment.
    KZxInt(const YlmRef<KZxFragment>& fragment, std::int32_t value, bool internal);
    explicit KZxInt(const YlmStream* stream) : KZxScalar(stream) {}

    std::int32_t GetValue() const { return m_value; }
    std::int32_t GetPendingValue() const { return m_pendingValue; }
    void SetValue(std::int32_t value) { m_value = m_pendingValue = value; }
    /// An edit back to the committed value only clears the edited mark: the pending value stays as it was.
    void EditValue(std::int32_t value);
    void CommitPendingValue() { m_value = m_pendingValue; }

    void CacheDefaultValue(std::int32_t value);
    bool IsDefaultValue() override;
    void PassValue(YlmRef<KZxState> target, KZxPassValueDirection direction) const override;
    /// A fixed, internal zero.
    YlmRef<KZxState> MakeDefault(YlmRef<KZxFragment> fragment) override;
    ScalarType GetScalarType() const override { return kInt; }
    void Clear() override;

    void Dump_Attributes(YlmDumpAttrs& attributes) override;

    void Save(YlmStream& stream) const;
    void Load(YlmStream& stream);
    HqxResult PostRestore(YlmMetaContext& context);
    HqxResult Clone(KZxInt* target, YlmCloneCommander* commander) const;

private:
    std::int32_t m_value = -1;
    std::int32_t m_pendingValue = -1;
};

/// A boolean parameter. `Clear` keeps its value, and `Initialize` its name.
class VEXADIL_API KZxBool : public KZxScalar {
    YLM_DECLARE_CLASS(KZxBool, KZxScalar)

    /// Any other number counts as false.
    enum KZxBoolValue : std::uint8_t { kFalse = 0, kTrue = 1 };

    KZxBool() = default;
    KZxBool(const YlmRef<KZxFragment>& fragment, const std::wstring& name, KZxBoolValue value, bool user);
    /// Nameless and internal.
    KZxBool(const YlmRef<KZxFragment>& fragment, KZxBoolValue value);
    explicit KZxBool(const YlmStream* stream) : KZxScalar(stream) {}

    KZxBoolValue GetValue() const { return m_value; }
    void SetValue(KZxBoolValue value);
    /// Marks the node edited even when the value stays.
    void EditValue(KZxBoolValue value, bool notify);
    KZxBool& Negate();

    void CacheDefaultValue(KZxBoolValue value);
    bool IsDefaultValue() override;
    void PassValue(YlmRef<KZxState> target, KZxPassValueDirection direction) const override;
    bool ExtractedInputNode(KZxExtractionContext* /*context*/) override { return false; }
    ScalarType GetScalarType() const override { return kBool; }
    void Initialize() override { m_value = kFalse; }

    void Dump_Name(std::vector<std::wstring>& names) override;
    void Dump_Attributes(YlmDumpAttrs& attributes) override;

    void Save(YlmStream& stream) const;
    void Load(YlmStream& stream);
    void LoadMigrate(YlmStream& stream);
    HqxResult Clone(KZxBool* target, YlmCloneCommander* commander) const;

private:
    KZxBoolValue m_value = kFalse;
};

/// A text parameter.
class VEXADIL_API KZxSimpleString : public KZxScalar {
    YLM_DECLARE_CLASS(KZxSimpleString, KZxScalar)

    KZxSimpleString() = default;
    KZxSimpleString(const YlmRef<KZxFragment>& fragment, const std::wstring& name, std::wstring value, bool user);
    explicit KZxSimpleString(const YlmStream* stream) : KZxScalar(stream) {}

    const std::wstring& GetValue() const { return m_value; }
    void SetValue(const std::wstring& value);
    /// Marks the node edited even when the value stays.
    void EditValue(const std::wstring& value);

    void CacheDefaultValue(const std::wstring& value);
    bool IsDefaultValue() override;
    void PassValue(YlmRef<KZxState> target, KZxPassValueDirection direction) const override;
    ScalarType GetScalarType() const override { return kString; }
    void Clear() override;

    void Dump_Attributes(YlmDumpAttrs& attributes) override;

    void Save(YlmStream& stream) const;
    void Load(YlmStream& stream);
    void LoadMigrate(YlmStream& stream);
    HqxResult Clone(KZxSimpleString* target, YlmCloneCommander* commander) const;

private:
    std::wstring m_value;
};

/// A nameless choice from 0 up to a limit. It changes without events.
class VEXADIL_API KZxEnum : public KZxVariable {
    YLM_DECLARE_CLASS(KZxEnum, KZxVariable)

    using Descriptions = std::vector<std::pair<std::uint16_t, std::wstring>>;

    KZxEnum() = default;
    /// The value is not held to the limit here.
    KZxEnum(const YlmRef<KZxFragment>& fragment, std::uint16_t limit, std::uint16_t value)
        : KZxVariable(fragment), m_limit(limit), m_value(value) {}
    explicit KZxEnum(const YlmStream* stream) : KZxVariable(stream) {}

    std::uint16_t GetValue() const { return m_value; }
    /// A value above the limit becomes 0.
    void SetValue(std::uint16_t value) { m_value = value > m_limit ? 0 : value; }
    void EditValue(std::uint16_t value);
    /// A subclass's words for the values, for dumps.
    virtual const Descriptions* GetValueDescription() const { return nullptr; }

    void CacheDefaultValue(std::uint16_t value);
    bool IsDefaultValue() override;
    void PassValue(YlmRef<KZxState> target, KZxPassValueDirection direction) const override;
    void Initialize() override { m_limit = m_value = 0; }
    void Clear() override;

    void Dump_Attributes(YlmDumpAttrs& attributes) override;

    void Save(YlmStream& stream) const;
    void Load(YlmStream& stream);
    HqxResult Clone(KZxEnum* target, YlmCloneCommander* commander) const;

private:
    std::uint16_t m_limit = 0;
    std::uint16_t m_value = 0;
};
