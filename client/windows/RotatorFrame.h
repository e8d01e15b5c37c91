// Public. The rotator display's window: the compass with an optional legend of the rotators'
// names, the digital heading (a label, or an entry field with a rotate button), the direction
// buttons and the rotator selection buttons, arranged by the settings; the heading and the
// rotator's name in the title. It draws the display's pointer slots and hands every request to
// turn to the display. The behaviour the operator windows share (geometry, Freeze Windows,
// close, window messages on the bus) is ClientWindowFrame's. User-interface thread only.
#pragma once

#include <vector>

#include "client/windows/ClientWindowFrame.h"
#include "client/windows/RotatorCore.h"

class Button;
class Compass;
class wxCheckBox;
class wxMouseEvent;
class wxStaticText;
class wxTextCtrl;
class wxWindow;

class RotatorFrame : public ClientWindowFrame, public RotatorView {
public:
    static constexpr int kSelectionIds = 2000;
    static constexpr int kDirectionIds = 3000;

    /// Builds the window (hidden) for the display; the settings are copied.
    RotatorFrame(RotatorCore& display, bool* windowOpen, const Geometry& geometry);
    ~RotatorFrame() override;

    /// The display lets the window go: nothing is reported to it any more.
    void ForgetDisplay();

    void ShowSlot(int j) override;
    void UpdateDisplay() override;
    void ClearDisplay() override;
    void BlankSelectionButtons() override;
    void LabelSelectionButton(int index, const std::string& label) override;
    int CheckedSlots() const override;
    std::string Title() const override;

    /// The heading a click at (x, y) on a compass of this size asks for (0 to 360).
    static int ClickHeading(int x, int y, int width, int height);

    // The controls, for tests (null when the settings leave them out).
    Compass* CompassControl() const { return m_compass; }
    wxTextCtrl* DigitalEntry() const { return m_entry; }
    wxStaticText* DigitalLabel() const { return m_digitalLabel; }
    Button* RotateButton() const { return m_rotate; }
    const std::vector<Button*>& DirectionButtons() const { return m_direction; }
    const std::vector<Button*>& SelectionButtons() const { return m_selection; }
    wxStaticText* NameLabel(int i) const { return m_names[i]; }
    wxWindow* LegendMarker(int i) const { return m_markers[i]; }

protected:
    int32_t AppMessage(uint32_t message, uint32_t wParam, int32_t lParam) override;

private:
    wxSizer* BuildCompass();
    wxSizer* BuildDigital();
    wxSizer* BuildDirectionButtons();
    wxSizer* BuildSelectionButtons();
    void OnCompassClick(wxMouseEvent& event);
    void OnDigitalEntry(wxCommandEvent& event);
    void OnDirectionButton(wxCommandEvent& event);
    void OnSelectionButton(wxCommandEvent& event);
    void OnLegendCheck(wxCommandEvent& event);
    void OnClose(wxCloseEvent& event);
    void SetDigital(const wxString& text);
    void AfterInput();

    RotatorCore* m_display;
    RotatorSettings m_settings;
    Compass* m_compass = nullptr;
    wxStaticText* m_names[4] = {};
    wxWindow* m_markers[4] = {};
    bool m_checkMarkers = false;
    wxTextCtrl* m_entry = nullptr;
    wxStaticText* m_digitalLabel = nullptr;
    Button* m_rotate = nullptr;
    std::vector<Button*> m_direction;
    std::vector<Button*> m_selection;
    int m_digitalValue = 0;
};
