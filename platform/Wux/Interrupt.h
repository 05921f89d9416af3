#pragma once

#include <Os/Export.h>

/// The control with which long computations are cut short. They poll it; nothing is stopped by force.
namespace wux {

/// Arms or disarms the control, and forgets an earlier request. The time-out is in milliseconds from now; 0 is none.
/// The last two say which of the causes `get_interrupt` heeds.
VEXADIL_PLATFORM_API void set_interrupt(bool isArmed, double timeOut, bool heedsUser, bool heedsTimeOut);
/// The user asks for an interrupt. Any thread, or a signal handler, may call it.
VEXADIL_PLATFORM_API void request_interrupt();

/// Whether the computation should stop. False while disarmed or disabled.
VEXADIL_PLATFORM_API bool get_interrupt();
VEXADIL_PLATFORM_API bool user_interrupted();
VEXADIL_PLATFORM_API bool timed_out();

/// Holds interrupts off for a scope. They nest.
class VEXADIL_PLATFORM_API interrupt_disabler {
public:
    interrupt_disabler();
    ~interrupt_disabler();
    interrupt_disabler(const interrupt_disabler&) = delete;
    interrupt_disabler& operator=(const interrupt_disabler&) = delete;
};

} // namespace wux
