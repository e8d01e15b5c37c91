// The server's only view: a form with the log list. It is the log's window (ILogSink): the log
// hands it each shown line and each status index on the writer's thread, and the view queues
// them to the user-interface thread, where the line is appended and the window icon changed.
// It also carries the View menu's three log levels.
#pragma once

#include <wx/panel.h>

#include <string>

#include "server/comms/CLog.h"

class wxListBox;
class wxCommandEvent;

class CServerView : public wxPanel, public ILogSink {
public:
    explicit CServerView(wxWindow* parent);
    ~CServerView() override;   ///< detaches from the log first

    /// User-interface thread. The first call makes the view the log's window and sets the
    /// level to information; later calls do nothing.
    void OnInitialUpdate();

    /// The View menu's log levels (user-interface thread).
    void OnLogErrors(wxCommandEvent& event);
    void OnLogInfo(wxCommandEvent& event);
    void OnLogDebug(wxCommandEvent& event);

    // ILogSink: any thread, never blocks.
    void OnLogLine(const std::string& stamp, const std::string& text) override;
    void OnSetStatus(int index) override;

    /// The lines shown so far (user-interface thread).
    unsigned LineCount() const;

private:
    void AppendLine(const std::string& line);
    void SetStatusIcon(int index);
    void ChooseLevel(int level);

    wxListBox* m_list = nullptr;
    unsigned m_lineIndex = 0;        // next free line of the list
    bool m_initialised = false;
};
