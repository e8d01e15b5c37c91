// Public. The antenna display window object (type 5, "Antenna"): the display's core (settings,
// sections, lines, window messages) with its window, AntDisplayFrame, built at Activate and
// destroyed at Deactivate, and its settings dialog. User-interface thread only.
#pragma once

#include "client/windows/AntDisplayCore.h"
#include "client/windows/AntDisplayFrame.h"

class AntDisplay : public AntDisplayCore {
public:
    void WriteConfig() override;
    bool Configure() override;
    void Activate() override;
    void Deactivate() override;
    void Iconize(bool iconize, bool byLogger) override;
    void BringToFront() override;

    /// The window while it is open; null before Activate and once closed.
    AntDisplayFrame* Window() const { return m_window.Get(); }

private:
    OwnedFrame<AntDisplayFrame> m_window;
};
