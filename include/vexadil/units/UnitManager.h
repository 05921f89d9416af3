#pragma once

#include <vexadil/Export.h>

#include <Ylm/Ref.h>

class KZxUnitEquationParser;
class KZxUnitSystemManager;

/// Owns a document's parser, with the display settings, and its unit systems.
class VEXADIL_API KZxUnitManager : public YlmIDed {
    YLM_DECLARE_CLASS(KZxUnitManager, YlmIDed)

    /// Finds the manager that serves an object: a node, but also a unit or a leaf of an expression.
    using LookupFunction = YlmRef<KZxUnitManager> (*)(YlmRef<YlmIDed> object);

    /// For a new document: the three predefined systems and a custom one, which is current.
    static YlmRef<KZxUnitManager> Make(YlmSegment* segment);

    explicit KZxUnitManager(const YlmStream* stream) : YlmIDed(stream) {}
    KZxUnitManager(const KZxUnitManager&) = delete;
    KZxUnitManager& operator=(const KZxUnitManager&) = delete;
    ~KZxUnitManager() override;

    YlmRef<KZxUnitEquationParser> Parser() const { return m_parser; }
    YlmRef<KZxUnitSystemManager> System() const { return m_system; }

    /// Null until the host has installed its function.
    static YlmRef<KZxUnitManager> LookupUnitManager(const YlmRef<YlmIDed>& object);
    /// Null restores the initial state.
    static void OverrideLookupFunction(LookupFunction function);

    void Save(YlmStream& stream) const;
    void Load(YlmStream& stream);
    void FixPtrs(YlmMetaContext& context);
    HqxResult Clone(KZxUnitManager* target, YlmCloneCommander* commander) const;

private:
    explicit KZxUnitManager(YlmSegment* segment);

    YlmRef<KZxUnitEquationParser> m_parser;
    YlmRef<KZxUnitSystemManager> m_system;
};
