// In-process tests of the panels' windows under a display: Tessel's buttons and compass drawn
// into bitmaps and sampled, and Twirl's window against a fake server with a fake knob whose
// events come from another thread.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <wx/app.h>
#include <wx/dcmemory.h>
#include <wx/image.h>
#include <wx/msgdlg.h>
#include <wx/timer.h>

#include <atomic>
#include <cmath>
#include <functional>
#include <thread>

#include "panels/common/PanelDialogs.h"
#include "panels/tessel/app/CRotator.h"
#include "panels/tessel/app/TesselControls.h"
#include "panels/twirl/app/CTwirlDlg.h"
#include "tests/e2e/harness/Keyboard.h"
#include "tests/e2e/harness/Testkit.h"

namespace {

using ::testing::ElementsAre;

// Runs queued events, then yields so pending window events are handled as well.
void Pump() {
    wxTheApp->ProcessPendingEvents();
    wxYield();
}

// Checks every 10 ms until the timeout, then once more after it.
bool PumpUntil(const std::function<bool()>& cond, int timeoutMs = 5000) {
    for (int waited = 0; waited < timeoutMs; waited += 10) {
        Pump();
        if (cond()) return true;
        usleep(10000);
    }
    return cond();
}

// Closes every message box that the program under test opens, noting its text.
class MessageBoxes : public wxTimer {
public:
    std::vector<std::string> texts;
    // Fires every 20 ms. Modal loops opened by the code under test still run timer events, so
    // their boxes get closed.
    void Arm() { Start(20); }
    // Notes the text of every modal message box and closes it with OK, so the test can continue
    // and compare the texts.
    void Notify() override {
        for (wxWindow* w : wxTopLevelWindows) {
            auto* box = dynamic_cast<wxMessageDialogBase*>(w);
            if (box != nullptr && box->IsModal()) {
                texts.push_back(std::string(box->GetMessage().utf8_str()));
                box->EndModal(wxID_OK);
            }
        }
    }
};

class WxEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        // Without a display, wx is not started, and every PanelsGui test skips.
        if (!std::getenv("DISPLAY")) return;
        // A failed wx assertion then does not stop the run with a dialog.
        wxDisableAsserts();
        // Static so they stay valid after SetUp returns.
        static int argc = 1;
        static char name[] = "panels_gui_test";
        static char* argv[] = {name, nullptr};
        // Installed before wxEntryStart so that call uses this application object.
        wxApp::SetInstance(new wxApp());
        ASSERT_TRUE(wxEntryStart(argc, argv));
        wxTheApp->CallOnInit();
        wxInitAllImageHandlers();
    }
    void TearDown() override {
        if (std::getenv("DISPLAY")) wxEntryCleanup();
    }
};
// Registers the environment during static initialisation, before any test runs. gtest owns the
// object.
const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new WxEnvironment);

class PanelsGui : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs an X display (run under xvfb-run -a)";
    }
};

wxColour At(const wxImage& image, int x, int y) {
    return wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y));
}

// Draws with the given paint function into a bitmap and returns the picture.
wxImage Draw(int w, int h, const std::function<void(wxDC&)>& paint) {
    // A 24-bit bitmap on white. The inner scope ends the memory DC so the bitmap is released
    // before it is converted.
    wxBitmap bitmap(w, h, 24);
    {
        wxMemoryDC dc(bitmap);
        dc.SetBackground(*wxWHITE_BRUSH);
        dc.Clear();
        paint(dc);
    }
    return bitmap.ConvertToImage();
}

// Four distinct colours, so each sampled pixel tells which one was painted.
const TesselColors kColors{MakeColorRef(10, 20, 30), MakeColorRef(40, 200, 60),
                           MakeColorRef(250, 0, 0), MakeColorRef(255, 255, 255)};

// The 95 x 41 button shows transmit in its upper half (y 12) and receive in its lower half (y 30).
// A selected side adds a bar in the selected colour at mid-width (y 7 or y 33). A selected side is
// otherwise painted in the available colour.
TEST_F(PanelsGui, AntennaButtonsShowTransmitAboveAndReceiveBelow) {
    struct Case {
        const char* name;
        int tx, rx;
        ColorRef upper, lower;
        bool topBar, bottomBar;
    };
    const Case cases[] = {
        {"unavailable", 0, 0, kColors.unavailable, kColors.unavailable, false, false},
        {"available", 1, 1, kColors.available, kColors.available, false, false},
        {"transmit selected, no receive", 2, 0, kColors.available, kColors.unavailable, true, false},
        {"receive selected, no transmit", 0, 2, kColors.unavailable, kColors.available, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TesselPanel::Button b;
        b.shown = true;
        // Empty text, so no label covers the sampled pixels.
        b.text = "";
        b.txState = c.tx;
        b.rxState = c.rx;
        const wxImage image = Draw(95, 41, [&](wxDC& dc) { PaintAntFuncButton(dc, wxRect(0, 0, 95, 41), b, kColors, false); });
        EXPECT_EQ(At(image, 5, 12), ToColour(c.upper));
        EXPECT_EQ(At(image, 5, 30), ToColour(c.lower));
        EXPECT_EQ(At(image, 47, 7), ToColour(c.topBar ? kColors.selected : c.upper));
        EXPECT_EQ(At(image, 47, 33), ToColour(c.bottomBar ? kColors.selected : c.lower));
    }
}

TEST_F(PanelsGui, TheCompassShadesTheDeadZoneAndPointsTheNeedle) {
    RotatorState r;
    r.ccwLimit = 0;
    r.rotation = 270;
    r.heading = 90;
    const wxImage shaded = Draw(360, 360, [&](wxDC& dc) { PaintCompass(dc, r); });
    RotatorState plain;   // rotation 360, heading unknown: the bare picture
    const wxImage picture = Draw(360, 360, [&](wxDC& dc) { PaintCompass(dc, plain); });
    // Maps a bearing and a radius to a pixel on the 360 x 360 picture centred at (180, 180), with
    // y growing downward.
    auto point = [](double bearing, double radius) {
        const double b = bearing * M_PI / 180.0;
        return wxPoint(180 + static_cast<int>(radius * std::sin(b)), 180 - static_cast<int>(radius * std::cos(b)));
    };
    // 315 lies inside the dead zone from 270 to 360. 200 lies in the usable range.
    const wxPoint dead = point(315, 100);
    const wxPoint live = point(200, 100);
    // Black at 75 % over the picture in the sector from 270 clockwise to 360, nothing elsewhere.
    EXPECT_NEAR(shaded.GetRed(dead.x, dead.y), picture.GetRed(dead.x, dead.y) / 4, 3);
    EXPECT_NEAR(shaded.GetGreen(dead.x, dead.y), picture.GetGreen(dead.x, dead.y) / 4, 3);
    EXPECT_EQ(At(shaded, live.x, live.y), At(picture, live.x, live.y));
    const wxPoint needle = point(90, 100);
    // The needle is red along the heading of 90, and the tail runs a little way out the opposite
    // side.
    EXPECT_EQ(At(shaded, needle.x, needle.y), wxColour(255, 0, 0));
    EXPECT_NE(At(picture, needle.x, needle.y), wxColour(255, 0, 0));
    const wxPoint tail = point(270, 5);
    EXPECT_EQ(At(shaded, tail.x, tail.y), wxColour(255, 0, 0));
}

// A knob turned by the test from a thread of its own.
class FakeKnob : public KnobDevice {
public:
    // Hold the handlers the dialog installs, so the test can call them as the device would.
    StepHandler step;
    ButtonHandler button;
    bool opens = true;
    void SetHandlers(StepHandler s, ButtonHandler b) override {
        step = std::move(s);
        button = std::move(b);
    }
    // opens decides whether opening the knob succeeds. ErrorText supplies the text shown when it
    // fails.
    bool Open(int) override { return opens; }
    std::string ErrorText() const override { return "No such device"; }
};

std::string Message(const std::string& name, int sequence, const std::string& p) {
    return "{\"Message\" : \"" + name + "\", \"Sequence\" : " + std::to_string(sequence) +
           ", \"Version\" : 1, \"Parameters\" : " + p + "}";
}

class TwirlGui : public PanelsGui {
protected:
    void SetUp() override {
        PanelsGui::SetUp();
        // GTEST_SKIP in the base SetUp only returns from that function, so this check stops setup
        // here.
        if (IsSkipped()) return;
        ASSERT_TRUE(server.Listen());
        auto fake = std::make_unique<FakeKnob>();
        // The dialog takes ownership of the knob. The raw pointer stays valid while the dialog
        // lives.
        knob = fake.get();
        dlg = new CTwirlDlg(std::move(fake), [this](int status) {
            ++ended;
            endStatus = status;
        });
        // The boxes are armed after Show, so any message box opened later gets closed.
        dlg->Show();
        boxes.Arm();
    }
    void TearDown() override {
        boxes.Stop();
        // Destroy defers the deletion, so the events are pumped so it happens before the next
        // test.
        if (dlg != nullptr) dlg->Destroy();
        Pump();
    }
    // Turns or presses the knob from another thread, as the device does.
    void FromKnobThread(const std::function<void()>& work) { std::thread(work).join(); }
    // Reads in 10 ms slices while pumping, until the text appears anywhere in what has arrived.
    // Take then clears it.
    bool PeerReads(const std::string& text) {
        return PumpUntil([&] {
            peer->ReadSome(10);
            return peer->Received().find(text) != std::string::npos;
        });
    }

    // Held while this test's windows are up, so that they never take the keys of a test that
    // types on the same display.
    testkit::KeyboardTurn turn;
    testkit::TcpListener server;
    std::unique_ptr<testkit::TcpConn> peer;
    FakeKnob* knob = nullptr;
    CTwirlDlg* dlg = nullptr;
    int ended = 0;
    int endStatus = -1;
    MessageBoxes boxes;
};

TEST_F(TwirlGui, TurnsAndPressesSendTheirMessagesUntilTheServerGoes) {
    // The fields are address, port, station and radio, so the title reads Station 1 Radio 2.
    ASSERT_TRUE(dlg->Begin({"127.0.0.1", std::to_string(server.Port()), "1", "2"}));
    EXPECT_EQ(dlg->GetTitle(), "Antenna Knob - Station 1 Radio 2");
    peer = server.Accept(5000);
    ASSERT_NE(peer, nullptr);
    // Twirl's Hello asks for one row of 50 columns.
    ASSERT_TRUE(PeerReads("\"Rows\" : 1,        \"Columns\" : 50    }}"));
    peer->Take();
    ASSERT_TRUE(peer->Send(Message("Server", 1, "{}") +
                           Message("Configuration", 2, "{\"Antennas\" : [{\"Antenna\" : 11}, {\"Antenna\" : 12}],"
                                                       " \"Functions\" : [{\"Function\" : 5}]}") +
                           Message("State", 3, "{\"TXId\" : 11, \"TXLongName\" : \"Beam\", \"Antennas\" : ["
                                               "{\"Antenna\" : 11, \"TX\" : 2, \"RX\" : 2}, {\"Antenna\" : 12, \"TX\" : 1, \"RX\" : 1}],"
                                               " \"Functions\" : [{\"Function\" : 5, \"State\" : 1}]}")));
    // Three entries: two antennas and the function. The wait ends once State has marked antenna 12
    // available.
    ASSERT_TRUE(PumpUntil([&] { return dlg->Core().Entries().size() == 3 && dlg->Core().Entries()[1]->txState == 1; }));
    // Stepping back from the selected antenna 11 selects 12 exclusively, code 2 on both sides, at
    // sequence 2.
    FromKnobThread([&] { knob->step(-1); });
    ASSERT_TRUE(PeerReads("\"Sequence\" : 2,"));
    EXPECT_NE(peer->Take().find("[ {\"TX\" : 2, \"Antenna\" : 12 },  {\"RX\" : 2, \"Antenna\" : 12 } ]"), std::string::npos);
    // A press and release send function 5 with state 1, at sequence 3.
    FromKnobThread([&] {
        knob->button(true);
        knob->button(false);
    });
    ASSERT_TRUE(PeerReads("\"Function\" : 5, \"State\" : 1} }"));
    EXPECT_NE(peer->Take().find("\"Sequence\" : 3,"), std::string::npos);
    peer->Close();
    // The end callback runs once with status 0, after the timer has closed the "Server
    // disconnected" box.
    ASSERT_TRUE(PumpUntil([&] { return ended == 1; }));
    EXPECT_EQ(endStatus, 0);
    EXPECT_THAT(boxes.texts, ElementsAre("Server disconnected"));
}

TEST_F(TwirlGui, NoKnobEndsTwirl) {
    knob->opens = false;
    // When the knob fails to open, Begin returns false, shows the device's error text and ends
    // Twirl with a non-zero status.
    EXPECT_FALSE(dlg->Begin({"127.0.0.1", std::to_string(server.Port()), "1", "1"}));
    EXPECT_EQ(ended, 1);
    EXPECT_NE(endStatus, 0);   // a failure, for whatever started Twirl
    EXPECT_THAT(boxes.texts, ElementsAre("Unable to connect to knob No such device"));
}

TEST_F(TwirlGui, TheServerDialogOffersThePresets) {
    ServerFields offered;
    // Queued to run once the modal server dialog's loop handles events. It reads the offered
    // fields and cancels.
    wxTheApp->CallAfter([&] {
        for (wxWindow* w : wxTopLevelWindows) {
            auto* d = dynamic_cast<CServerDialog*>(w);
            if (d != nullptr && d->IsModal()) {
                offered = d->Fields();
                d->EndModal(wxID_CANCEL);
            }
        }
    });
    // A cancelled dialog makes Start return false and ends Twirl once.
    EXPECT_FALSE(dlg->Start());
    EXPECT_EQ(offered.address, "127.0.0.1");
    EXPECT_EQ(offered.port, "12059");
    EXPECT_EQ(offered.station, "1");
    EXPECT_EQ(offered.radio, "1");
    EXPECT_EQ(ended, 1);
}

}  // namespace
