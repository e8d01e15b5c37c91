// Public. The rotator display's azimuth dial: a compass picture with one pointer per shown
// rotator (heading line with a tail, a thick bar toward the rotator's own direction, further
// lobes, translucent beam-width wedges) and a shaded sector the rotators cannot reach. It reads
// the display's pointer slots, which it does not own, and repaints when its owner refreshes it;
// it has no input handling of its own. User-interface thread only.
#pragma once

#include <wx/bitmap.h>
#include <wx/colour.h>
#include <wx/window.h>

#include "client/windows/RotatorCore.h"

class wxDC;
class wxPaintEvent;
class wxSizeEvent;

class Compass : public wxWindow {
public:
    /// The picture sizes there are, in pixels.
    static constexpr int kPictureSizes[] = {240, 320, 360, 480, 640, 960, 1440, 1920};

    /// `slots` and `shownCount` belong to the rotator display and outlive the control.
    Compass(wxWindow* parent, const wxBitmap& picture, const PointerSlot* slots,
            const int* shownCount, const wxColour (&colours)[4], int pointerLength);

    /// Draws the picture and the pointers; the paint handler and the tests call it.
    void Draw(wxDC& dc) const;

    /// The picture size for a "compass" setting 1 to 3 on a screen of so many pixels per inch.
    static int PictureSize(int compass, int ppi);
    /// The compass picture of the settings ("compass" 1 to 3: "Compass/compass_<size>.png" in the
    /// working folder, else beside the program; 4: "compassfile"), or the replacement picture
    /// when it cannot be loaded.
    static wxBitmap LoadPicture(int compass, const std::string& customFile, int ppi);
    /// The black 200 x 200 picture that says "Compass file not found".
    static wxBitmap MissingPicture();

private:
    void OnPaint(wxPaintEvent& event);
    void OnSize(wxSizeEvent& event);
    void DrawPointer(wxDC& dc, int slot, int bearing, int length, int tail, bool bar) const;

    wxBitmap m_picture;
    const PointerSlot* m_slots;
    const int* m_shownCount;
    wxColour m_colours[4];
    double m_pointerRatio;
};
