#include "server/app/CServerView.h"

#include <wx/frame.h>
#include <wx/listctrl.h>
#include <wx/menu.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "platform/Time.h"
#include "server/app/CServerFrame.h"
#include "server/app/ServerIcons.h"

namespace {

// Log texts are bytes: mostly UTF-8, but names from a configuration file or a client may be
// anything. Shown as Latin-1 where they are not UTF-8, so no line ever vanishes.
wxString ToDisplay(const std::string& text) {
    wxString s = wxString::FromUTF8(text.data(), text.size());
    if (s.empty() && !text.empty()) s = wxString(text.data(), wxConvISO8859_1, text.size());
    return s;
}

}  // namespace

// The log list: one column of text drawn from the view's lines as rows come into sight. Its
// width follows the widest line; only lines longer than any before are measured.
class CLogList : public wxListCtrl {
public:
    CLogList(wxWindow* parent, const LogLineBuffer& lines)
        : wxListCtrl(parent, 1000, wxDefaultPosition, wxSize(640, 360),
                     wxLC_REPORT | wxLC_VIRTUAL | wxLC_NO_HEADER | wxLC_SINGLE_SEL),
          m_lines(lines) {
        AppendColumn(wxString());
    }

    /// The buffer took these lines: show them and scroll to the newest.
    void Added(const std::vector<std::string>& added) {
        for (const std::string& line : added) {
            if (line.size() <= m_longest) continue;
            m_longest = line.size();
            m_width = std::max(m_width, GetTextExtent(ToDisplay(line)).GetWidth() + kMargin);
        }
        if (m_width > GetColumnWidth(0)) SetColumnWidth(0, m_width);
        SetItemCount(static_cast<long>(m_lines.Count()));
        if (m_lines.Count() > 0) EnsureVisible(static_cast<long>(m_lines.Count()) - 1);
        Refresh();
    }

private:
    static constexpr int kMargin = 16;
    wxString OnGetItemText(long item, long /*column*/) const override {
        if (item < 0 || size_t(item) >= m_lines.Count()) return wxString();
        return ToDisplay(m_lines.At(size_t(item)));
    }

    const LogLineBuffer& m_lines;
    size_t m_longest = 0;   // characters of the longest line measured
    int m_width = 0;
};

CServerView::CServerView(wxWindow* parent) : wxPanel(parent, wxID_ANY) {
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(new wxStaticText(this, wxID_ANY, "Log"), 0, wxLEFT | wxRIGHT | wxTOP, 6);
    m_list = new CLogList(this, m_lines);
    sizer->Add(m_list, 1, wxEXPAND | wxALL, 6);
    SetSizer(sizer);
    m_appendTimer.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { AppendQueuedLines(); });
}

CServerView::~CServerView() {
    // After this returns the log no longer calls us; queued lines die with the handler.
    if (m_initialised) theLog.DetachWindow(this);
    m_appendTimer.Stop();
}

void CServerView::OnInitialUpdate() {
    if (m_initialised) return;
    m_initialised = true;
    theLog.SetWindow(this);
    ChooseLevel(CLog::kInfo);
}

void CServerView::OnLogErrors(wxCommandEvent&) { ChooseLevel(CLog::kError); }
void CServerView::OnLogInfo(wxCommandEvent&) { ChooseLevel(CLog::kInfo); }
void CServerView::OnLogDebug(wxCommandEvent&) { ChooseLevel(CLog::kDebug); }

void CServerView::ChooseLevel(int level) {
    if (auto* frame = wxDynamicCast(wxGetTopLevelParent(this), wxFrame)) {
        if (wxMenuBar* bar = frame->GetMenuBar()) {
            const int ids[] = {ID_LOG_ERRORS, ID_LOG_INFO, ID_LOG_DEBUG};
            for (int i = 0; i < 3; ++i)
                if (bar->FindItem(ids[i])) bar->Check(ids[i], i == level);
        }
    }
    theLog.SetLevel(level);
}

void CServerView::OnLogLine(const std::string& stamp, const std::string& text) {
    if (m_lines.Push(stamp + " " + text)) CallAfter([this] { ScheduleAppend(); });
}

void CServerView::OnSetStatus(int index) {
    CallAfter([this, index] { SetStatusIcon(index); });
}

unsigned CServerView::LineCount() const { return static_cast<unsigned>(m_lines.Count()); }

std::string CServerView::LineAt(unsigned i) const {
    return i < m_lines.Count() ? m_list->GetItemText(long(i)).utf8_string() : std::string();
}

void CServerView::ScheduleAppend() {
    const uint64_t since = platform::TickMs() - m_lastAppendMs;
    if (since >= uint64_t(kRefreshMs)) AppendQueuedLines();
    else if (!m_appendTimer.IsRunning()) m_appendTimer.StartOnce(kRefreshMs - int(since));
}

void CServerView::AppendQueuedLines() {
    m_lastAppendMs = platform::TickMs();
    m_list->Added(m_lines.Flush());
}

void CServerView::SetStatusIcon(int index) {
    if (auto* frame = wxDynamicCast(wxGetTopLevelParent(this), wxTopLevelWindow))
        frame->SetIcons(ServerStatusIcons(index));
}
