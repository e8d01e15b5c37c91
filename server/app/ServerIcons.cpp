#include "server/app/ServerIcons.h"

#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/icon.h>
#include <wx/image.h>

namespace {

// Colour of the mast and the badge of each status.
struct StatusLook {
    unsigned char r, g, b;
};
constexpr StatusLook kLooks[] = {
    {0x1f, 0x8a, 0x3c},   // 0: all switches operational
    {0xe0, 0x9a, 0x10},   // 1: a switch is not operational
    {0xc8, 0x20, 0x20},   // 2: a switch is not operational
};
constexpr int kSizes[] = {16, 32};

wxIcon DrawIcon(const StatusLook& look, int size) {
    wxBitmap bmp(size, size, 32);
    {
        wxMemoryDC dc(bmp);
        dc.SetBackground(*wxWHITE_BRUSH);
        dc.Clear();
        const wxColour colour(look.r, look.g, look.b);
        dc.SetBrush(wxBrush(colour));
        dc.SetPen(wxPen(colour));
        dc.DrawRoundedRectangle(0, 0, size, size, size / 5.0);
        // A mast with two elements: the switched antenna.
        dc.SetPen(wxPen(*wxWHITE, size >= 32 ? 3 : 1));
        const int mid = size / 2;
        dc.DrawLine(mid, size / 6, mid, size - size / 6);
        dc.DrawLine(size / 5, size / 3, size - size / 5, size / 3);
        dc.DrawLine(size / 4, size / 2, size - size / 4, size / 2);
        dc.SelectObject(wxNullBitmap);
    }
    wxIcon icon;
    icon.CopyFromBitmap(bmp);
    return icon;
}

}  // namespace

wxIconBundle ServerStatusIcons(int index) {
    if (index < 0 || index > 2) index = 2;
    wxIconBundle bundle;
    for (int size : kSizes) bundle.AddIcon(DrawIcon(kLooks[index], size));
    return bundle;
}
