#include "server/app/CServerView.h"

#include <wx/frame.h>
#include <wx/listbox.h>
#include <wx/menu.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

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

CServerView::CServerView(wxWindow* parent) : wxPanel(parent, wxID_ANY) {
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(new wxStaticText(this, wxID_ANY, "Log"), 0, wxLEFT | wxRIGHT | wxTOP, 6);
    m_list = new wxListBox(this, 1000, wxDefaultPosition, wxSize(640, 360), 0, nullptr,
                           wxLB_SINGLE | wxLB_ALWAYS_SB | wxHSCROLL);
    sizer->Add(m_list, 1, wxEXPAND | wxALL, 6);
    SetSizer(sizer);
}

CServerView::~CServerView() {
    // After this returns the log no longer calls us; queued lines die with the handler.
    if (m_initialised) theLog.SetWindow(nullptr);
}

void CServerView::OnInitialUpdate() {
    if (m_initialised) return;
    m_initialised = true;
    m_lineIndex = 0;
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
    CallAfter([this, line = stamp + " " + text] { AppendLine(line); });
}

void CServerView::OnSetStatus(int index) {
    CallAfter([this, index] { SetStatusIcon(index); });
}

unsigned CServerView::LineCount() const { return m_lineIndex; }

void CServerView::AppendLine(const std::string& line) {
    m_list->Insert(ToDisplay(line), m_lineIndex);
    // Selecting the new line and clearing the selection scrolls the list to it.
    m_list->SetSelection(static_cast<int>(m_lineIndex));
    m_list->SetSelection(wxNOT_FOUND);
    m_list->EnsureVisible(static_cast<int>(m_lineIndex));
    ++m_lineIndex;
}

void CServerView::SetStatusIcon(int index) {
    if (auto* frame = wxDynamicCast(wxGetTopLevelParent(this), wxTopLevelWindow))
        frame->SetIcons(ServerStatusIcons(index));
}
