/*
 * Keeps one shared map from object references to diagnoses, which admission fills and both queries
 * read.
 */
#include <Hqx/Hospital.h>

#include <Os/Immortal.h>

#include <unordered_map>

namespace {

struct Ward {
    std::unordered_map<YlmRefBase, HqxDiagnosis*> patients;
    std::size_t sweepAt = 64; ///< The size at which deleted patients are next cleared out.
};

} // namespace

void HqxHospital::AdmitPatient(const YlmRefBase& object, HqxDiagnosis* diagnosis) {
    Ward& ward = Os::Immortal<Ward>();
    if (ward.patients.size() >= ward.sweepAt) {
        // Deleted objects stay in the map until this sweep, so lookups must test the target
        // themselves.
        std::erase_if(ward.patients, [](const auto& patient) { return !patient.first.HasTarget(); });
        // With 50 survivors the next sweep waits for 100 entries; with 10 it stays at 64.
        ward.sweepAt = std::max(ward.sweepAt, 2 * ward.patients.size());
    }
    ward.patients[object] = diagnosis;
}

void HqxHospital::DischargePatient(const YlmRefBase& object) {
    if (auto& patients = Os::Immortal<Ward>().patients; !patients.empty())
        patients.erase(object);
}

bool HqxHospital::IsPatient(const YlmRefBase& object) {
    return object.HasTarget() && Os::Immortal<Ward>().patients.contains(object);
}

HqxDiagnosis* HqxHospital::DiagnosisOf(const YlmRefBase& object) {
    // Null also means a patient admitted without a diagnosis.
    return IsPatient(object) ? Os::Immortal<Ward>().patients.at(object) : nullptr;
}
