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
        try {
            Arm(true, timeOut);
        } catch (...) {
            // No destructor runs for this one, so nothing else would disarm the control.
            currentInterrupter = nullptr;
            wux::set_interrupt(false, 0.0, true, true);
            throw;
        }
    }
    ++m_refCnt;
}

KZxFragmentInterrupter::~KZxFragmentInterrupter() {
    if (--m_refCnt > 0)
        return;
    currentInterrupter = nullptr;
    try {
        Arm(false, 0.0);
    } catch (...) {
        // A destructor cannot pass the host's exception on, and the compute that ends here has its own outcome.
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
