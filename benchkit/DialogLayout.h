// The layout of Benchkit's small dialogs of one labelled control: the label left of the
// control, OK and Cancel below.
#pragma once

#include <wx/string.h>

class wxDialog;
class wxWindow;

void LayOutLabelledControl(wxDialog* dialog, const wxString& label, wxWindow* control);
