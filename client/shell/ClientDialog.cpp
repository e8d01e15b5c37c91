#include "client/shell/ClientDialog.h"

ClientDialog::ClientDialog(wxWindow* parent, wxWindowID id, const wxString& title,
                           const wxPoint& pos, const wxSize& size, long style)
    : wxDialog(parent, id, title, pos, size, style) {
    // wxGTK would hold a dialog back until the window manager has told it the size of its
    // decorations and meanwhile allocate it a size of nothing; while no window of the program
    // knows them yet (a window manager slow to answer on a loaded machine), the controls are
    // laid out into that and GTK complains about every spin control squeezed (Gtk-CRITICAL
    // lines). Shown at once, a dialog keeps the size it was given; the toolkit grows it by its
    // decorations once they are known, as it does the frames.
    m_deferShow = false;
}
