#pragma once

#include <Os/Export.h>

#include <cfenv>

#ifdef __SSE2__
#include <xmmintrin.h>
#endif

namespace Os {

#ifdef __SSE2__
/// An operand was denormal. The C library has no name for it; the other faults are its `FE_` bits.
constexpr int kDenormalOperand = _MM_EXCEPT_DENORM;
#else
constexpr int kDenormalOperand = 0;
#endif

/// Every floating-point condition but the inexact result.
constexpr int kFloatFaults = FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW | FE_UNDERFLOW | kDenormalOperand;

/// The faults that raise a signal on this thread. Unless the host has asked for it there are none.
inline int UnmaskedFloatFaults() {
#ifdef __SSE2__
    constexpr int kMaskShift = 7;
    return ~static_cast<int>(_mm_getcsr() >> kMaskShift) & kFloatFaults;
#else
    return fegetexcept() & kFloatFaults;
#endif
}

/// While it lives, floating-point faults are noted and raise no signal. It leaves the thread's masks and flags as it
/// found them. Pass operands and results through volatile variables, or the compiler may move the arithmetic out.
class VEXADIL_PLATFORM_API FloatFaultTrap {
public:
    FloatFaultTrap();
    ~FloatFaultTrap();
    FloatFaultTrap(const FloatFaultTrap&) = delete;
    FloatFaultTrap& operator=(const FloatFaultTrap&) = delete;

    /// Those that have occurred so far.
    int Raised() const;
    /// Those of them that would have raised a signal.
    int Caught() const { return Raised() & m_unmasked; }

private:
    int m_unmasked = UnmaskedFloatFaults();
    std::fenv_t m_saved{};
};

} // namespace Os
