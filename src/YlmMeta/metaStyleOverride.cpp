/*
 * Saves, loads and clones style overrides, which hold key and text pairs, style keys and
 * references to styles. The stored styles are a snapshot of the style list, taken anew after a
 * save and once the loaded references are resolved. Cloning depends on the target's segment: a
 * transient clone copies everything at once, while any other clone maps its styles first and
 * counts them in PostClone.
 */
#include <vexadil/attributes/StyleOverride.h>

#include <Ylm/Meta.h>
#include <Ylm/Segment.h>

namespace {

bool IsTransient(const KZxStyleOverride* clone) {
    const YlmSegment* segment = Ylm::SegmentOf(clone);
    // An object without a segment counts as not transient.
    return segment && segment->IsTransient();
}

} // namespace

void KZxStyleOverride::Save(YlmStream& stream) const {
    SaveBaseOnly(this, stream);
    // The count goes first because Load sizes the vector from it before reading the pairs.
    stream.Write(static_cast<std::uint32_t>(m_values.size()));
    for (const auto& [key, text] : m_values) {
        stream.Write(key);
        stream.Write(text);
    }
    YlmStreamOut(stream, m_styleKeys);
    SaveStyleRefVector(m_styles, stream);
    m_storedStyles.assign(m_styles.begin(), m_styles.end());
}

// A style is stored with its count, so loading takes none.
void KZxStyleOverride::Load(YlmStream& stream) {
    LoadBaseOnly(this, stream);
    m_values.resize(stream.ReadCount());
    for (auto& [key, text] : m_values) {
        stream.Read(key);
        stream.Read(text);
    }
    YlmStreamIn(stream, m_styleKeys);
    LoadStyleRefVector(m_styles, stream);
}

void KZxStyleOverride::FixPtrs(YlmMetaContext& context) {
    FixPtrsBaseOnly(this, context);
    YlmFixPtrs(m_styles, context);
    m_storedStyles.assign(m_styles.begin(), m_styles.end());
}

void KZxStyleOverride::CheckLoaded(YlmMetaContext& context) const {
    // Keys may outnumber styles but not the reverse: two styles with three keys pass, three styles
    // with two keys fail.
    if (m_styles.size() > m_styleKeys.size())
        context.Fail("a style override holds a style without a key");
}

HqxResult KZxStyleOverride::Clone(KZxStyleOverride* target, YlmCloneCommander* commander) const {
    CloneBaseOnly(this, target, commander);
    if (IsTransient(target)) {
        target->CopyFrom(*this);
        return {};
    }
    target->m_values = m_values;
    target->m_styleKeys = m_styleKeys;
    for (const YlmRef<MzxStyle>& style : m_styles) {
        // One entry is appended for each source style, in order, so the positions stay those of
        // the source list.
        YlmRef<MzxStyle>& entry = target->m_styles.emplace_back();
        if (MvxStyleUtil::CloneStyleReference(this, target, style, entry, commander))
            commander->CloneRef(style, entry);
    }
    return {};
}

HqxResult KZxStyleOverride::PostClone(KZxStyleOverride* source, YlmCloneCommander* commander) {
    PostCloneBaseOnly(this, source, commander);
    // A transient clone counted its styles as it took them.
    if (IsTransient(this))
        return {};
    for (const YlmRef<MzxStyle>& style : m_styles)
        MvxStyleUtil::ReferenceCount(m_styles, nullptr, style);
    return {};
}
