#include <vexadil/units/UnitContext.h>

#include <vexadil/parser/EquationParser.h>
#include <vexadil/units/UnitManager.h>
#include <vexadil/units/UnitSystem.h>

KZxUnitContext::KZxUnitContext(const YlmRef<KZxUnitManager>& manager) : m_manager(manager) {
    SetDisplaySettings(nullptr);
}

const KZxUnitContext& KZxUnitContext::WithoutDocument() {
    static const KZxUnitContext context(nullptr);
    return context;
}

YlmRef<KZxUnitEquationParser> KZxUnitContext::Parser() const {
    return m_manager.HasTarget() ? m_manager->Parser() : nullptr;
}

YlmRef<KZxUnitSystem> KZxUnitContext::CurrentUnitSystem() const {
    if (m_system.IsNotNull() || !m_manager.HasTarget())
        return m_system;
    const KZxUnitSystemManager* systems = m_manager->System().GetTarget();
    return systems ? systems->CurrentUnitSystem() : nullptr;
}

void KZxUnitContext::SetDisplaySettings(KZxUnitDisplaySettings* settings) {
    m_settings = settings;
    if (settings || m_ownSettings)
        return;
    if (KZxUnitEquationParser* parser = Parser().GetTarget())
        m_ownSettings = parser->DisplaySettings();
}
