#pragma once

#include <vexadil/Export.h>

#include <Wux/Interrupt.h>

#include <cstdint>

namespace KZxFragmentUtil {

/// Lets the user, or a time-out, interrupt computes while it lives. Only the outermost one arms the control.
class VEXADIL_API KZxFragmentInterrupter {
public:
    /// In milliseconds; 0 is none.
    explicit KZxFragmentInterrupter(std::uint32_t timeOut = 0);
    virtual ~KZxFragmentInterrupter();
    KZxFragmentInterrupter(const KZxFragmentInterrupter&) = delete;
    KZxFragmentInterrupter& operator=(const KZxFragmentInterrupter&) = delete;

    /// The one that armed the control, or null.
    static KZxFragmentInterrupter* GetFragmentInterrupter();

    /// What the compute loop polls before each node. False while not enabled.
    bool GetInterrupt() const { return m_bEnabled && wux::get_interrupt(); }
    bool TimedOut() const { return wux::timed_out(); }
    bool UserInterrupted() const { return wux::user_interrupted(); }
    /// The setting outlasts the interrupter.
    void Enable(bool enable) { m_bEnabled = enable; }
    bool Enabled() const { return m_bEnabled; }

    static std::int32_t m_refCnt;
    static bool m_bEnabled;
};

/// Holds interrupts off for a scope.
class VEXADIL_API KZxFragmentInterrupterDisabler {
public:
    KZxFragmentInterrupterDisabler();
    ~KZxFragmentInterrupterDisabler();

private:
    bool m_wasEnabled = false;
    wux::interrupt_disabler m_mathDisabler;
};

} // namespace KZxFragmentUtil
