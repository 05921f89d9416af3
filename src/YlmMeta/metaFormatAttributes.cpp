/*
 * Stores, reloads and clones two small attributes that each add one value to their base part. The
 * base part is handled first in every step, and Load reads back what Save wrote.
 */
#include <vexadil/attributes/FormatAttributes.h>

#include <Ylm/Meta.h>

void KZxDimFormatOverrideAttr::Save(YlmStream& stream) const {
    SaveBaseOnly(this, stream);
    // Kept in 16 bits, although KZxExprNumeric stores the same enum in 32, so Load must read this
    // width too.
    stream.Write(static_cast<std::int16_t>(m_display));
}

void KZxDimFormatOverrideAttr::Load(YlmStream& stream) {
    LoadBaseOnly(this, stream);
    m_display = static_cast<KZxUnit::EnglishLengthDisplay>(stream.Read<std::int16_t>());
}

HqxResult KZxDimFormatOverrideAttr::Clone(KZxDimFormatOverrideAttr* target, YlmCloneCommander* commander) const {
    CloneBaseOnly(this, target, commander);
    target->m_display = m_display;
    return {};
}

void KZxExportStatusAttr::Save(YlmStream& stream) const {
    SaveBaseOnly(this, stream);
    stream.Write(m_stateId);
}

void KZxExportStatusAttr::Load(YlmStream& stream) {
    LoadBaseOnly(this, stream);
    stream.Read(m_stateId);
}

HqxResult KZxExportStatusAttr::Clone(KZxExportStatusAttr* target, YlmCloneCommander* commander) const {
    CloneBaseOnly(this, target, commander);
    target->m_stateId = m_stateId;
    return {};
}
