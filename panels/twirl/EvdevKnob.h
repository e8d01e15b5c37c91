// Public. The knob on Linux: an input device read through libevdev. Open takes the device that
// the environment variable TWIRL_KNOB names, else the first /dev/input/event* device with a
// rotary dial axis (REL_DIAL, as the PowerMate and jog wheels report), waiting for one to appear
// up to the time-out. REL_DIAL values are the position changes; the device's first key is the
// push button. A reader thread of its own calls the handlers; the destructor stops it.
#pragma once

#include <atomic>
#include <string>
#include <thread>

#include "panels/twirl/KnobDevice.h"

struct libevdev;

class EvdevKnob : public KnobDevice {
public:
    EvdevKnob() = default;
    ~EvdevKnob() override;

    void SetHandlers(StepHandler onStep, ButtonHandler onButton) override;
    bool Open(int timeoutMs) override;
    std::string ErrorText() const override { return m_error; }

    /// The device path in use, once open.
    const std::string& Path() const { return m_path; }

    /// True when the device at this open descriptor has a rotary dial axis.
    static bool HasDial(libevdev* device);

private:
    /// One look for a device; true when one is open.
    bool TryOpen(int& lastErrno);
    bool Adopt(int fd, const std::string& path);
    void ReadLoop();

    StepHandler m_onStep;
    ButtonHandler m_onButton;
    std::string m_error;
    std::string m_path;
    int m_fd = -1;
    int m_wakeFd = -1;          // eventfd that stops the reader
    int m_buttonCode = -1;      // the device's first key
    libevdev* m_device = nullptr;
    std::thread m_reader;
};
