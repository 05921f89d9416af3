/*
 * Swaps the thread's floating-point environment for a quiet one and back.
 */
#include <Os/FloatFaults.h>

namespace Os {

FloatFaultTrap::FloatFaultTrap() {
    // Clears the flags and masks the traps, so m_unmasked must be initialised before this runs.
    std::feholdexcept(&m_saved);
}

FloatFaultTrap::~FloatFaultTrap() {
    std::fesetenv(&m_saved);
}

int FloatFaultTrap::Raised() const {
    int raised = std::fetestexcept(FE_ALL_EXCEPT);
#ifdef __SSE2__
    raised |= static_cast<int>(_mm_getcsr()) & kDenormalOperand;
#endif
    return raised & kFloatFaults;
}

} // namespace Os
