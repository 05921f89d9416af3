#include <vexadil/attributes/StyleOverride.h>

#include <Main/Startup/ClassDefinition.h>

#include <Hqx/String.h>
#include <Hqx/Util.h>
#include <Ylm/Segment.h>

#include <cstdio>
#include <cwchar>

KZX_DEFINE_CLASS(KZxStyleOverride, "938BED94-910A-4F68-A139-77B826B097A0", 0, kYlmConcreteClass);
KZX_DEFINE_CLASS(KZxStyleOverrideTemplate, "91EB4F9C-3A59-455F-92AC-36A89758BF33", 0, kYlmConcreteClass);

namespace {

std::wstring FormatInEnglish(const char* format, double value) {
    const HqxLocaleEnglishSwitch english;
    char text[256];
    std::snprintf(text, sizeof text, format, value);
    return Hqx::MakeWideString(text);
}

/// What does not fit the type wraps around, so that -1 and 4294967295 read as each other.
template <class Integer>
Integer ReadInteger(const std::wstring& text) {
    return static_cast<Integer>(std::wcstoull(text.c_str(), nullptr, 10));
}

template <class Real>
Real ReadReal(const std::wstring& text) {
    const HqxLocaleEnglishSwitch english;
    if constexpr (std::same_as<Real, float>)
        return std::wcstof(text.c_str(), nullptr);
    else
        return std::wcstod(text.c_str(), nullptr);
}

} // namespace

KZxStyleOverride::KZxStyleOverride(YlmRef<KZxObject> owner, const YlmRef<KZxStyleOverride>& source)
    : KZxAttribute(owner) {
    if (source.HasTarget())
        CopyFrom(*source);
}

KZxStyleOverride::~KZxStyleOverride() {
    if (YlmSegment* segment = Ylm::SegmentOf(this); segment && !segment->IsTransient())
        KeepStoredCounts(*segment);
    for (const YlmRef<MzxStyle>& style : m_styles)
        MvxStyleUtil::ReferenceCount(m_styles, style, nullptr);
}

// The copy last saved or loaded will refer to its styles again without taking a count, so each style that it finds
// again when it is loaded keeps one. A style in this segment, or in a transient one, is stored with the override and
// comes back with its own count. What the override took since then, and an override that was never stored, gives its
// counts back. A segment that closes unloads its overrides, which keep the stored counts at once; one deleted from an
// open document leaves them to the segment, which takes them if it closes before it is saved again.
void KZxStyleOverride::KeepStoredCounts(YlmSegment& segment) const {
    MvxStyleList<MzxStyle> kept;
    for (const YlmRef<MzxStyle>& style : m_storedStyles) {
        const YlmSegment* home = Ylm::SegmentOf(style);
        if (home && home != &segment && !home->IsTransient())
            kept.push_back(style);
    }
    const auto takeCounts = [](const MvxStyleList<MzxStyle>& owner, const MvxStyleList<MzxStyle>& styles) {
        for (const YlmRef<MzxStyle>& style : styles)
            MvxStyleUtil::ReferenceCount(owner, nullptr, style);
    };
    if (segment.IsClosing())
        takeCounts(m_styles, kept);
    else if (!kept.empty()) // By then the override's own list is gone, and the kept one stands for it.
        segment.OnCloseUnsaved([kept, takeCounts] { takeCounts(kept, kept); });
}

void KZxStyleOverride::CopyFrom(const KZxStyleOverride& source) {
    m_values = source.m_values;
    m_styleKeys = source.m_styleKeys;
    for (const YlmRef<MzxStyle>& style : source.m_styles)
        AppendStyle(style);
}

template <class T, class Reader>
bool KZxStyleOverride::ReadValue(const std::wstring& key, T& out, Reader read) const {
    const auto found = std::ranges::find(m_values, key, &Value::key);
    if (found == m_values.end())
        return false;
    out = read(found->text);
    return true;
}

bool KZxStyleOverride::GetValue(const std::wstring& category, const std::wstring& property, std::int32_t& out) const {
    return ReadValue(category + property, out, ReadInteger<std::int32_t>);
}

bool KZxStyleOverride::GetValue(const std::wstring& category, const std::wstring& property, std::uint32_t& out) const {
    return ReadValue(category + property, out, ReadInteger<std::uint32_t>);
}

bool KZxStyleOverride::GetValue(const std::wstring& category, const std::wstring& property, std::uint64_t& out) const {
    return ReadValue(category + property, out, ReadInteger<std::uint64_t>);
}

bool KZxStyleOverride::GetValue(const std::wstring& category, const std::wstring& property, float& out) const {
    return ReadValue(category + property, out, ReadReal<float>);
}

bool KZxStyleOverride::GetValue(const std::wstring& category, const std::wstring& property, double& out) const {
    return ReadValue(category + property, out, ReadReal<double>);
}

bool KZxStyleOverride::GetValue(const std::wstring& category, const std::wstring& property, bool& out) const {
    return ReadValue(category + property, out, [](const std::wstring& text) { return text.starts_with(L'1'); });
}

bool KZxStyleOverride::GetValue(const std::wstring& category, const std::wstring& property, std::wstring& out) const {
    return ReadValue(category + property, out, std::identity());
}

bool KZxStyleOverride::GetValue(const std::wstring& category, const std::wstring& property,
                                YlmRef<MzxStyle>& out) const {
    const std::optional<std::size_t> position = PositionOfStyle(category + property);
    if (!position || *position >= m_styles.size())
        return false;
    out = m_styles[*position];
    return out.HasTarget();
}

void KZxStyleOverride::SetValue(const std::wstring& category, const std::wstring& property, std::int32_t value) {
    SetValue(category, property, std::to_wstring(value));
}

void KZxStyleOverride::SetValue(const std::wstring& category, const std::wstring& property, std::uint32_t value) {
    SetValue(category, property, std::to_wstring(value));
}

void KZxStyleOverride::SetValue(const std::wstring& category, const std::wstring& property, std::uint64_t value) {
    SetValue(category, property, std::to_wstring(value));
}

void KZxStyleOverride::SetValue(const std::wstring& category, const std::wstring& property, float value) {
    SetValue(category, property, FormatInEnglish("%f", value));
}

void KZxStyleOverride::SetValue(const std::wstring& category, const std::wstring& property, double value) {
    SetValue(category, property, FormatInEnglish("%.14g", value));
}

void KZxStyleOverride::SetValue(const std::wstring& category, const std::wstring& property, const std::wstring& text) {
    std::wstring key = category + property;
    if (const auto found = std::ranges::find(m_values, key, &Value::key); found != m_values.end())
        found->text = text;
    else
        m_values.push_back({std::move(key), text});
}

void KZxStyleOverride::SetValue(const std::wstring& category, const std::wstring& property,
                                const YlmRef<MzxStyle>& style) {
    // `style` may be an entry of the list, which is about to grow.
    const YlmRef<MzxStyle> kept = style;
    m_styles.resize(m_styleKeys.size());
    std::wstring key = category + property;
    if (const std::optional<std::size_t> position = PositionOfStyle(key)) {
        ReplaceStyle(m_styles[*position], kept);
    } else {
        m_styleKeys.push_back(std::move(key));
        AppendStyle(kept);
    }
}

bool KZxStyleOverride::ClearValue(const std::wstring& category, const std::wstring& property) {
    const std::wstring key = category + property;
    if (const auto found = std::ranges::find(m_values, key, &Value::key); found != m_values.end()) {
        m_values.erase(found);
        return true;
    }
    const std::optional<std::size_t> position = PositionOfStyle(key);
    if (position)
        RemoveStyleAt(*position);
    return position.has_value();
}

bool KZxStyleOverride::ClearAllValues(const std::wstring& category) {
    std::erase_if(m_values, [&category](const Value& value) { return value.key.starts_with(category); });
    for (std::size_t position = m_styleKeys.size(); position-- > 0;) {
        if (m_styleKeys[position].starts_with(category))
            RemoveStyleAt(position);
    }
    return true;
}

void KZxStyleOverride::ReplaceOverriddenStyle(YlmRef<MzxStyle> oldStyle, YlmRef<MzxStyle> newStyle) {
    for (YlmRef<MzxStyle>& entry : m_styles) {
        if (entry == oldStyle)
            ReplaceStyle(entry, newStyle);
    }
}

std::optional<std::size_t> KZxStyleOverride::PositionOfStyle(const std::wstring& key) const {
    const auto found = std::ranges::find(m_styleKeys, key);
    if (found == m_styleKeys.end())
        return std::nullopt;
    return found - m_styleKeys.begin();
}

void KZxStyleOverride::AppendStyle(const YlmRef<MzxStyle>& style) {
    const YlmRef<MzxStyle> used = MvxStyleUtil::StyleToUseAt(this, style);
    MvxStyleUtil::ReferenceCount(m_styles, nullptr, used);
    m_styles.push_back(used);
}

void KZxStyleOverride::ReplaceStyle(YlmRef<MzxStyle>& entry, const YlmRef<MzxStyle>& style) {
    MvxStyleUtil::ReferenceCount(m_styles, entry, style);
    entry = style;
}

void KZxStyleOverride::RemoveStyleAt(std::size_t position) {
    m_styleKeys.erase(m_styleKeys.begin() + position);
    if (position >= m_styles.size())
        return;
    const YlmRef<MzxStyle> removed = m_styles[position];
    m_styles.erase(m_styles.begin() + position);
    MvxStyleUtil::ReferenceCount(m_styles, removed, nullptr);
}
