/*
 * Builds the scrolled form once, on the first update, and wires every control and menu command to
 * handlers that mostly forward to FormCommands. Each page's controls are collected in
 * m_pageControls, and switching pages hides the old set, loads values from the document or the
 * station state, then shows the new set. Grids read and write the document's tables through
 * GridCells, and changes mark the document modified. The link reader's posts are queued with
 * CallAfter so that parsing and form updates run on the user-interface thread, and the unit-id
 * request polls with a one-shot timer instead of blocking.
 */
#include "benchkit/CBenchkitView.h"

#include "benchkit/CBenchkitDoc.h"
#include "benchkit/CFirmwareLoader.h"
#include "benchkit/CIdent.h"
#include "benchkit/CMainFrame.h"
#include "benchkit/CSerialPort.h"
#include "benchkit/CTest.h"
#include "benchkit/CheckGrid.h"
#include "platform/Time.h"

#include <wx/app.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/filedlg.h>
#include <wx/listbox.h>
#include <wx/msgdlg.h>
#include <wx/radiobut.h>
#include <wx/scrolwin.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/valtext.h>

#include <algorithm>

using namespace benchkit;

wxIMPLEMENT_DYNAMIC_CLASS(CBenchkitView, wxView);

namespace {

// Control IDs of the form, one per station column where there are six.
const int kStationChoiceIds[kStations] = {1003, 1004, 1006, 1007, 1008, 1009};
const int kHeadingIds[kStations] = {1037, 1038, 1040, 1042, 1043, 1046};
const int kTxIds[kStations] = {1015, 1017, 1018, 1019, 1020, 1021};
const int kRxIds[kStations] = {1022, 1023, 1024, 1025, 1026, 1027};
const int kAltIds[kStations] = {1078, 1079, 1080, 1081, 1082, 1083};
const int kLockIds[kStations] = {1030, 1031, 1032, 1033, 1034, 1035};
const int kInhibitIds[kStations] = {1039, 1041, 1044, 1045, 1047, 1048};
const int kWaitIds[kStations] = {1050, 1051, 1052, 1053, 1054, 1055};
const int kPolarityIds[kStations] = {1056, 1057, 1058, 1059, 1060, 1061};
const int kRxDelayIds[kStations] = {1064, 1065, 1066, 1067, 1068, 1069};
// Shared by the buttons and by Fill, which tells the three fill kinds apart by these IDs.
const int kAllId = 1074, kNoneId = 1075, kIdentityId = 1076, kResolverId = 1077;
// Grids start this many pixels down the form, and ShowTablePage adds it to a page's scroll height.
const int kGridTop = 100;
// The unit-id poll gives up after kUnitIdWaitMs, trying every kUnitIdPollMs, so about twenty polls
// at most.
const int kUnitIdWaitMs = 2000;
const int kUnitIdPollMs = 100;
const int kUnitIdTimerId = 12801;

// Where the station columns and rows of the Antennas and Stations pages lie.
int ColumnX(int s) { return 100 + 80 * s; }
// Row n of a station column is at kFirstRowY + n * kRowStep, and station s is at ColumnX(s). For
// example, the Alt row (n = 2) of station 3 (s = 2) is at x 260, y 135 + 68 = 203.
const int kHeadingY = 110, kFirstRowY = 135, kRowStep = 34;

// Returns the station whose control has this ID, or -1 for an ID not in the table.
int IndexOf(const int (&ids)[kStations], int id) {
    for (int s = 0; s < kStations; ++s)
        if (ids[s] == id) return s;
    return -1;
}

}  // namespace

// The list box behind the log.
class CBenchkitView::LogBoxTarget : public ILogTarget {
public:
    explicit LogBoxTarget(CBenchkitView& view) : m_view(view) {}
    void AppendLine(const std::string& text) override {
        wxListBox* box = m_view.m_logBox;
        // Lines logged before BuildForm creates the box are dropped.
        if (!box) return;
        const int n = box->Append(wxString::FromUTF8(text));
        box->SetSelection(n);   // scrolls the new line into view
        // Deselecting leaves the new line in view without leaving it highlighted.
        box->Deselect(n);
    }
private:
    CBenchkitView& m_view;
};

// The link reader's posts, queued to the view on the user-interface thread.
class CBenchkitView::LinkEvents : public ILinkWindow {
public:
    explicit LinkEvents(CBenchkitView& view) : m_view(view) {}
    // Called on the reader's thread; CallAfter only queues the call, so parsing and every form
    // update run later on the user-interface thread.
    void PostByte(int error, int ch) override {
        m_view.CallAfter([v = &m_view, error, ch] { v->OnByteReceived(error, ch); });
    }
    void PostModemStatus(int mask) override {
        m_view.CallAfter([v = &m_view, mask] { v->OnModemStatus(mask); });
    }
    void PostKeepaliveTick() override {
        m_view.CallAfter([v = &m_view] { v->OnKeepaliveTick(); });
    }
    void PostPolarityFlags(int mask) override {
        m_view.CallAfter([v = &m_view, mask] { v->OnPolarityFlags(mask); });
    }
private:
    CBenchkitView& m_view;
};

// Member order matters here: m_log takes the target built just above, and m_commands takes m_link
// and m_log, which are declared before it. The timer is owned by this view, so its events reach
// the view's own bindings.
CBenchkitView::CBenchkitView()
    : m_logTarget(std::make_unique<LogBoxTarget>(*this)),
      m_linkEvents(std::make_unique<LinkEvents>(*this)),
      m_log(m_logTarget.get()),
      m_commands(m_link, m_log),
      m_unitIdTimer(this, kUnitIdTimerId) {
    m_link.SetLog(&m_log);
}

CBenchkitView::~CBenchkitView() {
    // The reader posts to this view: it ends first.
    m_link.Close();
}

// Null when no document is attached or the document is not a CBenchkitDoc.
CBenchkitDoc* CBenchkitView::GetDocument() const { return wxDynamicCast(wxView::GetDocument(), CBenchkitDoc); }

// The view uses the application's top window as its frame instead of making one, and creation
// fails if that window is not a CMainFrame. The form is built here, before the view is activated.
bool CBenchkitView::OnCreate(wxDocument* doc, long flags) {
    if (!wxView::OnCreate(doc, flags)) return false;
    auto* frame = wxDynamicCast(wxTheApp->GetTopWindow(), CMainFrame);
    if (!frame) return false;
    SetFrame(frame);
    OnInitialUpdate();
    Activate(true);
    return true;
}

void CBenchkitView::OnChangeFilename() {
    if (wxWindow* frame = GetFrame()) {
        // For example, a document named tables.bin gives the frame the label "tables.bin -
        // Benchkit".
        if (CBenchkitDoc* doc = GetDocument()) frame->SetLabel(doc->GetUserReadableName() + " - Benchkit");
    }
}

void CBenchkitView::MarkModified() {
    if (CBenchkitDoc* doc = GetDocument()) doc->Modify(true);
}

GridCells CBenchkitView::CellsOf(int page) {
    static SwitchTables empty;   // only while no document is attached
    CBenchkitDoc* doc = GetDocument();
    // Every page's cells carry the current relay station, so the Relays grid works on the table of
    // the station chosen by the radio buttons.
    return GridCells(doc ? doc->Tables() : empty, page, m_relayStation);
}

// ---- the form ----

void CBenchkitView::OnInitialUpdate() {
    // Guarded so that a second update neither builds the form twice nor makes the dialogs again.
    if (m_initialised) return;
    m_initialised = true;
    m_link.SetWindow(m_linkEvents.get());
    // Commands edit the document's tables directly, and the callback marks the document modified
    // after each change.
    m_commands.SetTables(&GetDocument()->Tables(), [this] { MarkModified(); });
    BuildForm();
    m_serialPort = new CSerialPort(GetFrame());
    m_ident = new CIdent(GetFrame());
    m_testDlg = new CTest(GetFrame());
    // New windows start visible, and some controls belong to several pages, so all are hidden
    // first and then only the Antennas page is shown.
    for (auto& controls : m_pageControls)
        for (wxWindow* w : controls) w->Hide();
    m_page = kAntennasPage;
    ShowTablePage();
}

void CBenchkitView::BuildForm() {
    wxWindow* frame = GetFrame();
    // Positions are fixed pixels throughout. The virtual size set here holds until ShowTablePage
    // shows a page that has a scroll width.
    m_form = new wxScrolledWindow(frame, 101, wxDefaultPosition, wxDefaultSize, wxHSCROLL | wxVSCROLL | wxTAB_TRAVERSAL);
    m_form->SetScrollRate(10, 10);
    m_form->SetVirtualSize(680, 600);
    wxWindow* f = m_form;
    const wxFont arial(8, wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL, false, "Arial");

    m_title = new wxStaticText(f, 1010, "Antennas", wxPoint(10, 8), wxSize(280, -1), wxST_NO_AUTORESIZE);
    m_title->SetFont(m_title->GetFont().Bold());
    m_all = new wxButton(f, kAllId, "All", wxPoint(300, 4), wxSize(70, -1));
    m_none = new wxButton(f, kNoneId, "None", wxPoint(380, 4), wxSize(70, -1));
    m_identity = new wxButton(f, kIdentityId, "Identity", wxPoint(460, 4), wxSize(70, -1));
    m_stationCaption = new wxStaticText(f, 1005, "", wxPoint(10, 45), wxSize(55, -1), wxST_NO_AUTORESIZE);
    m_rowCaption = new wxStaticText(f, 1013, "", wxPoint(10, 80), wxSize(70, -1), wxST_NO_AUTORESIZE);
    m_columnCaption = new wxStaticText(f, 1014, "", wxPoint(70, 80), wxSize(400, -1), wxST_NO_AUTORESIZE);

    // Choice entries run from 1 to kAntennas, so selection index i means antenna i + 1.
    std::vector<wxString> antennas;
    for (int a = 1; a <= kAntennas; ++a) antennas.push_back(wxString::Format("%d", a));
    auto rowLabel = [&](int id, const char* text, int y) { return new wxStaticText(f, id, text, wxPoint(20, y + 4)); };
    auto& antennasPage = m_pageControls[kAntennasPage];
    auto& stationsPage = m_pageControls[kStationsPage];
    for (int s = 0; s < kStations; ++s) {
        const int x = ColumnX(s);
        // The first radio button starts the group, so the six act as one exclusive set.
        m_stationChoice[s] = new wxRadioButton(f, kStationChoiceIds[s], wxString::Format("%d", s + 1),
                                               wxPoint(70 + 45 * s, 43), wxDefaultSize, s == 0 ? wxRB_GROUP : 0);
        m_pageControls[kRelaysPage].push_back(m_stationChoice[s]);
        m_headings[s] = new wxStaticText(f, kHeadingIds[s], wxString::Format("%d", s + 1), wxPoint(x + 25, kHeadingY));
        m_tx[s] = new wxChoice(f, kTxIds[s], wxPoint(x, kFirstRowY), wxSize(70, -1), int(antennas.size()), antennas.data());
        m_rx[s] = new wxChoice(f, kRxIds[s], wxPoint(x, kFirstRowY + kRowStep), wxSize(70, -1), int(antennas.size()), antennas.data());
        m_alt[s] = new wxChoice(f, kAltIds[s], wxPoint(x, kFirstRowY + 2 * kRowStep), wxSize(70, -1), int(antennas.size()), antennas.data());
        m_lock[s] = new wxCheckBox(f, kLockIds[s], "", wxPoint(x + 25, kFirstRowY + 3 * kRowStep + 4));
        m_inhibit[s] = new wxCheckBox(f, kInhibitIds[s], "", wxPoint(x + 25, kFirstRowY + 4 * kRowStep + 4));
        // Wait and Polarity share rows 0 and 1 with TX and RX, and the Rx delay edit shares row 2
        // with Alt. These controls belong to the Stations page, while TX, RX and Alt belong to the
        // Antennas page, so the overlapping controls are never shown together.
        m_wait[s] = new wxCheckBox(f, kWaitIds[s], "", wxPoint(x + 25, kFirstRowY + 4));
        m_polarity[s] = new wxCheckBox(f, kPolarityIds[s], "", wxPoint(x + 25, kFirstRowY + kRowStep + 4));
        m_rxDelay[s] = new wxTextCtrl(f, kRxDelayIds[s], "", wxPoint(x, kFirstRowY + 2 * kRowStep), wxSize(70, -1), 0,
                                      wxTextValidator(wxFILTER_DIGITS));
        // Nine digits allow at most 999999999, which is below the int maximum.
        m_rxDelay[s]->SetMaxLength(9);
        // Headings belong to both lists, so hiding either page hides them and showing either page
        // shows them.
        antennasPage.insert(antennasPage.end(), {m_headings[s], m_tx[s], m_rx[s], m_alt[s], m_lock[s], m_inhibit[s]});
        stationsPage.insert(stationsPage.end(), {m_headings[s], m_wait[s], m_polarity[s], m_rxDelay[s]});
    }
    antennasPage.push_back(rowLabel(1029, "TX", kFirstRowY));
    antennasPage.push_back(rowLabel(1028, "RX", kFirstRowY + kRowStep));
    antennasPage.push_back(rowLabel(1084, "Alt", kFirstRowY + 2 * kRowStep));
    antennasPage.push_back(rowLabel(1036, "Lock", kFirstRowY + 3 * kRowStep));
    antennasPage.push_back(rowLabel(1049, "Inhibit", kFirstRowY + 4 * kRowStep));
    m_resolver = new wxCheckBox(f, kResolverId, "", wxPoint(20, kFirstRowY + 5 * kRowStep + 4));
    antennasPage.push_back(m_resolver);
    antennasPage.push_back(new wxStaticText(f, 1011, "Conflict Resolver", wxPoint(45, kFirstRowY + 5 * kRowStep + 4)));
    // The log box is listed only under the Antennas page, so the log is visible only there.
    m_logBox = new wxListBox(f, 1016, wxPoint(20, kFirstRowY + 6 * kRowStep + 5), wxSize(640, 250));
    antennasPage.push_back(m_logBox);

    stationsPage.push_back(rowLabel(1062, "Wait", kFirstRowY));
    stationsPage.push_back(rowLabel(1063, "Polarity", kFirstRowY + kRowStep));
    // The delay rows start at row 4, which is y 135 + 136 = 271, with Interrupt Delay one row
    // lower, both in station column 2 at x 180.
    const int delayY = kFirstRowY + 4 * kRowStep;
    stationsPage.push_back(new wxStaticText(f, 1070, "Wait Delay", wxPoint(20, delayY + 4)));
    m_waitDelay = new wxTextCtrl(f, 1071, "", wxPoint(ColumnX(1), delayY), wxSize(70, -1), 0, wxTextValidator(wxFILTER_DIGITS));
    stationsPage.push_back(m_waitDelay);
    stationsPage.push_back(new wxStaticText(f, 1073, "Interrupt Delay", wxPoint(20, delayY + kRowStep + 4)));
    m_interruptDelay = new wxTextCtrl(f, 1072, "", wxPoint(ColumnX(1), delayY + kRowStep), wxSize(70, -1), 0,
                                      wxTextValidator(wxFILTER_DIGITS));
    stationsPage.push_back(m_interruptDelay);
    m_waitDelay->SetMaxLength(9);
    m_interruptDelay->SetMaxLength(9);

    // Only pages whose table has rows get a grid. For the others m_grids stays null, which Fill
    // and ShowTablePage check.
    for (int page = 0; page < kPageCount; ++page) {
        if (kPageInfo[page].rows == 0) continue;
        // The grid does not keep its own GridCells: it asks CellsOf through the lambda on each
        // call, so it works on the document and relay station current at that moment.
        m_grids[page] = new CheckGrid(f, wxPoint(0, kGridTop), page, [this, page] { return CellsOf(page); },
                                      [this] { OnGridClicked(); });
        m_grids[page]->SetFont(arial);
        auto& controls = m_pageControls[page];
        // All and None go into every grid page's list, and Identity only where the page's info
        // allows it.
        controls.insert(controls.end(), {m_grids[page], m_all, m_none});
        if (kPageInfo[page].identity) controls.push_back(m_identity);
    }

    // Each station column's controls pass their station to one shared handler.
    for (int s = 0; s < kStations; ++s) {
        // Radio buttons share OnStationSelected, which finds the station from the event ID with
        // IndexOf; the other controls capture s in a lambda instead.
        m_stationChoice[s]->Bind(wxEVT_RADIOBUTTON, &CBenchkitView::OnStationSelected, this);
        m_tx[s]->Bind(wxEVT_CHOICE, [this, s](wxCommandEvent& e) { OnTxAntennaChanged(s, e); });
        m_rx[s]->Bind(wxEVT_CHOICE, [this, s](wxCommandEvent& e) { OnRxAntennaChanged(s, e); });
        m_alt[s]->Bind(wxEVT_CHOICE, [this, s](wxCommandEvent& e) { OnAltAntennaChanged(s, e); });
        m_lock[s]->Bind(wxEVT_CHECKBOX, [this, s](wxCommandEvent& e) { OnLockClicked(s, e); });
        m_inhibit[s]->Bind(wxEVT_CHECKBOX, [this, s](wxCommandEvent& e) { OnInhibitClicked(s, e); });
        m_wait[s]->Bind(wxEVT_CHECKBOX, [this, s](wxCommandEvent& e) { OnWaitClicked(s, e); });
        m_polarity[s]->Bind(wxEVT_CHECKBOX, [this, s](wxCommandEvent& e) { OnPolarityClicked(s, e); });
        // Delays are passed on when the edit loses focus, not on every keystroke.
        m_rxDelay[s]->Bind(wxEVT_KILL_FOCUS, [this, s](wxFocusEvent& e) { OnRxDelayKillFocus(s, e); });
    }
    m_waitDelay->Bind(wxEVT_KILL_FOCUS, &CBenchkitView::OnWaitDelayKillFocus, this);
    m_interruptDelay->Bind(wxEVT_KILL_FOCUS, &CBenchkitView::OnInterruptDelayKillFocus, this);
    m_all->Bind(wxEVT_BUTTON, &CBenchkitView::OnAll, this);
    m_none->Bind(wxEVT_BUTTON, &CBenchkitView::OnNone, this);
    m_identity->Bind(wxEVT_BUTTON, &CBenchkitView::OnIdentity, this);
    m_resolver->Bind(wxEVT_CHECKBOX, &CBenchkitView::OnConflictResolverClicked, this);

    // Each page's menu item goes to OnViewPage, which matches the ID against kPageInfo.
    for (const auto& page : kPageInfo) Bind(wxEVT_MENU, &CBenchkitView::OnViewPage, this, page.menuId);
    Bind(wxEVT_MENU, &CBenchkitView::OnConnect, this, ID_CONNECT);
    Bind(wxEVT_MENU, &CBenchkitView::OnComPort, this, ID_COM_PORT);
    Bind(wxEVT_MENU, &CBenchkitView::OnOperate, this, ID_OPERATE);
    Bind(wxEVT_MENU, &CBenchkitView::OnReset, this, ID_RESET);
    Bind(wxEVT_MENU, &CBenchkitView::OnRelays, this, ID_RELAYS);
    Bind(wxEVT_MENU, &CBenchkitView::OnStatus, this, ID_STATUS);
    Bind(wxEVT_MENU, &CBenchkitView::OnTest, this, ID_TEST);
    Bind(wxEVT_MENU, &CBenchkitView::OnDumpRegisters, this, ID_DUMP_REGISTERS);
    Bind(wxEVT_MENU, &CBenchkitView::OnDumpMemory, this, ID_DUMP_MEMORY);
    Bind(wxEVT_MENU, &CBenchkitView::OnUnitId, this, ID_UNIT_ID);
    Bind(wxEVT_MENU, &CBenchkitView::OnFirmware, this, ID_FIRMWARE);
    // The timer was made with this view as owner and this ID, so its ticks arrive here.
    Bind(wxEVT_TIMER, &CBenchkitView::OnUnitIdTimer, this, kUnitIdTimerId);
}

// Before the first update m_page is -1 and no page is shown, so this method and ShowTablePage do
// nothing.
void CBenchkitView::HideTablePage() {
    if (m_page < 0) return;
    for (wxWindow* w : m_pageControls[m_page]) w->Hide();
}

void CBenchkitView::ShowTablePage() {
    if (m_page < 0) return;
    const PageInfo& info = kPageInfo[m_page];
    m_title->SetLabel(info.title);
    m_stationCaption->SetLabel(info.stationCaption);
    m_rowCaption->SetLabel(info.rowCaption);
    // On the Stations page the row caption moves to row 2 (y 207), beside the Rx delay edits. On
    // other pages it returns to the caption line.
    m_rowCaption->Move(m_page == kStationsPage ? wxPoint(20, kFirstRowY + 2 * kRowStep + 4) : wxPoint(10, 80));
    m_columnCaption->SetLabel(info.columnCaption);
    CBenchkitDoc* doc = GetDocument();
    // The Stations page values are copied from the document each time the page is shown, and
    // ChangeValue sets the text without raising a text event. The polarity boxes are not loaded
    // here; they follow the switch's posts through OnPolarityFlags.
    if (doc && m_page == kStationsPage) {
        const SwitchTables& t = doc->Tables();
        for (int s = 0; s < kStations; ++s) {
            m_wait[s]->SetValue(t.m_waitFlags[s] != 0);
            m_rxDelay[s]->ChangeValue(wxString::Format("%d", t.m_rxDelays[s]));
        }
        m_waitDelay->ChangeValue(wxString::Format("%d", t.m_waitDelay));
        m_interruptDelay->ChangeValue(wxString::Format("%d", t.m_interruptDelay));
    }
    // The Antennas page shows the live station state held by FormCommands, not values from the
    // document.
    if (m_page == kAntennasPage) ShowStationState();
    if (m_page == kRelaysPage) m_stationChoice[m_relayStation]->SetValue(true);
    // For example, a page with a 500 by 300 scroll size gets a 500 by 400 virtual size, which
    // leaves room for the grid's 100-pixel offset. A page with no scroll width keeps the previous
    // size.
    if (info.scrollWidth > 0) m_form->SetVirtualSize(info.scrollWidth, info.scrollHeight + kGridTop);
    m_form->Scroll(0, 0);
    // Controls are shown only after their values are set, so the page appears already filled.
    for (wxWindow* w : m_pageControls[m_page]) w->Show();
    if (m_grids[m_page]) m_grids[m_page]->Refresh();
}

void CBenchkitView::ShowStationState() {
    for (int s = 0; s < kStations; ++s) {
        // FormCommands' antenna values are used directly as choice indexes, so 0 selects antenna
        // 1.
        m_tx[s]->SetSelection(m_commands.Tx(s));
        m_rx[s]->SetSelection(m_commands.Rx(s));
        m_alt[s]->SetSelection(m_commands.Alt(s));
        m_lock[s]->SetValue(m_commands.Locked(s));
        // A locked station's RX follows its TX, so its RX choice is disabled.
        m_rx[s]->Enable(!m_commands.Locked(s));
    }
}

void CBenchkitView::SelectPage(int page) {
    // A page out of range is ignored, and the current page stays shown.
    if (page < 0 || page >= kPageCount) return;
    HideTablePage();
    m_page = page;
    ShowTablePage();
}

// ---- form events ----

void CBenchkitView::OnViewPage(wxCommandEvent& e) {
    for (int page = 0; page < kPageCount; ++page)
        if (kPageInfo[page].menuId == e.GetId()) SelectPage(page);
}

void CBenchkitView::OnStationSelected(wxCommandEvent& e) {
    const int s = IndexOf(kStationChoiceIds, e.GetId());
    if (s < 0) return;
    // Only the Relays grid is redrawn; the new station takes effect on the grid's next CellsOf
    // call.
    m_relayStation = s;
    if (m_grids[kRelaysPage]) m_grids[kRelaysPage]->Refresh();
}

void CBenchkitView::OnGridClicked() { MarkModified(); }

void CBenchkitView::OnTxAntennaChanged(int s, wxCommandEvent& e) {
    // A selection of -1, meaning nothing is chosen, is ignored.
    if (e.GetSelection() < 0) return;
    m_commands.OnTxAntennaChanged(s, e.GetSelection());
    // Changing TX on a locked station moves its RX too, so the RX choice is updated to match.
    if (m_commands.Locked(s)) m_rx[s]->SetSelection(m_commands.Rx(s));
}

void CBenchkitView::OnRxAntennaChanged(int s, wxCommandEvent& e) {
    if (e.GetSelection() >= 0) m_commands.OnRxAntennaChanged(s, e.GetSelection());
}

void CBenchkitView::OnAltAntennaChanged(int s, wxCommandEvent& e) {
    if (e.GetSelection() >= 0) m_commands.OnAltAntennaChanged(s, e.GetSelection());
}

void CBenchkitView::OnLockClicked(int s, wxCommandEvent& e) {
    // The RX choice shows the value after the lock change and is disabled while the station is
    // locked.
    m_commands.OnLockClicked(s, e.IsChecked());
    m_rx[s]->SetSelection(m_commands.Rx(s));
    m_rx[s]->Enable(!e.IsChecked());
}

void CBenchkitView::OnInhibitClicked(int s, wxCommandEvent& e) { m_commands.OnInhibitClicked(s, e.IsChecked()); }

void CBenchkitView::OnWaitClicked(int s, wxCommandEvent& e) { m_commands.OnWaitClicked(s, e.IsChecked()); }

void CBenchkitView::OnPolarityClicked(int s, wxCommandEvent& e) { m_commands.OnPolarityClicked(s, e.IsChecked()); }

void CBenchkitView::OnConflictResolverClicked(wxCommandEvent& e) {
    m_commands.OnConflictResolverClicked(e.IsChecked());
}

void CBenchkitView::ShowDelay(wxFocusEvent& e, const std::string& shown) {
    // Skip lets the control's default focus handling run as well.
    e.Skip();
    auto* edit = wxDynamicCast(e.GetEventObject(), wxTextCtrl);
    // The text is rewritten only when it differs from what the command returned, so an accepted
    // value stays as typed.
    if (edit && edit->GetValue().utf8_string() != shown) edit->ChangeValue(wxString::FromUTF8(shown));
}

namespace {
std::string TextOf(wxFocusEvent& e) {
    auto* edit = wxDynamicCast(e.GetEventObject(), wxTextCtrl);
    // Gives empty text when the event did not come from a text control.
    return edit ? edit->GetValue().utf8_string() : std::string();
}
}  // namespace

void CBenchkitView::OnRxDelayKillFocus(int s, wxFocusEvent& e) {
    ShowDelay(e, m_commands.OnRxDelayKillFocus(s, TextOf(e)));
}

void CBenchkitView::OnWaitDelayKillFocus(wxFocusEvent& e) {
    ShowDelay(e, m_commands.OnWaitDelayKillFocus(TextOf(e)));
}

void CBenchkitView::OnInterruptDelayKillFocus(wxFocusEvent& e) {
    ShowDelay(e, m_commands.OnInterruptDelayKillFocus(TextOf(e)));
}

void CBenchkitView::Fill(int how) {
    // how is one of the three button IDs. Any other value, or Identity on a page without it,
    // changes nothing and leaves the document unmodified.
    if (m_page < 0 || !m_grids[m_page]) return;
    const GridCells cells = CellsOf(m_page);
    if (how == kAllId) cells.FillAll(true);
    else if (how == kNoneId) cells.FillAll(false);
    else if (kPageInfo[m_page].identity) cells.Identity();
    else return;
    MarkModified();
    m_grids[m_page]->Refresh();
}

void CBenchkitView::OnAll(wxCommandEvent&) { Fill(kAllId); }
void CBenchkitView::OnNone(wxCommandEvent&) { Fill(kNoneId); }
void CBenchkitView::OnIdentity(wxCommandEvent&) { Fill(kIdentityId); }

void CBenchkitView::OnPolarityFlags(int mask) {
    // Bit s of mask is the polarity of station s + 1. For example, mask 0b000101 ticks stations 1
    // and 3 and clears the rest.
    for (int s = 0; s < kStations; ++s) m_polarity[s]->SetValue((mask >> s) & 1);
}

// ---- Switch menu ----

void CBenchkitView::OnConnect(wxCommandEvent&) { m_commands.OnConnect(m_serialPort->GetPortName()); }

void CBenchkitView::OnComPort(wxCommandEvent&) { m_serialPort->ShowModal(); }

void CBenchkitView::OnOperate(wxCommandEvent&) {
    // The resolver box is ticked only when Operate succeeds.
    if (m_commands.OnOperate()) m_resolver->SetValue(true);
}

void CBenchkitView::OnReset(wxCommandEvent&) {
    // A failed Reset leaves the form as it was. On success the station choices are reloaded and
    // the resolver box is cleared.
    if (!m_commands.OnReset()) return;
    ShowStationState();
    m_resolver->SetValue(false);
}

void CBenchkitView::OnRelays(wxCommandEvent&) { m_commands.OnRelays(); }

void CBenchkitView::OnStatus(wxCommandEvent&) { m_commands.OnStatus(); }

void CBenchkitView::OnTest(wxCommandEvent&) {
    // Returns without opening the dialog when NeedLink is false.
    if (!m_commands.NeedLink()) return;
    if (m_testDlg->ShowModal() != wxID_OK) return;
    m_commands.OnTest(m_testDlg->GetCommand(), m_testDlg->GetRepeat(), m_testDlg->IsSilent());
}

void CBenchkitView::OnDumpRegisters(wxCommandEvent&) { m_commands.OnDumpRegisters(); }

void CBenchkitView::OnDumpMemory(wxCommandEvent&) {
    if (!m_commands.NeedLink()) return;
    // A save dialog: the dump usually goes to a file that does not exist yet.
    wxFileDialog dlg(GetFrame(), wxFileSelectorPromptStr, "", "", "Text dump file (.txt)|*.", wxFD_SAVE);
    if (dlg.ShowModal() != wxID_OK) return;
    m_commands.OnDumpMemory(std::string(dlg.GetPath().fn_str()));
}

void CBenchkitView::OnUnitId(wxCommandEvent&) {
    if (!m_commands.NeedLink()) return;
    // Wait up to 2 seconds for the identity reply with the event loop running, so that the
    // replies are parsed meanwhile.
    m_unitIdStart = int64_t(platform::TickMs());
    // The first poll runs at once with an event made here, so a reply that has already been parsed
    // is shown without waiting.
    wxTimerEvent first(m_unitIdTimer);
    OnUnitIdTimer(first);
}

void CBenchkitView::OnUnitIdTimer(wxTimerEvent&) {
    // Stopped first; a retry below starts it again as one-shot.
    m_unitIdTimer.Stop();
    const int id = m_link.GetUnitId();
    if (id != -1) {
        m_ident->SetId(id);
        // The unit id is sent only when the dialog is confirmed.
        if (m_ident->ShowModal() == wxID_OK) m_link.SetUnitId(m_ident->GetId());
    } else if (int64_t(platform::TickMs()) - m_unitIdStart >= kUnitIdWaitMs) {
        // Reached once 2 seconds have passed. For example, if the wait started at tick 10000, a
        // poll at 12050 gives 2050 >= 2000 and ends here, while a poll at 11950 retries 100 ms
        // later.
        m_log.AddLine("Unable to get switch identification");
    } else {
        m_unitIdTimer.StartOnce(kUnitIdPollMs);
    }
}

void CBenchkitView::OnFirmware(wxCommandEvent&) {
    wxFileDialog dlg(GetFrame(), wxFileSelectorPromptStr, "", "", "Intel hex files (.hex)|*.HEX;*.hex",
                     wxFD_OPEN | wxFD_FILE_MUST_EXIST);
    if (dlg.ShowModal() != wxID_OK) return;
    // The switch is handed to its bootloader before the upload. After the upload call returns, the
    // antennas are cleared and the form is reloaded from that state.
    m_commands.HandOverToBootloader();
    // The loader's messages appear in a message box over the frame, and its log lines go to the
    // view's log.
    CFirmwareLoader loader(m_log, [this](const std::string& text) {
        wxMessageBox(wxString::FromUTF8(text), "Benchkit", wxOK, GetFrame());
    });
    loader.LoadAndUpload(std::string(dlg.GetPath().fn_str()), m_serialPort->GetPortName());
    m_commands.ClearAntennas();
    ShowStationState();
}
