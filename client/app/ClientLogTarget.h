// Internal. The client's log target: every line, in the toolkit's standard format (time of day,
// "Error: " before errors), goes to standard error and to the main window's log pane while that
// pane exists. The pane keeps the newest kMaxLines lines: anything on the session bus can make the
// client log (an invalid window message is one line each), and a pane that only grew would hold
// the memory for good. Also routes the core's and the JSON library's lines into wxLog.
#pragma once

#include <type_traits>  // wx/weakref.h needs it first

#include <cstddef>
#include <deque>

#include <wx/log.h>
#include <wx/textctrl.h>
#include <wx/weakref.h>

class ClientLogTarget : public wxLog {
public:
    static constexpr std::size_t kMaxLines = 10000;

    explicit ClientLogTarget(wxTextCtrl* pane) : m_pane(pane) {}

    /// Forwards ClientLog and the JSON library's lines to wxLog.
    static void InstallCoreSinks();

protected:
    void DoLogText(const wxString& msg) override;

private:
    wxWeakRef<wxTextCtrl> m_pane;   // null once the pane is destroyed
    std::deque<long> m_lineLengths;  // the pane's lines, oldest first, each with its line end
};
