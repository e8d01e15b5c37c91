// Benchkit's single view: a scrolled form in the main frame that shows one of nine pages (the
// table grids, the Antennas page that drives each station live, the Stations page), the log
// list, and every command of the Switch menu. It owns the switch link and the log, takes the
// link reader's posts on the user-interface thread, and hands every command to FormCommands.
//
// Threads: user-interface thread, except the two small adapters' posts, which only queue.
#pragma once

#include "benchkit/CLogList.h"
#include "benchkit/CSwitchLink.h"
#include "benchkit/FormCommands.h"
#include "benchkit/FormPages.h"

#include <wx/docview.h>
#include <wx/timer.h>

#include <memory>
#include <string>
#include <vector>

class CBenchkitDoc;
class CheckGrid;
class CIdent;
class CSerialPort;
class CTest;
class wxButton;
class wxCheckBox;
class wxChoice;
class wxListBox;
class wxRadioButton;
class wxScrolledWindow;
class wxStaticText;
class wxTextCtrl;
class wxWindow;

class CBenchkitView : public wxView {
    wxDECLARE_DYNAMIC_CLASS(CBenchkitView);

public:
    CBenchkitView();
    ~CBenchkitView() override;

    bool OnCreate(wxDocument* doc, long flags) override;
    void OnDraw(wxDC*) override {}
    void OnChangeFilename() override;
    CBenchkitDoc* GetDocument() const;

    /// Stores nothing (the grids are the document's bytes) and hides the page's controls.
    void HideTablePage();
    /// Shows the page's controls with the document's and the stations' values.
    void ShowTablePage();
    void Log(const std::string& line) { m_log.AddLine(line); }

    // What tests and the benchmark look at.
    int Page() const { return m_page; }
    void SelectPage(int page);
    CheckGrid* Grid(int page) const { return m_grids[page]; }
    wxScrolledWindow* Form() const { return m_form; }
    wxListBox* LogBox() const { return m_logBox; }
    benchkit::FormCommands& Commands() { return m_commands; }
    benchkit::CSwitchLink& Link() { return m_link; }
    wxChoice* TxChoice(int s) const { return m_tx[s]; }
    wxCheckBox* WaitBox(int s) const { return m_wait[s]; }
    wxTextCtrl* RxDelayEdit(int s) const { return m_rxDelay[s]; }
    CSerialPort* SerialPortDialog() const { return m_serialPort; }
    CTest* TestDialog() const { return m_testDlg; }
    CIdent* IdentDialog() const { return m_ident; }

private:
    class LinkEvents;
    class LogBoxTarget;

    void OnInitialUpdate();
    void BuildForm();
    void MarkModified();
    benchkit::GridCells CellsOf(int page);
    void ShowStationState();

    // Events.
    void OnViewPage(wxCommandEvent&);
    void OnGridClicked();
    void OnStationSelected(wxCommandEvent&);
    void OnTxAntennaChanged(int s, wxCommandEvent&);
    void OnRxAntennaChanged(int s, wxCommandEvent&);
    void OnAltAntennaChanged(int s, wxCommandEvent&);
    void OnLockClicked(int s, wxCommandEvent&);
    void OnInhibitClicked(int s, wxCommandEvent&);
    void OnWaitClicked(int s, wxCommandEvent&);
    void OnPolarityClicked(int s, wxCommandEvent&);
    void OnRxDelayKillFocus(int s, wxFocusEvent&);
    void OnWaitDelayKillFocus(wxFocusEvent&);
    void OnInterruptDelayKillFocus(wxFocusEvent&);
    void OnAll(wxCommandEvent&);
    void OnNone(wxCommandEvent&);
    void OnIdentity(wxCommandEvent&);
    void OnConflictResolverClicked(wxCommandEvent&);
    /// The edit shows what the delay became (the limit when the typed value was above it).
    static void ShowDelay(wxFocusEvent& e, const std::string& shown);
    void Fill(int how);
    void OnConnect(wxCommandEvent&);
    void OnComPort(wxCommandEvent&);
    void OnOperate(wxCommandEvent&);
    void OnReset(wxCommandEvent&);
    void OnRelays(wxCommandEvent&);
    void OnStatus(wxCommandEvent&);
    void OnTest(wxCommandEvent&);
    void OnDumpRegisters(wxCommandEvent&);
    void OnDumpMemory(wxCommandEvent&);
    void OnUnitId(wxCommandEvent&);
    void OnUnitIdTimer(wxTimerEvent&);
    void OnFirmware(wxCommandEvent&);
    // The link's posts.
    void OnByteReceived(int error, int ch) { m_link.ParseReply(error, ch); }
    void OnModemStatus(int) {}   // modem-line changes are of no use here
    void OnKeepaliveTick() { m_commands.OnKeepaliveTick(); }
    void OnPolarityFlags(int mask);

    std::unique_ptr<LogBoxTarget> m_logTarget;
    std::unique_ptr<LinkEvents> m_linkEvents;
    benchkit::CLogList m_log;
    benchkit::CSwitchLink m_link;
    benchkit::FormCommands m_commands;

    bool m_initialised = false;
    int m_page = -1;   // none before the first update
    int m_relayStation = 0;
    wxTimer m_unitIdTimer;
    int64_t m_unitIdStart = 0;

    wxScrolledWindow* m_form = nullptr;
    wxStaticText *m_title = nullptr, *m_stationCaption = nullptr, *m_rowCaption = nullptr,
                 *m_columnCaption = nullptr;
    wxButton *m_all = nullptr, *m_none = nullptr, *m_identity = nullptr;
    wxRadioButton* m_stationChoice[benchkit::kStations] {};
    wxStaticText* m_headings[benchkit::kStations] {};
    wxChoice *m_tx[benchkit::kStations] {}, *m_rx[benchkit::kStations] {}, *m_alt[benchkit::kStations] {};
    wxCheckBox *m_lock[benchkit::kStations] {}, *m_inhibit[benchkit::kStations] {};
    wxCheckBox *m_wait[benchkit::kStations] {}, *m_polarity[benchkit::kStations] {};
    wxTextCtrl* m_rxDelay[benchkit::kStations] {};
    wxTextCtrl *m_waitDelay = nullptr, *m_interruptDelay = nullptr;
    wxCheckBox* m_resolver = nullptr;
    wxListBox* m_logBox = nullptr;
    CheckGrid* m_grids[benchkit::kPageCount] {};
    std::vector<wxWindow*> m_pageControls[benchkit::kPageCount];

    CSerialPort* m_serialPort = nullptr;
    CIdent* m_ident = nullptr;
    CTest* m_testDlg = nullptr;
};
