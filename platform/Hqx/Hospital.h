#pragma once

#include <Hqx/Result.h>
#include <Ylm/Ref.h>

#include <string>

/// The host's explanation of a failure.
class VEXADIL_PLATFORM_API HqxDiagnosis {
public:
    explicit HqxDiagnosis(std::wstring text = {}) : m_text(std::move(text)) {}
    virtual ~HqxDiagnosis() = default;

    const std::wstring& Text() const { return m_text; }

private:
    std::wstring m_text;
};

/// The registry of unhealthy objects. A deleted object is no patient.
class VEXADIL_PLATFORM_API HqxHospital {
public:
    /// The diagnosis may be null and stays the caller's. It replaces that of an earlier admission.
    static void AdmitPatient(const YlmRefBase& object, HqxDiagnosis* diagnosis);
    static void DischargePatient(const YlmRefBase& object);

    static bool IsPatient(const YlmRefBase& object);
    static HqxDiagnosis* DiagnosisOf(const YlmRefBase& object);
};
