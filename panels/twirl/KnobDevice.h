// Public. The knob that Twirl turns: a rotary encoder with a push button. Open waits for a device
// up to a time-out; from then on the device calls its handlers on a thread of its own (the
// program hands them to its user-interface thread). Implemented for Linux input devices by
// EvdevKnob; tests use a fake.
#pragma once

#include <functional>
#include <string>

class KnobDevice {
public:
    /// A movement: the signed change of the encoder's position, in steps.
    using StepHandler = std::function<void(int positionChange)>;
    /// The push button went down (true) or up (false).
    using ButtonHandler = std::function<void(bool pressed)>;

    virtual ~KnobDevice() = default;
    /// Set before Open.
    virtual void SetHandlers(StepHandler onStep, ButtonHandler onButton) = 0;
    /// Waits up to timeoutMs for a knob and starts delivering its events; false on failure,
    /// with the reason in ErrorText.
    virtual bool Open(int timeoutMs) = 0;
    /// Why Open failed, as the system words it.
    virtual std::string ErrorText() const = 0;
};
