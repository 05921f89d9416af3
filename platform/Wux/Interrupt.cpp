/*
 * Keeps the process-wide state behind polled interrupts: `set_interrupt` replaces the settings and
 * clears the request flag, `request_interrupt` raises it, and `get_interrupt` combines the heeded
 * causes. Only the flag is atomic, so the settings and the disabler count need a single thread or
 * outside synchronization.
 */
#include <Wux/Interrupt.h>

#include <atomic>
#include <chrono>

namespace wux {

namespace {

using Clock = std::chrono::steady_clock;
using Milliseconds = std::chrono::duration<double, std::milli>;

struct Control {
    bool isArmed = false;
    bool heedsUser = false;
    bool heedsTimeOut = false;
    Milliseconds timeOut{0};
    Clock::time_point armedAt{};
};

constinit Control control;
constinit std::atomic<bool> isRequested = false;
int disablerCount = 0;

} // namespace

void set_interrupt(bool isArmed, double timeOut, bool heedsUser, bool heedsTimeOut) {
    control = {isArmed, heedsUser, heedsTimeOut, Milliseconds(timeOut),
               timeOut > 0 ? Clock::now() : Clock::time_point()};
    isRequested = false;
}

void request_interrupt() {
    isRequested = true;
}

// Disablers count only here; `user_interrupted` and `timed_out` still answer true while one is
// alive.
bool get_interrupt() {
    return disablerCount == 0 && ((control.heedsUser && user_interrupted()) || (control.heedsTimeOut && timed_out()));
}

bool user_interrupted() {
    return control.isArmed && isRequested;
}

bool timed_out() {
    return control.isArmed && control.timeOut.count() > 0 && Clock::now() - control.armedAt >= control.timeOut;
}

interrupt_disabler::interrupt_disabler() {
    ++disablerCount;
}

interrupt_disabler::~interrupt_disabler() {
    --disablerCount;
}

} // namespace wux
