/*
 * Each log line goes to standard error, flushed at once, and to the attached text pane.
 */
#include "rotator/app/LogPane.h"

#include <wx/textctrl.h>

#include <cstdio>

void LogPane::DoLogTextAtLevel(wxLogLevel level, const wxString& msg) {
    const wxScopedCharBuffer utf8 = msg.utf8_str();
    std::fprintf(stderr, "%s\n", utf8.data());
    std::fflush(stderr);
    if (m_text) m_text->AppendText(msg + "\n");
}
