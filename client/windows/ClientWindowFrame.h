// Public. The frame of an operator window (antenna display, antenna selector, rotator display).
// For now a bare titled frame; the windows' own content comes with their own classes.
#pragma once

#include "client/app/AllFrame.h"

class ClientWindowFrame : public AllFrame {
public:
    ClientWindowFrame(const wxString& title, bool resizable, bool noActivate);
};
