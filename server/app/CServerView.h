// The server's only view: a form with the log list. It is the log's window (ILogSink): the log
// hands it each shown line and each status index on the writer's thread, and the view queues
// them to the user-interface thread, where the window icon is changed and the lines queued
// meanwhile are appended in one go, at most kRefreshMs apart: a busy station logs a line per
// selection, and redrawing the list for each would take the processor from the worker that
// switches the antennas. The list shows the newest LogLineBuffer::kMaxLines lines; it draws
// only the rows in sight, so a line costs the same however long the list is.
// It also carries the View menu's three log levels.
#pragma once

#include <wx/panel.h>
#include <wx/timer.h>

#include <cstdint>
#include <string>

#include "server/app/LogLineBuffer.h"
#include "server/log/CLog.h"

class CLogList;
class wxCommandEvent;

class CServerView : public wxPanel, public ILogSink {
public:
    static constexpr int kRefreshMs = 250;   ///< least time between two appends to the list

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

    /// The lines shown (user-interface thread).
    unsigned LineCount() const;
    /// A shown line with its time stamp, oldest first (user-interface thread).
    std::string LineAt(unsigned i) const;

private:
    /// Appends the queued lines now, or when kRefreshMs have passed since the last append.
    void ScheduleAppend();
    void AppendQueuedLines();
    void SetStatusIcon(int index);
    void ChooseLevel(int level);

    CLogList* m_list = nullptr;
    LogLineBuffer m_lines;
    wxTimer m_appendTimer;
    uint64_t m_lastAppendMs = 0;
    bool m_initialised = false;
};
