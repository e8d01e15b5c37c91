// Benchkit's frame, form view and dialogs on a real display, in-process: the nine pages and
// their grids, clicks and keys on the grid, the document saved and opened again, a short file,
// the dialogs' kept values, the delay edits, and the Unit ID wait with the event loop running.
#include "benchkit/CBenchkitApp.h"
#include "benchkit/CBenchkitDoc.h"
#include "benchkit/CBenchkitView.h"
#include "benchkit/CIdent.h"
#include "benchkit/CMainFrame.h"
#include "benchkit/CSerialPort.h"
#include "benchkit/CTest.h"
#include "benchkit/CheckGrid.h"
#include "benchkit/FormPages.h"
#include "tests/e2e/harness/Testkit.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/toolbar.h>
#include <wx/combobox.h>
#include <wx/dcmemory.h>
#include <wx/docview.h>
#include <wx/evtloop.h>
#include <wx/init.h>
#include <wx/listbox.h>
#include <wx/menu.h>
#include <wx/radiobut.h>
#include <wx/scrolwin.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>
#include <wx/statusbr.h>
#include <wx/textctrl.h>
#include <wx/toolbar.h>

#include <chrono>
#include <fstream>
#include <thread>

using namespace benchkit;

namespace {

// The temporary home of the whole run; tests write their files and the profile under it.
testkit::TempDir* g_home = nullptr;

// Starts wxWidgets once for all tests with the real app, pointing HOME and XDG_CONFIG_HOME at a
// temporary folder so the profile and recent-file list are written there.
class WxEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        g_home = new testkit::TempDir;
        ::setenv("HOME", g_home->Path().c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", g_home->Path().c_str(), 1);
        // Static so that they outlive SetUp while the app runs.
        static int argc = 1;
        static char name[] = "CBenchkitView_test";
        static char* argv[] = {name, nullptr};
        wxApp::SetInstance(new CBenchkitApp());
        ASSERT_TRUE(wxEntryStart(argc, argv)) << "no display (run under xvfb-run)";
        ASSERT_TRUE(wxTheApp->CallOnInit());
        // No MainLoop runs, so an event loop is made active by hand for Pump to dispatch through.
        m_loop = new wxGUIEventLoop();
        wxEventLoopBase::SetActive(m_loop);
    }
    void TearDown() override {
        // Reverses SetUp: app exit, the loop made inactive before it is deleted, then the toolkit
        // and the temporary home.
        wxTheApp->OnExit();
        wxEventLoopBase::SetActive(nullptr);
        delete m_loop;
        wxEntryCleanup();
        delete g_home;
    }
private:
    wxGUIEventLoop* m_loop = nullptr;
};
::testing::Environment* const kWx = ::testing::AddGlobalTestEnvironment(new WxEnvironment);

void Pump(int ms = 0) {
    // Runs pending events, at most 100 native messages per pass and idle handling at least once,
    // repeating every 5 ms until ms milliseconds have passed; Pump() makes a single pass.
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    do {
        wxTheApp->ProcessPendingEvents();
        auto* loop = wxEventLoopBase::GetActive();
        for (int i = 0; i < 100 && loop && loop->Pending(); ++i) loop->Dispatch();
        wxTheApp->ProcessIdle();
        if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    } while (std::chrono::steady_clock::now() < end);
}

CBenchkitApp& App() { return *static_cast<CBenchkitApp*>(wxTheApp); }
// The current document and its first view; each test's SetUp creates a new document.
CBenchkitDoc* Doc() { return wxDynamicCast(App().DocManager()->GetCurrentDocument(), CBenchkitDoc); }
CBenchkitView* View() { return wxDynamicCast(Doc()->GetFirstView(), CBenchkitView); }

std::string LastLog() {
    wxListBox* box = View()->LogBox();
    // The last log line, or empty when the log box has none.
    return box->IsEmpty() ? "" : box->GetString(box->GetCount() - 1).utf8_string();
}

void Menu(int id) {
    // Sent to the frame as a menu pick would be, then pumped once so follow-up events run.
    wxCommandEvent e(wxEVT_MENU, id);
    App().Frame()->GetEventHandler()->ProcessEvent(e);
    Pump();
}

// The point in grid coordinates at the middle of cell (r, c)'s box.
wxPoint CellPoint(int r, int c) {
    // Example: cell (2, 5) is at x 70 + 250 + 5 = 325, y 110 - 100 + 60 + 7 = 77; grid coordinates
    // start 100 pixels below the view's kCellTop.
    return wxPoint(GridGeometry::kCellLeft + GridGeometry::kCellWidth * c + 5,
                   GridGeometry::kCellTop - 100 + GridGeometry::kCellHeight * r + 7);
}

class BenchkitViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Cleared first so the new document replaces the old one without a save prompt; every test
        // then starts on the Antennas page.
        Doc()->Modify(false);
        App().DocManager()->CreateDocument(wxString(), wxDOC_NEW);
        View()->SelectPage(kAntennasPage);
        Pump();
    }
};

TEST_F(BenchkitViewTest, FrameHasItsMenusBarsAndTitle) {
    CMainFrame* frame = App().Frame();
    EXPECT_EQ(frame->GetTitle(), "Untitled - Benchkit");
    wxMenuBar* bar = frame->GetMenuBar();
    ASSERT_EQ(bar->GetMenuCount(), 4u);
    EXPECT_EQ(bar->GetMenuLabel(2), "&Switch");
    EXPECT_EQ(bar->FindItem(ID_FIRMWARE)->GetHelp(), "Update the firmware");
    EXPECT_EQ(bar->FindItem(ID_DUMP_MEMORY)->GetItemLabel(), "Dump Memory");
    EXPECT_EQ(bar->FindItem(12797)->GetItemLabel(), "Alternates");
    EXPECT_EQ(bar->FindItem(12791)->GetHelp(), "Show the Station Setup");
    ASSERT_NE(frame->GetToolBar(), nullptr);
    EXPECT_EQ(frame->GetToolBar()->GetToolsCount(), 10u);
    EXPECT_EQ(frame->GetStatusBar()->GetFieldsCount(), 4);
    EXPECT_EQ(frame->GetStatusBar()->GetStatusText(0), "Ready");
}

TEST_F(BenchkitViewTest, ToolbarCommandsWithoutAHandlerStayDisabled) {
    CMainFrame* frame = App().Frame();
    wxToolBar* tools = frame->GetToolBar();
    ASSERT_NE(tools, nullptr);
    // The idle-time update, with a document and a view open as always.
    frame->UpdateWindowUI(wxUPDATE_UI_RECURSE);
    tools->UpdateWindowUI(wxUPDATE_UI_RECURSE);
    for (int id : {int(wxID_CUT), int(wxID_COPY), int(wxID_PASTE), int(wxID_PRINT)})
        EXPECT_FALSE(tools->GetToolEnabled(id)) << id;
    EXPECT_TRUE(tools->GetToolEnabled(wxID_NEW));   // the update did run
}

TEST_F(BenchkitViewTest, EachPageShowsItsOwnControlsAndGrid) {
    CBenchkitView* view = View();
    for (int page = 0; page < kPageCount; ++page) {
        SCOPED_TRACE(kPageInfo[page].title);
        // Each page is chosen through its View menu item.
        Menu(kPageInfo[page].menuId);
        EXPECT_EQ(view->Page(), page);
        // Controls 1010 and 1014 are the page title and column caption labels.
        auto* title = wxDynamicCast(view->Form()->FindWindow(1010), wxStaticText);
        EXPECT_EQ(title->GetLabel(), kPageInfo[page].title);
        auto* column = wxDynamicCast(view->Form()->FindWindow(1014), wxStaticText);
        EXPECT_EQ(column->GetLabel(), kPageInfo[page].columnCaption);
        for (int other = 0; other < kPageCount; ++other) {
            // Only pages that have a grid are checked.
            if (view->Grid(other)) {
                EXPECT_EQ(view->Grid(other)->IsShown(), other == page);
            }
        }
        EXPECT_EQ(view->LogBox()->IsShown(), page == kAntennasPage);
        EXPECT_EQ(view->TxChoice(0)->IsShown(), page == kAntennasPage);
        EXPECT_EQ(view->WaitBox(0)->IsShown(), page == kStationsPage);
        // 1076 is the Identity button, shown on Conflicts and Fast; 1003 is the first station
        // radio of the Relays page.
        EXPECT_EQ(view->Form()->FindWindow(1076)->IsShown(), page == kConflictsPage || page == kFastPage);
        EXPECT_EQ(view->Form()->FindWindow(1003)->IsShown(), page == kRelaysPage);
        // A page with a scroll size makes the virtual width that size, or the client width when
        // wider.
        if (kPageInfo[page].scrollWidth > 0) {
            EXPECT_EQ(view->Form()->GetVirtualSize().GetWidth(),
                      std::max(kPageInfo[page].scrollWidth, view->Form()->GetClientSize().GetWidth()));
        }
    }
    // The choice lists 64 antennas and shows kNoAntenna, 63, as "64".
    EXPECT_EQ(View()->TxChoice(3)->GetStringSelection(), "64");
    EXPECT_EQ(View()->TxChoice(3)->GetCount(), 64u);
}

TEST_F(BenchkitViewTest, GridClicksAndKeysToggleCellsAndSurviveSaveAndOpen) {
    CBenchkitView* view = View();
    Menu(kPageInfo[kResetOnTransmitPage].menuId);
    CheckGrid* grid = view->Grid(kResetOnTransmitPage);
    EXPECT_FALSE(Doc()->IsModified());
    ASSERT_TRUE(grid->ClickAt(CellPoint(2, 5)));
    EXPECT_TRUE(Doc()->IsModified());   // at once
    EXPECT_EQ(Doc()->Tables().m_resetOnTransmit[2][5], 1);
    // CellPoint is 7 pixels into the box; 12 more is 19, past the 15-pixel box and short of the
    // next row 30 below.
    EXPECT_FALSE(grid->ClickAt(CellPoint(2, 5) + wxPoint(0, 12)));   // between the boxes
    // Right and Down move the focus from (2, 5) to (3, 6), and Space toggles it.
    EXPECT_TRUE(grid->HandleKey(WXK_RIGHT));
    EXPECT_TRUE(grid->HandleKey(WXK_DOWN));
    EXPECT_TRUE(grid->HandleKey(WXK_SPACE));
    EXPECT_EQ(Doc()->Tables().m_resetOnTransmit[3][6], 1);
    // This grid has 6 rows, so the focus stops at row 5.
    EXPECT_TRUE(grid->HandleKey(WXK_DOWN));
    EXPECT_TRUE(grid->HandleKey(WXK_DOWN));
    EXPECT_TRUE(grid->HandleKey(WXK_DOWN));   // at the last row: stays
    EXPECT_EQ(grid->FocusRow(), 5);

    Menu(kPageInfo[kConflictsPage].menuId);
    CheckGrid* conflicts = view->Grid(kConflictsPage);
    EXPECT_FALSE(conflicts->ClickAt(CellPoint(2, 3)));   // upper triangle: no box
    // End on a triangle grid goes to the last existing column of the focused row, the diagonal.
    conflicts->HandleKey(WXK_END);
    EXPECT_EQ(conflicts->FocusCol(), conflicts->FocusRow());
    Menu(kPageInfo[kConflictsPage].menuId);
    wxCommandEvent identity(wxEVT_BUTTON, 1076);
    identity.SetEventObject(view->Form()->FindWindow(1076));
    view->Form()->FindWindow(1076)->GetEventHandler()->ProcessEvent(identity);
    // Identity leaves [63][63] clear on Conflicts but sets it on Fast, and clears below the
    // diagonal.
    EXPECT_EQ(Doc()->Tables().m_conflicts[63][63], 0);
    Menu(kPageInfo[kFastPage].menuId);
    view->Form()->FindWindow(1076)->GetEventHandler()->ProcessEvent(identity);
    EXPECT_EQ(Doc()->Tables().m_fast[63][63], 1);
    EXPECT_EQ(Doc()->Tables().m_fast[1][0], 0);

    const wxString path = wxString::FromUTF8(g_home->File("tables.bin"));
    ASSERT_TRUE(Doc()->OnSaveDocument(path));
    EXPECT_FALSE(Doc()->IsModified());
    std::ifstream in(path.fn_str(), std::ios::binary | std::ios::ate);
    // A saved file has exactly the fixed table size.
    EXPECT_EQ(size_t(in.tellg()), kTableFileSize);

    // A new document drops the edit; opening the saved file must bring it back with the others.
    App().DocManager()->CreateDocument(wxString(), wxDOC_NEW);
    EXPECT_EQ(Doc()->Tables().m_resetOnTransmit[2][5], 0);
    ASSERT_NE(App().DocManager()->CreateDocument(path, wxDOC_SILENT), nullptr);
    EXPECT_EQ(Doc()->Tables().m_resetOnTransmit[2][5], 1);
    EXPECT_EQ(Doc()->Tables().m_resetOnTransmit[3][6], 1);
    EXPECT_EQ(Doc()->Tables().m_fast[1][0], 0);
    EXPECT_EQ(App().Frame()->GetTitle(), "tables.bin - Benchkit");
    EXPECT_EQ(App().DocManager()->GetHistoryFile(0), path);
    // The profile lands under the temporary home, with the spaces of the group name escaped.
    App().SaveHistory();
    std::ifstream profile(g_home->File("TOLV Tarnel/Benchkit.ini"));
    std::string text((std::istreambuf_iterator<char>(profile)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("[Recent\\ File\\ List]"), std::string::npos) << text;
    EXPECT_EQ(text.find("file5"), std::string::npos) << text;   // four recent files
    EXPECT_NE(text.find("tables.bin"), std::string::npos) << text;
}

TEST_F(BenchkitViewTest, RelaysPageShowsTheChosenStation) {
    CBenchkitView* view = View();
    Menu(kPageInfo[kRelaysPage].menuId);
    auto choose = [&](int id) {
        auto* radio = wxDynamicCast(view->Form()->FindWindow(id), wxRadioButton);
        radio->SetValue(true);
        wxCommandEvent e(wxEVT_RADIOBUTTON, id);
        e.SetEventObject(radio);
        radio->GetEventHandler()->ProcessEvent(e);
    };
    choose(1006);   // station 3
    // Station 3's cell (10, 40) is m_relays[2][10][40], the table index being one less.
    ASSERT_TRUE(view->Grid(kRelaysPage)->ClickAt(CellPoint(10, 40)));
    EXPECT_EQ(Doc()->Tables().m_relays[2][10][40], 1);
    choose(1003);   // station 1
    // A key the grid does not use is reported as not handled.
    EXPECT_FALSE(view->Grid(kRelaysPage)->HandleKey(WXK_F1));
    view->Grid(kRelaysPage)->HandleKey(WXK_SPACE);   // the focus stays on (10, 40)
    // Switching stations keeps the focused cell but writes into the new station's table, leaving
    // station 3's bit set.
    EXPECT_EQ(Doc()->Tables().m_relays[0][10][40], 1);
    EXPECT_EQ(Doc()->Tables().m_relays[2][10][40], 1);
}

TEST_F(BenchkitViewTest, GridPaintsCheckedAndClearedBoxesDifferently) {
    CBenchkitView* view = View();
    Menu(kPageInfo[kInhibitsPage].menuId);
    CheckGrid* grid = view->Grid(kInhibitsPage);
    // Set directly so the paint reads the document rather than a click.
    Doc()->Tables().m_inhibits[0][0] = 1;
    const wxSize size = CheckGrid::SizeFor(kInhibitsPage);
    wxBitmap bmp(size);
    {
        wxMemoryDC dc(bmp);
        grid->PaintArea(dc, wxRect(size));
    }
    wxImage img = bmp.ConvertToImage();
    // Each pixel adds 765 minus its red, green and blue, so white adds 0 and black 765; the 7 by 7
    // patch starts 2 pixels left of CellPoint.
    auto darkness = [&](int r, int c) {   // summed darkness of the check box's middle
        const wxPoint p = CellPoint(r, c);
        int sum = 0;
        for (int dx = 0; dx < 7; ++dx)
            for (int dy = -3; dy <= 3; ++dy)
                sum += 765 - img.GetRed(p.x - 2 + dx, p.y + dy) - img.GetGreen(p.x - 2 + dx, p.y + dy) -
                       img.GetBlue(p.x - 2 + dx, p.y + dy);
        return sum;
    };
    // A checked box must differ from a clear one, and two clear boxes must match.
    EXPECT_NE(darkness(0, 0), darkness(0, 1));
    EXPECT_EQ(darkness(0, 1), darkness(1, 1));
}

TEST_F(BenchkitViewTest, AShortFileIsReportedInTheLogAndChangesNothing) {
    // Set beforehand to show that a failed open changes nothing.
    Doc()->Tables().m_waitDelay = 55;
    // 100 bytes is far short of kTableFileSize, so Load fails and no document is created.
    const std::string path = g_home->Write("short.bin", std::string(100, '\1'));
    EXPECT_EQ(App().DocManager()->CreateDocument(wxString::FromUTF8(path), wxDOC_SILENT), nullptr);
    EXPECT_EQ(LastLog(), "Unexpected end of file " + path);
    EXPECT_EQ(Doc()->Tables().m_waitDelay, 55);
    // [1][0] is the file's second byte; it would read 1 had the short file's bytes been taken.
    EXPECT_EQ(Doc()->Tables().m_conflicts[1][0], 0);
}

TEST_F(BenchkitViewTest, DelayEditsClampWhenTheyLoseTheFocus) {
    CBenchkitView* view = View();
    Menu(kPageInfo[kStationsPage].menuId);
    wxTextCtrl* edit = view->RxDelayEdit(2);
    EXPECT_EQ(edit->GetValue(), "0");
    // ChangeValue sends no change event; only the focus loss below runs the clamp.
    edit->ChangeValue("12345");
    wxFocusEvent lost(wxEVT_KILL_FOCUS, edit->GetId());
    lost.SetEventObject(edit);
    edit->GetEventHandler()->ProcessEvent(lost);
    EXPECT_EQ(edit->GetValue(), "9999");
    EXPECT_EQ(Doc()->Tables().m_rxDelays[2], 9999);
    EXPECT_TRUE(Doc()->IsModified());
    // The value is stored and the document modified even though the send is then refused.
    EXPECT_EQ(LastLog(), "Switch is not connected");
    auto* interrupt = wxDynamicCast(view->Form()->FindWindow(1072), wxTextCtrl);
    interrupt->ChangeValue("150");
    wxFocusEvent lost2(wxEVT_KILL_FOCUS, 1072);
    lost2.SetEventObject(interrupt);
    interrupt->GetEventHandler()->ProcessEvent(lost2);
    // The interrupt delay clamps at 99.
    EXPECT_EQ(interrupt->GetValue(), "99");
}

TEST_F(BenchkitViewTest, SwitchCommandsNeedTheLink) {
    for (int id : {ID_OPERATE, ID_RESET, ID_RELAYS, ID_STATUS, ID_DUMP_REGISTERS, ID_UNIT_ID, ID_TEST}) {
        // Each command, unconnected, must add exactly one log line.
        const unsigned before = View()->LogBox()->GetCount();
        Menu(id);
        EXPECT_EQ(View()->LogBox()->GetCount(), before + 1) << id;
        EXPECT_EQ(LastLog(), "Switch is not connected") << id;
    }
}

TEST_F(BenchkitViewTest, DialogsKeepTheirValues) {
    CBenchkitView* view = View();
    CSerialPort* port = view->SerialPortDialog();
    // COM7 is the default, index 6 of the list.
    EXPECT_EQ(port->GetPortName(), "COM7");
    wxString shown;
    wxArrayString listed;
    // ShowModal blocks, so the dialog is driven from a CallAfter that runs inside its loop.
    port->CallAfter([&] {
        auto* combo = wxDynamicCast(port->FindWindow(1000), wxComboBox);
        shown = combo->GetValue();
        listed = combo->GetStrings();
        // Index 2 is COM3.
        combo->SetSelection(2);
        wxCommandEvent ok(wxEVT_BUTTON, wxID_OK);
        port->GetEventHandler()->ProcessEvent(ok);
    });
    EXPECT_EQ(port->ShowModal(), wxID_OK);
    EXPECT_EQ(shown, "COM7");
    ASSERT_GE(listed.size(), 32u);   // COM1 to COM32, then the serial devices present
    EXPECT_EQ(listed[0], "COM1");
    EXPECT_EQ(listed[31], "COM32");
    for (size_t i = 32; i < listed.size(); ++i) EXPECT_TRUE(listed[i].StartsWith("/dev/")) << listed[i];
    // OK keeps the chosen port, and the next showing starts from it.
    EXPECT_EQ(port->GetPortName(), "COM3");
    port->CallAfter([&] {
        shown = wxDynamicCast(port->FindWindow(1000), wxComboBox)->GetValue();
        port->EndModal(wxID_CANCEL);
    });
    port->ShowModal();
    EXPECT_EQ(shown, "COM3");

    CTest* test = view->TestDialog();
    bool silentAtStart = false;
    test->CallAfter([&] {
        silentAtStart = test->SilentBox()->GetValue();
        // The newline, spaces and tab are dropped from the command, while the text itself is kept
        // as typed for the next showing.
        test->Text()->ChangeValue("!1T5;\n  '; \t");
        // Repeat button 2 gives 100 repeats.
        test->RepeatButton(2)->SetValue(true);
        test->SilentBox()->SetValue(false);
        wxCommandEvent ok(wxEVT_BUTTON, wxID_OK);
        test->GetEventHandler()->ProcessEvent(ok);
    });
    EXPECT_EQ(test->ShowModal(), wxID_OK);
    EXPECT_TRUE(silentAtStart);
    EXPECT_EQ(test->GetCommand(), "!1T5;';");
    EXPECT_EQ(test->GetRepeat(), 100);
    EXPECT_FALSE(test->IsSilent());
    bool hundred = false;
    wxString text;
    test->CallAfter([&] {
        hundred = test->RepeatButton(2)->GetValue();
        text = test->Text()->GetValue();
        test->EndModal(wxID_CANCEL);
    });
    test->ShowModal();
    EXPECT_TRUE(hundred);
    EXPECT_EQ(text, "!1T5;\n  '; \t");
}

TEST_F(BenchkitViewTest, UnitIdWaitsWithTheEventLoopRunning) {
    // A pseudo-terminal pair linked as COM3 in a temporary folder, named by ZEVO_PORTS, lets the
    // test answer as the switch.
    testkit::TempDir ports;
    testkit::PtyPair line;
    ASSERT_TRUE(line.LinkAs(ports.Path(), "COM3"));
    ::setenv("ZEVO_PORTS", ports.Path().c_str(), 1);
    CBenchkitView* view = View();
    Menu(ID_CONNECT);   // the port chosen above
    ASSERT_TRUE(view->Link().IsConnected()) << LastLog();
    // Waits up to 5 seconds for the link's first output at the other end.
    ASSERT_TRUE(line.ReadUntil(":;\"I;", 5000));

    Menu(ID_UNIT_ID);   // no identity yet: gives up after 2 seconds
    // 2500 ms covers the 2-second wait with margin.
    Pump(2500);
    EXPECT_EQ(LastLog(), "Unable to get switch identification");

    int shownId = -1;
    CIdent* ident = view->IdentDialog();
    bool closing = false;   // a window manager may report the showing more than once
    // The dialog is closed from its own show event, after reading the unit ID spin control 1039.
    auto closeWhenShown = [&](wxShowEvent& e) {
        e.Skip();
        if (!e.IsShown() || closing) return;
        closing = true;
        ident->CallAfter([&] {
            shownId = wxDynamicCast(ident->FindWindow(1039), wxSpinCtrl)->GetValue();
            ident->EndModal(wxID_CANCEL);
        });
    };
    ident->Bind(wxEVT_SHOW, closeWhenShown);
    Menu(ID_UNIT_ID);
    // Written after the command has started waiting; the running loop lets the reply be read
    // within the wait.
    ASSERT_TRUE(line.Write(":10142;\"I25;"));   // answered during the wait
    Pump(1500);
    ident->Unbind(wxEVT_SHOW, closeWhenShown);
    EXPECT_EQ(shownId, 42);
    EXPECT_EQ(LastLog(), "Switch version 1.1");
    // The reply also sets the polarity boxes: 1056 clear, 1057 and 1060 set.
    EXPECT_FALSE(wxDynamicCast(view->Form()->FindWindow(1056), wxCheckBox)->GetValue());
    EXPECT_TRUE(wxDynamicCast(view->Form()->FindWindow(1057), wxCheckBox)->GetValue());   // polarity 2
    EXPECT_TRUE(wxDynamicCast(view->Form()->FindWindow(1060), wxCheckBox)->GetValue());   // polarity 5
    // Closed so the pseudo-terminal can go away with the test.
    view->Link().Close();
}

}  // namespace
