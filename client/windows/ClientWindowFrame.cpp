#include "client/windows/ClientWindowFrame.h"

ClientWindowFrame::ClientWindowFrame(const wxString& title, bool resizable, bool noActivate)
    : AllFrame(title, resizable, noActivate) {}
