#include <vexadil/graph/Fragment.h>

#include <vexadil/object/Node.h>

#include <algorithm>

namespace {

auto FindByValue(const KZxDiagnosisMap& map, const HqxDiagnosis* diagnosis) {
    return std::find_if(map.begin(), map.end(), [=](const auto& entry) { return entry.second == diagnosis; });
}

} // namespace

void KZxFragment::CreateDiagnosisMap() {
    if (!m_diagnosisMap)
        m_diagnosisMap = new KZxDiagnosisMap;
}

void KZxFragment::CreateSubfragmentDiagnosisMap() {
    if (!IsRoot())
        CreateDiagnosisMap();
}

void KZxFragment::DestroySubfragmentDiagnosisMap() {
    delete std::exchange(m_diagnosisMap, nullptr);
}

KZxDiagnosisMap* KZxFragment::GetSubfragmentDiagnosisMap() const {
    return IsRoot() ? nullptr : m_diagnosisMap;
}

void KZxFragment::AddDiagnosis(YlmRef<KZxNode> node, HqxDiagnosis* diagnosis) {
    if (m_diagnosisMap && node.HasTarget())
        (*m_diagnosisMap)[node->GetNodeId()] = diagnosis;
}

HqxDiagnosis* KZxFragment::FindDiagnosis(YlmRef<KZxNode> node) const {
    if (!m_diagnosisMap || !node.HasTarget())
        return nullptr;
    const auto entry = m_diagnosisMap->find(node->GetNodeId());
    return entry == m_diagnosisMap->end() ? nullptr : entry->second;
}

bool KZxFragment::HasDiagnosis(HqxDiagnosis* diagnosis) const {
    return diagnosis && m_diagnosisMap && FindByValue(*m_diagnosisMap, diagnosis) != m_diagnosisMap->end();
}

void KZxFragment::RemoveDiagnosis(HqxDiagnosis* diagnosis) {
    if (!m_diagnosisMap)
        return;
    if (const auto entry = FindByValue(*m_diagnosisMap, diagnosis); entry != m_diagnosisMap->end())
        m_diagnosisMap->erase(entry->first);
}
