#include <vexadil/compute/Interrupter.h>

#include <Qix/ProgressUtil.h>
#include <Ylm/Interface.h>

namespace KZxFragmentUtil {

namespace {

KZxFragmentInterrupter* currentInterrupter = nullptr;

void Arm(bool isArmed, double timeOut) {
    wux::set_interrupt(isArmed, timeOut, true, true);
    // Looked up each time: the lookup is cheap, and a remembered interface could be gone.
    if (auto* progress = Ylm::FindInterface<QixProgressUtil>(Ylm::StaticInterfaceSet()))
        progress->SetInterruptible(isArmed);
}

} // namespace

std::int32_t KZxFragmentInterrupter::m_refCnt = 0;
bool KZxFragmentInterrupter::m_bEnabled = true;

KZxFragmentInterrupter::KZxFragmentInterrupter(std::uint32_t timeOut) {
    if (!currentInterrupter) {
        currentInterrupter = this;
        Arm(true, timeOut);
    }
    ++m_refCnt;
}

KZxFragmentInterrupter::~KZxFragmentInterrupter() {
    if (--m_refCnt <= 0) {
        currentInterrupter = nullptr;
        Arm(false, 0.0);
    }
}

KZxFragmentInterrupter* KZxFragmentInterrupter::GetFragmentInterrupter() {
    return currentInterrupter;
}

KZxFragmentInterrupterDisabler::KZxFragmentInterrupterDisabler() {
    if (currentInterrupter) {
        m_wasEnabled = currentInterrupter->Enabled();
        currentInterrupter->Enable(false);
    }
}

KZxFragmentInterrupterDisabler::~KZxFragmentInterrupterDisabler() {
    if (currentInterrupter && m_wasEnabled)
        currentInterrupter->Enable(true);
}

} // namespace KZxFragmentUtil
