#pragma once

#include <vexadil/graph/State.h>

/// A state that holds a parameter's value.
class VEXADIL_API KZxVariable : public KZxState {
    YLM_DECLARE_CLASS(KZxVariable, KZxState)

    /// Bits of the object's flag word.
    static constexpr std::uint32_t kReferenceValue = 0x1000000;
    static constexpr std::uint32_t kExportedParameter = 0x2000000;

    KZxVariable() = default;
    /// The new state is passable.
    explicit KZxVariable(const YlmRef<KZxFragment>& fragment);
    explicit KZxVariable(const YlmStream* stream) : KZxState(stream) {}

    /// The host's export interface hears of changes to an exported parameter.
    bool IsExportedParameter() const { return IsFlagOn(kExportedParameter); }
    void SetExportedParameter(bool isExported) { SwitchFlag(kExportedParameter, isExported); }

    void Dump_Attributes(YlmDumpAttrs& attributes) override;

    void LoadMigrate(YlmStream& stream);
};
