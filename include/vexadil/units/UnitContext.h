#pragma once

#include <vexadil/Export.h>
#include <vexadil/units/DisplaySettings.h>

#include <Ylm/Segment.h>

#include <optional>
#include <set>
#include <string>

class KZxExprTree;
class KZxReal;
class KZxUnitComplex;
class KZxUnitEquationParser;
class KZxUnitManager;
class KZxUnitSystem;

/// Lets the parser find parameters outside the fragment. The function answers null for an unknown name.
struct KZxExternalVariableLookupFunctionCtx {
    YlmRef<KZxReal> (*function)(void* data, const std::wstring& name) = nullptr;
    void* data = nullptr;
};

/// The parser's last resort for a tree whose unit is not the expected one. The function may replace the tree.
struct KZxExpressionModificationFunctionCtx {
    void (*function)(KZxExprTree*& tree, void* data, KZxUnitComplex& expectedUnit) = nullptr;
    void* data = nullptr;
};

/// What one conversion, parse or display needs to know of the document. Whatever it is given by pointer stays the
/// caller's and must outlive it.
class VEXADIL_API KZxUnitContext {
public:
    enum KZxUnitContextEquationType : std::int32_t { kParameterEquation = 0, kCurveEquation = 1 };

    /// Takes a copy of the manager's display settings. A null manager stands for no document.
    explicit KZxUnitContext(const YlmRef<KZxUnitManager>& manager);
    /// Takes no such copy.
    KZxUnitContext(const YlmRef<KZxUnitManager>& manager, const YlmRef<KZxUnitSystem>& system,
                   KZxUnitDisplaySettings* settings, KZxExternalVariableLookupFunctionCtx* lookup)
        : m_settings(settings), m_manager(manager), m_system(system), m_lookup(lookup) {}
    KZxUnitContext(const KZxUnitContext&) = default;
    KZxUnitContext& operator=(const KZxUnitContext&) = default;
    virtual ~KZxUnitContext() = default;

    /// A shared context with a null manager.
    static const KZxUnitContext& WithoutDocument();

    YlmRef<KZxUnitManager> Manager() const { return m_manager; }
    YlmRef<KZxUnitEquationParser> Parser() const;

    /// The context's own system, else the one that is current in the manager now, else null.
    YlmRef<KZxUnitSystem> CurrentUnitSystem() const;
    void SetCurrentUnitSystem(const YlmRef<KZxUnitSystem>& system) { m_system = system; }

    /// The caller's record, else the context's copy of the manager's, else null.
    KZxUnitDisplaySettings* DisplaySettings() const {
        return m_settings || !m_ownSettings ? m_settings : &*m_ownSettings;
    }
    /// Null returns to the context's copy, which is taken now if there is none yet and never refreshed.
    void SetDisplaySettings(KZxUnitDisplaySettings* settings);

    KZxExternalVariableLookupFunctionCtx* LookupFnCtx() const { return m_lookup; }
    void SetLookupFnCtx(KZxExternalVariableLookupFunctionCtx* lookup) { m_lookup = lookup; }
    KZxExpressionModificationFunctionCtx* ExprModFnCtx() const { return m_modification; }
    void SetExprModFnCtx(KZxExpressionModificationFunctionCtx* modification) { m_modification = modification; }

    /// For temporary objects: the framework's transient segment unless another has been set.
    YlmSegment* TransientSegment() const { return m_transientSegment ? m_transientSegment : Ylm::TransientSegment(); }
    void SetTransientSegment(YlmSegment* segment) { m_transientSegment = segment; }

    /// The ids of the functions that the parser must not accept.
    const std::set<int>& ExcludedFunctions() const { return m_excludedFunctions; }
    void SetExcludedFunctions(const std::set<int>& ids) { m_excludedFunctions = ids; }

    KZxUnitContextEquationType EquationType() const { return m_equationType; }
    void SetEquationType(KZxUnitContextEquationType type) { m_equationType = type; }
    bool EditValueForCurveEquation() const { return m_editValueForCurveEquation; }
    void SetEditValueForCurveEquation(bool edit) { m_editValueForCurveEquation = edit; }

private:
    KZxUnitDisplaySettings* m_settings = nullptr;
    mutable std::optional<KZxUnitDisplaySettings> m_ownSettings;
    YlmRef<KZxUnitManager> m_manager;
    YlmRef<KZxUnitSystem> m_system;
    KZxExternalVariableLookupFunctionCtx* m_lookup = nullptr;
    KZxExpressionModificationFunctionCtx* m_modification = nullptr;
    YlmSegment* m_transientSegment = nullptr;
    std::set<int> m_excludedFunctions;
    KZxUnitContextEquationType m_equationType = kParameterEquation;
    bool m_editValueForCurveEquation = false;
};
