// Public. The rotator display window object (type 7, "Rotator"): the display's core (settings,
// rotators, slots, turning, window messages) with its window, RotatorFrame, built at Activate
// and destroyed at Deactivate, and its settings dialog. User-interface thread only.
#pragma once

#include "client/windows/RotatorCore.h"
#include "client/windows/RotatorFrame.h"

class Rotator : public RotatorCore {
public:
    void WriteConfig() override;
    bool Configure() override;
    void Activate() override;
    void Deactivate() override;
    void Iconize(bool iconize, bool byLogger) override;
    void BringToFront() override;

    /// The window while it is open; null before Activate and once closed.
    RotatorFrame* Window() const { return m_window.Get(); }

private:
    OwnedFrame<RotatorFrame> m_window;
};
