#include "client/shell/AllFrame.h"

#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/icon.h>

#include "client/core/ConfigManager.h"
#include "client/shell/GtkFunction.h"

namespace {

// GTK's accept-focus hint, which wx has no call for.
auto* SetAcceptFocus() {
    static auto* fn = GtkFunction<void(void* window, int setting)>("gtk_window_set_accept_focus");
    return fn;
}

auto* GetAcceptFocus() {
    static auto* fn = GtkFunction<int(void* window)>("gtk_window_get_accept_focus");
    return fn;
}

long FrameStyle(bool resizable) {
    return resizable ? wxDEFAULT_FRAME_STYLE
                     : wxDEFAULT_FRAME_STYLE & ~(wxRESIZE_BORDER | wxMAXIMIZE_BOX);
}

template <typename Fn>
void ForEachFrame(Fn fn) {
    for (wxWindow* w : wxTopLevelWindows) {
        if (auto* frame = dynamic_cast<AllFrame*>(w); frame && !frame->IsBeingDeleted()) fn(*frame);
    }
}

}  // namespace

wxIcon AllFrame::ProgramIcon() {
    wxBitmap bitmap(32, 32);
    {
        wxMemoryDC dc(bitmap);
        dc.SetBackground(*wxWHITE_BRUSH);
        dc.Clear();
        dc.SetPen(wxPen(wxColour(0, 0, 160), 3));
        dc.DrawLine(16, 4, 16, 30);
        dc.DrawLine(6, 8, 26, 8);
        dc.DrawLine(9, 14, 23, 14);
        dc.DrawLine(11, 20, 21, 20);
    }
    wxIcon icon;
    icon.CopyFromBitmap(bitmap);
    return icon;
}

AllFrame::AllFrame(const wxString& title, bool resizable, bool noActivate)
    : wxFrame(nullptr, wxID_ANY, title, wxDefaultPosition, wxDefaultSize, FrameStyle(resizable),
              "frame"),
      m_noActivate(noActivate) {
    // wxGTK would hold back the first frame of the program until the window manager has told
    // it the size of its decorations, then allocate the frame a size of nothing for a moment
    // (GTK writes a Gtk-CRITICAL line); the frames are shown at once instead. Their geometry
    // does not suffer: positions and sizes are taken from what the window manager reports.
    m_deferShow = false;
    if (ConfigManager::NoMouseFocus) ApplyNoMouseFocus();
}

void AllFrame::ApplyNoMouseFocus() {
    if (m_noActivate && SetAcceptFocus()) SetAcceptFocus()(GetHandle(), !ConfigManager::NoMouseFocus);
}

void AllFrame::NoMouseFocusChanged() {
    ForEachFrame([](AllFrame& f) { f.ApplyNoMouseFocus(); });
}

void AllFrame::FreezeAllWhereTheyAre() {
    ForEachFrame([](AllFrame& f) { f.FreezeWhereItIs(); });
}

bool AllFrame::AcceptsFocus() const {
    return GetAcceptFocus() ? GetAcceptFocus()(GetHandle()) != 0 : true;
}

bool AllFrame::RunGroupCommand(int id) {
    switch (id) {
    case ID_RESTORE_ALL: ConfigManager::Iconize(false, false); return true;
    case ID_MINIMIZE_ALL: ConfigManager::Iconize(true, false); return true;
    case ID_BRING_ALL_TO_FRONT: ConfigManager::BringToFront(); return true;
    default: return false;
    }
}

Frame::Frame(const wxString& title) : AllFrame(title, true, false) { SetIcon(ProgramIcon()); }
