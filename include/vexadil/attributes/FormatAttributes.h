/*
 * Two attributes that each attach one small value to their owner: a length format and a GUID. The
 * value is given on construction, or else comes from a stream, where the constructor serves the
 * base and Load is a separate step. The format has no setter here, while the GUID can be replaced
 * at any time.
 */
#pragma once

#include <vexadil/object/Attribute.h>
#include <vexadil/units/DisplaySettings.h>

/// Overrides how the parameter that carries it shows an English length. The value is stored in 16 bits.
class VEXADIL_API KZxDimFormatOverrideAttr : public KZxAttribute {
    YLM_DECLARE_CLASS(KZxDimFormatOverrideAttr, KZxAttribute)

    KZxDimFormatOverrideAttr(YlmRef<KZxObject> owner, KZxUnit::EnglishLengthDisplay display)
        : KZxAttribute(owner), m_display(display) {}
    explicit KZxDimFormatOverrideAttr(const YlmStream* stream) : KZxAttribute(stream) {}

    void Save(YlmStream& stream) const;
    void Load(YlmStream& stream);
    HqxResult Clone(KZxDimFormatOverrideAttr* target, YlmCloneCommander* commander) const;

private:
    // The stream constructor leaves this default in place until Load runs.
    KZxUnit::EnglishLengthDisplay m_display = KZxUnit::kDecimalLength;
};

/// The export status of the parameter that carries it.
class VEXADIL_API KZxExportStatusAttr : public KZxAttribute {
    YLM_DECLARE_CLASS(KZxExportStatusAttr, KZxAttribute)

    KZxExportStatusAttr(YlmRef<KZxObject> owner, const HqxGUID& stateId) : KZxAttribute(owner), m_stateId(stateId) {}
    explicit KZxExportStatusAttr(const YlmStream* stream) : KZxAttribute(stream) {}

    // The reference points into the attribute, so it shows a later SetStateID and must not outlive
    // the attribute.
    const HqxGUID& GetStateID() const { return m_stateId; }
    void SetStateID(const HqxGUID& stateId) { m_stateId = stateId; }

    void Save(YlmStream& stream) const;
    void Load(YlmStream& stream);
    HqxResult Clone(KZxExportStatusAttr* target, YlmCloneCommander* commander) const;

private:
    HqxGUID m_stateId;
};
