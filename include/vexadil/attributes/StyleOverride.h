#pragma once

#include <vexadil/object/Attribute.h>

#include <Mvx/Style.h>

#include <optional>

/// Overrides single properties of the host's styles for the object that carries it.
///
/// A key is the category followed directly by the property, so ("Text", "Height") and ("TextH", "eight") are one.
/// It can have a plain value, which is kept as text, and also a style, on which the override holds a counted reference.
class VEXADIL_API KZxStyleOverride : public KZxAttribute {
    YLM_DECLARE_CLASS(KZxStyleOverride, KZxAttribute)

    explicit KZxStyleOverride(YlmRef<KZxObject> owner) : KZxAttribute(owner) {}
    /// Starts with what the source holds, if there is a source. Styles are copied as by `SetValue`.
    KZxStyleOverride(YlmRef<KZxObject> owner, const YlmRef<KZxStyleOverride>& source);
    explicit KZxStyleOverride(const YlmStream* stream) : KZxAttribute(stream) {}
    KZxStyleOverride(const KZxStyleOverride&) = delete;
    KZxStyleOverride& operator=(const KZxStyleOverride&) = delete;
    /// Gives back the counted references, and deletes no style. The styles that the stored copy refers to keep theirs
    /// when its segment closes before it is saved again, since loading that copy takes none.
    ~KZxStyleOverride() override;

    /// False, with `out` untouched, when the key has no plain value. A text without a number reads as 0.
    bool GetValue(const std::wstring& category, const std::wstring& property, std::int32_t& out) const;
    bool GetValue(const std::wstring& category, const std::wstring& property, std::uint32_t& out) const;
    bool GetValue(const std::wstring& category, const std::wstring& property, std::uint64_t& out) const;
    bool GetValue(const std::wstring& category, const std::wstring& property, float& out) const;
    bool GetValue(const std::wstring& category, const std::wstring& property, double& out) const;
    bool GetValue(const std::wstring& category, const std::wstring& property, bool& out) const;
    bool GetValue(const std::wstring& category, const std::wstring& property, std::wstring& out) const;
    /// Also false, but with `out` set, when the key's style no longer exists.
    bool GetValue(const std::wstring& category, const std::wstring& property, YlmRef<MzxStyle>& out) const;

    void SetValue(const std::wstring& category, const std::wstring& property, std::int32_t value);
    void SetValue(const std::wstring& category, const std::wstring& property, std::uint32_t value);
    void SetValue(const std::wstring& category, const std::wstring& property, std::uint64_t value);
    /// Keeps six decimals.
    void SetValue(const std::wstring& category, const std::wstring& property, float value);
    /// Keeps fourteen digits.
    void SetValue(const std::wstring& category, const std::wstring& property, double value);
    /// A template, so that neither a literal text nor a pointer to a style is taken for a flag.
    void SetValue(const std::wstring& category, const std::wstring& property, std::same_as<bool> auto value) {
        SetValue(category, property, std::wstring(value ? L"1" : L"0"));
    }
    void SetValue(const std::wstring& category, const std::wstring& property, const std::wstring& text);
    /// Under a new key, a global style is copied into the override's document, and a document's style into the global
    /// repository when the override lies there. Under a known key the style is taken as it is.
    void SetValue(const std::wstring& category, const std::wstring& property, const YlmRef<MzxStyle>& style);

    /// Removes the key's plain value, or else its style. False when it has neither.
    bool ClearValue(const std::wstring& category, const std::wstring& property);
    /// Removes whatever has a key that begins with the text. Always true.
    bool ClearAllValues(const std::wstring& category);
    /// Whether anything is overridden.
    bool IsValid() const { return !m_values.empty() || !m_styleKeys.empty(); }

    void ReplaceOverriddenStyle(YlmRef<MzxStyle> oldStyle, YlmRef<MzxStyle> newStyle);
    const MvxStyleList<MzxStyle>& GetStyleOverrides() const { return m_styles; }

    void Save(YlmStream& stream) const;
    void Load(YlmStream& stream);
    void FixPtrs(YlmMetaContext& context);
    void CheckLoaded(YlmMetaContext& context) const;
    HqxResult Clone(KZxStyleOverride* target, YlmCloneCommander* commander) const;
    HqxResult PostClone(KZxStyleOverride* source, YlmCloneCommander* commander);

private:
    struct Value {
        std::wstring key;
        std::wstring text;
    };

    template <class T, class Reader>
    bool ReadValue(const std::wstring& key, T& out, Reader read) const;
    std::optional<std::size_t> PositionOfStyle(const std::wstring& key) const;
    void CopyFrom(const KZxStyleOverride& source);
    void AppendStyle(const YlmRef<MzxStyle>& style);
    void ReplaceStyle(YlmRef<MzxStyle>& entry, const YlmRef<MzxStyle>& style);
    void RemoveStyleAt(std::size_t position);
    void KeepStoredCounts(YlmSegment& segment) const;

    std::vector<Value> m_values;
    std::vector<std::wstring> m_styleKeys;
    MvxStyleList<MzxStyle> m_styles; ///< By the position of the key. A stored list may be shorter than the keys.
    /// The styles as last saved or loaded, which a reload refers to again. Empty for an override never stored.
    mutable std::vector<YlmRef<MzxStyle>> m_storedStyles;
};

/// A set of overrides that hangs on no object.
class VEXADIL_API KZxStyleOverrideTemplate : public KZxStyleOverride {
    YLM_DECLARE_CLASS(KZxStyleOverrideTemplate, KZxStyleOverride)

    explicit KZxStyleOverrideTemplate(const YlmRef<KZxStyleOverride>& source) : KZxStyleOverride(nullptr, source) {}
    explicit KZxStyleOverrideTemplate(const YlmStream* stream) : KZxStyleOverride(stream) {}
};
