// Public. The antenna display's window: one box of text lines per section, painted from the
// display's lines (text, font and colour by style); a click on a line, or beside the lines at
// its height, selects that line's antenna; window messages go to the display. The behaviour
// the operator windows share (geometry, Freeze Windows, close, window messages on the bus) is
// ClientWindowFrame's. User-interface thread only.
#pragma once

#include <vector>

#include "client/windows/AntDisplayCore.h"
#include "client/windows/ClientWindowFrame.h"

class wxGenericStaticText;
class wxMouseEvent;

class AntDisplayFrame : public ClientWindowFrame, public AntDisplayView {
public:
    /// Builds the window (not yet shown) for the display, whose settings it reads.
    AntDisplayFrame(AntDisplayCore& display, bool* windowOpen, const Geometry& geometry);
    ~AntDisplayFrame() override;

    /// The display lets the window go: nothing is reported to it any more.
    void ForgetDisplay();

    void ShowSection(size_t index) override;

    /// The control of a line (for tests and the frame's own clicks).
    wxGenericStaticText* LineControl(size_t section, size_t line) const;

protected:
    int32_t AppMessage(uint32_t message, uint32_t wParam, int32_t lParam) override;

private:
    void OnLineClick(wxMouseEvent& event);
    void OnFrameClick(wxMouseEvent& event);
    void OnClose(wxCloseEvent& event);

    AntDisplayCore* m_display;
    std::vector<std::vector<wxGenericStaticText*>> m_controls;   // by section, then line
};
