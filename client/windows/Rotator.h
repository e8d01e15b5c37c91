// Public. The rotator display window object (type 7, "Rotator"): the display's core (settings,
// rotators, slots, turning, window messages) with its window, RotatorFrame, built at Activate
// and destroyed at Deactivate, and its settings dialog. User-interface thread only.
#pragma once

#include "client/windows/RotatorCore.h"

class RotatorFrame;

class Rotator : public RotatorCore {
public:
    Rotator();
    ~Rotator() override;

    void WriteConfig() override;
    bool Configure() override;
    void Activate() override;
    void Deactivate() override;
    void Iconize(bool iconize, bool byLogger) override;
    void BringToFront() override;

    /// The window while it is open; null before Activate and once closed.
    RotatorFrame* Window() const { return m_windowOpen ? m_frame : nullptr; }

private:
    void DestroyWindow();

    RotatorFrame* m_frame = nullptr;
    bool m_windowOpen = false;   // set by the window when built, cleared when it closes
};
