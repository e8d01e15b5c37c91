// The Emulator's window under a display: a host drives the real dialog over loopback TCP and
// the relay labels, inhibit marks, antenna cells and Transmit boxes must follow the firmware;
// a click on a Transmit box must reach the host as the transmit report.
#include "emulator/CEmulatorDlg.h"

#include "tests/e2e/harness/Testkit.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/checkbox.h>
#include <wx/evtloop.h>
#include <wx/init.h>
#include <wx/stattext.h>
#include <wx/toplevel.h>
#include <wx/window.h>

#include <string>

namespace {

class WxEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        static int argc = 1;
        static char name[] = "CEmulatorDlg_test";
        static char* argv[] = {name, nullptr};
        wxApp::SetInstance(new wxApp());
        ASSERT_TRUE(wxEntryStart(argc, argv)) << "no display (run under xvfb-run)";
        ASSERT_TRUE(wxTheApp->CallOnInit());
        m_loop = new wxGUIEventLoop();
        wxEventLoopBase::SetActive(m_loop);
    }
    void TearDown() override {
        wxEventLoopBase::SetActive(nullptr);
        delete m_loop;
        wxEntryCleanup();
    }
private:
    wxGUIEventLoop* m_loop = nullptr;
};
::testing::Environment* const kWx = ::testing::AddGlobalTestEnvironment(new WxEnvironment);

void Pump() {
    wxTheApp->ProcessPendingEvents();
    auto* loop = wxEventLoopBase::GetActive();
    for (int i = 0; i < 100 && loop && loop->Pending(); ++i) loop->Dispatch();
    wxTheApp->ProcessIdle();
}

class EmulatorDlgTest : public ::testing::Test {
protected:
    void SetUp() override {
        dlg = new CEmulatorDlg();
        dlg->Show();
        dlg->SetUnattended(true);
        emulator::LinkChoice choice;
        choice.tcp = true;
        choice.tcpPort = testkit::FreeTcpPort();
        dlg->SelectLink(choice);
        dlg->Start();
        ASSERT_TRUE(host.Connect(choice.tcpPort, 10000));
    }
    void TearDown() override {
        host.Close();
        dlg->Close(true);
        for (int i = 0; i < 10; ++i) Pump();
    }
    // Sends commands and a poll, and runs the window's events until the poll's answer (either
    // form) came:
    // then every command before it has been carried out.
    std::string Drive(const std::string& commands) {
        host.Take();
        if (!host.Send(commands + "';")) return "<send failed>";
        for (int i = 0; i < 1000; ++i) {
            Pump();
            host.ReadSome(10);
            const std::string& got = host.Received();
            const size_t n = got.size();
            if (n >= 2 && (got[n - 2] == '\'' || got[n - 2] == '.') && got[n - 1] == ';') break;
        }
        return host.Take();
    }
    void Click(int station, bool on) {
        wxCheckBox* box = dlg->TransmitBox(station);
        box->SetValue(on);
        wxCommandEvent e(wxEVT_CHECKBOX, box->GetId());
        e.SetEventObject(box);
        e.SetInt(on ? 1 : 0);
        box->GetEventHandler()->ProcessEvent(e);
    }
    unsigned ShownRelays(int from, int to) const {   // bit i - from: label i visible
        unsigned bits = 0;
        for (int i = from; i <= to; ++i) {
            if (dlg->RelayLabel(i)->IsShown()) bits |= 1u << (i - from);
        }
        return bits;
    }
    CEmulatorDlg* dlg = nullptr;
    testkit::TcpConn host;
};

TEST_F(EmulatorDlgTest, ControlsFollowTheFirmware) {
    // Before operate mode: every station inhibited, no Transmit box usable, no relay shown.
    ASSERT_EQ(Drive(""), ".;");
    for (int s = 1; s <= 6; ++s) {
        SCOPED_TRACE(s);
        EXPECT_TRUE(dlg->InhibitMark(s)->IsShown());
        EXPECT_FALSE(dlg->TransmitBox(s)->IsEnabled());
    }
    EXPECT_EQ(ShownRelays(0, 31), 0u);

    ASSERT_EQ(Drive("*AT1;!0X005;!2T7A;(4;"), "!2S7;';");
    EXPECT_EQ(ShownRelays(0, 31), (1u << 0) | (1u << 5) | (1u << 10));
    EXPECT_EQ(ShownRelays(32, 63), 0u);
    EXPECT_EQ(dlg->TxCell(2)->GetLabel(), "7");
    EXPECT_EQ(dlg->RxCell(2)->GetLabel(), "7");
    EXPECT_EQ(dlg->TxCell(1)->GetLabel(), "63");
    for (int s = 1; s <= 6; ++s) {
        SCOPED_TRACE(s);
        EXPECT_EQ(dlg->InhibitMark(s)->IsShown(), s == 4);
        EXPECT_EQ(dlg->TransmitBox(s)->IsEnabled(), s != 4);
    }
}

TEST_F(EmulatorDlgTest, TransmitBoxSendsTheTransmitReport) {
    ASSERT_EQ(Drive("*AT1;&F56;!1T5;!1R6;"), "!1S5;!1f6;';");
    Click(1, true);
    EXPECT_TRUE(host.ReadUntil("<16;", 5000));
    Click(1, false);
    EXPECT_TRUE(host.ReadUntil(">16;", 5000));
    EXPECT_EQ(host.Take(), "<16;>16;");
}

TEST_F(EmulatorDlgTest, ResetClearsTheTransmitBoxes) {
    ASSERT_EQ(Drive("*1;"), "';");
    Click(2, true);
    ASSERT_TRUE(dlg->TransmitBox(2)->GetValue());
    ASSERT_EQ(Drive("*0;"), ".;");
    EXPECT_FALSE(dlg->TransmitBox(2)->GetValue());
    EXPECT_FALSE(dlg->TransmitBox(2)->IsEnabled());
    // The firmware agrees: nothing transmits.
    EXPECT_EQ(Drive("\"B;"), "\"BRRRRRR}}}}}}}}}}}}}}}}}};.;");
}

// F1 (and the context menu) opens the about box; a queued call inspects and closes it from
// inside its modal loop.
TEST_F(EmulatorDlgTest, F1ShowsTheAboutBox) {
    std::string title, texts;
    bool closed = false;
    wxTheApp->CallAfter([&] {
        for (wxWindow* w : wxTopLevelWindows) {
            auto* about = dynamic_cast<wxDialog*>(w);
            if (!about || about == dlg || !about->IsModal()) continue;
            title = about->GetTitle().ToStdString();
            for (wxWindow* child : about->GetChildren()) {
                if (auto* text = dynamic_cast<wxStaticText*>(child)) texts += text->GetLabel().ToStdString() + "|";
            }
            about->EndModal(wxID_OK);
            closed = true;
        }
    });
    wxKeyEvent f1(wxEVT_CHAR_HOOK);
    f1.m_keyCode = WXK_F1;
    dlg->GetEventHandler()->ProcessEvent(f1);
    EXPECT_TRUE(closed);
    EXPECT_EQ(title, "About Emulator");
    EXPECT_EQ(texts, "Emulator Version 1.3.1|ZEVO II Firmware V1.1|");
}

}  // namespace
