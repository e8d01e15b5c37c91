// Internal. The client's log target: every line, in the toolkit's standard format (time of day,
// "Error: " before errors), goes to standard error and to the main window's log pane while that
// pane exists. Also routes the core's and the JSON library's lines into wxLog.
#pragma once

#include <type_traits>  // wx/weakref.h needs it first

#include <wx/log.h>
#include <wx/textctrl.h>
#include <wx/weakref.h>

class ClientLogTarget : public wxLog {
public:
    explicit ClientLogTarget(wxTextCtrl* pane) : m_pane(pane) {}

    /// Forwards ClientLog and the JSON library's lines to wxLog.
    static void InstallCoreSinks();

protected:
    void DoLogText(const wxString& msg) override;

private:
    wxWeakRef<wxTextCtrl> m_pane;   // null once the pane is destroyed
};
