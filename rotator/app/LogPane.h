// LogPane: the program's log target. Every line goes into the window's read-only text pane
// and, with the same time stamp, to standard error. User-interface thread only.
#pragma once

#include <wx/log.h>

class wxTextCtrl;

class LogPane : public wxLog {
public:
    explicit LogPane(wxTextCtrl* text) : m_text(text) {}
    /// The window is going: further lines go to standard error only.
    void Detach() { m_text = nullptr; }

protected:
    void DoLogTextAtLevel(wxLogLevel level, const wxString& msg) override;

private:
    wxTextCtrl* m_text;
};
