// The logger interfaces' settings dialogs under Xvfb: what OK hands back, what Cancel leaves,
// the radio grids following their check boxes, and settings that survive a save and a new read.
#include <wx/checkbox.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "client/core/ConfigManager.h"
#include "client/core/MemorySettings.h"
#include "client/loggers/DxlogInterface.h"
#include "client/loggers/LoggerDialogs.h"
#include "client/loggers/N1mmInterface.h"
#include "client/loggers/OrInterface.h"
#include "client/loggers/WlInterface.h"
#include "client/loggers/WtInterface.h"
#include "client/tests/WxTestSupport.h"

namespace {

// Registering at static initialization hands the environment to gtest before any test runs; the
// pointer is kept only so that the call happens.
const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new wxtest::Environment);

// Changes the dialog's controls, then presses OK or Cancel as a user would.
template <class Dialog>
void Edit(std::function<void(Dialog&)> change, int button) {
    // A dialog of another type is ended with wxID_ABORT, so the modal loop still returns instead
    // of waiting for input.
    wxtest::Answer([change, button](wxDialog* d) {
        auto* dialog = dynamic_cast<Dialog*>(d);
        if (!dialog) {
            d->EndModal(wxID_ABORT);
            return;
        }
        change(*dialog);
        // Sending the button event through the button's own handler runs whatever the dialog does
        // for that button, as a real click would; calling EndModal directly would skip it.
        wxCommandEvent press(wxEVT_BUTTON, button);
        press.SetEventObject(d->FindWindow(button));
        d->FindWindow(button)->GetEventHandler()->ProcessEvent(press);
    });
}

class LoggerDialogs : public ::testing::Test {
protected:
    void SetUp() override {
        SKIP_WITHOUT_DISPLAY();
        // The interfaces read and write through ConfigManager::Settings, so pointing it at the
        // in-memory store keeps each test's data to itself. TearDown clears the pointer so nothing
        // later reaches the destroyed store.
        ConfigManager::Settings = &settings;
        settings.SetPath("/configurable/0");
    }
    void TearDown() override { ConfigManager::Settings = nullptr; }
    MemorySettings settings;
};

TEST_F(LoggerDialogs, OkHandsTheEditsBackAndTheyOutliveASave) {
    N1mmInterface logger;
    Edit<N1mmInterfaceDialog>([](N1mmInterfaceDialog& d) {
        EXPECT_EQ(d.GetTitle(), "N1MM Logger Interface Configuration");
        EXPECT_EQ(d.m_address->GetValue(), "127.0.0.1");
        d.m_address->SetValue("0.0.0.0");
        d.m_port->SetValue(12070);
        // Unchecking m_altF9 turns antennaKey off and checking m_sendFKeyStatus turns sendCaption
        // on; row 1's use box and station field become Radios()[1].
        d.m_altF9->SetValue(false);
        d.m_sendFKeyStatus->SetValue(true);
        d.UseBox(1)->SetValue(true);
        d.StationField(1)->SetValue(3);
    }, wxID_OK);
    // ASSERT stops here if the dialog was not accepted, since the fields below would then hold no
    // edits.
    ASSERT_TRUE(RunLoggerDialog(logger));
    EXPECT_EQ(logger.statusAddress, "0.0.0.0");
    EXPECT_EQ(logger.statusPort, 12070);
    EXPECT_FALSE(logger.antennaKey);
    EXPECT_TRUE(logger.sendCaption);
    EXPECT_TRUE(logger.Radios()[1].use);
    EXPECT_EQ(logger.Radios()[1].station, 3);

    // The save and the new interface's read share the memory store and its path, so the edits must
    // survive a write and a fresh read, not just live in the first object.
    logger.WriteConfig();
    N1mmInterface again;
    again.ReadConfig();
    EXPECT_EQ(again.statusAddress, "0.0.0.0");
    EXPECT_EQ(again.statusPort, 12070);
    EXPECT_TRUE(again.Radios()[1].use);
    EXPECT_EQ(again.Radios()[1].station, 3);
}

TEST_F(LoggerDialogs, CancelLeavesEverySettingAsItWas) {
    DxlogInterface dxlog;
    Edit<DxlogInterfaceDialog>([](DxlogInterfaceDialog& d) {
        d.m_port->SetValue(999);
        d.m_antennaKey->SetValue(false);
        d.UseBox(0)->SetValue(false);
        d.RadioField(0)->SetValue(9);
    }, wxID_CANCEL);
    // After Cancel the interface keeps its defaults: port 12060, the antenna key on, and radio row
    // 0 in use with radio 1.
    EXPECT_FALSE(RunLoggerDialog(dxlog));
    EXPECT_EQ(dxlog.statusPort, 12060);
    EXPECT_TRUE(dxlog.antennaKey);
    EXPECT_TRUE(dxlog.Radios()[0].use);
    EXPECT_EQ(dxlog.Radios()[0].radio, 1);

    OrInterface rigs;
    Edit<OrInterfaceDialog>([](OrInterfaceDialog& d) {
        // A daemon on the LAN is shown whole: the layout gives the field at least its minimum.
        for (wxTextCtrl* field : {d.m_rigctld1, d.m_rigctld2}) {
            // The widest IPv4 address with a five-digit port sets the least width each rigctld
            // field may have.
            const int text = field->GetTextExtent("255.255.255.255:65535").x;
            EXPECT_GE(field->GetMinSize().x, field->GetSizeFromTextSize(text).x);
        }
        d.m_rigctld2->SetValue("192.168.1.5:4533");
    }, wxID_CANCEL);
    // Cancel leaves the second address at its default, while the same edit with OK is stored.
    EXPECT_FALSE(RunLoggerDialog(rigs));
    EXPECT_EQ(rigs.rigctld[1], "127.0.0.1:4533");
    Edit<OrInterfaceDialog>([](OrInterfaceDialog& d) {
        d.m_rigctld2->SetValue("192.168.1.5:4533");
    }, wxID_OK);
    EXPECT_TRUE(RunLoggerDialog(rigs));
    EXPECT_EQ(rigs.rigctld[1], "192.168.1.5:4533");
}

// The OmniRig dialog shows its labels and two LAN daemon addresses whole, inside the dialog.
TEST_F(LoggerDialogs, OmniRigLabelsAndAddressesAreShownWhole) {
    OrInterface rigs;
    rigs.rigctld[0] = rigs.rigctld[1] = "255.255.255.255:65535";
    std::vector<std::string> outside, cut;
    Edit<OrInterfaceDialog>([&](OrInterfaceDialog& d) {
        // Events are pumped for 300 ms so the dialog has its final layout before any size is
        // measured.
        wxtest::PumpFor(300);   // laid out and shown
        outside = wxtest::OutsideTheirParent(&d);
        // Walks the window tree depth first. A text field needs room for its current value and a
        // static text needs its best size; each shown one narrower than that is listed with its
        // label and both widths.
        std::function<void(wxWindow*)> check = [&](wxWindow* w) {
            for (wxWindow* child : w->GetChildren()) {
                auto* field = dynamic_cast<wxTextCtrl*>(child);
                const bool text = field || dynamic_cast<wxStaticText*>(child);
                const wxSize need =
                    field ? field->GetSizeFromTextSize(field->GetTextExtent(field->GetValue()).x)
                          : child->GetBestSize();
                if (text && child->IsShown() && child->GetSize().x < need.x) {
                    cut.push_back(child->GetLabel().ToStdString() + " " +
                                  std::to_string(child->GetSize().x) + " < " + std::to_string(need.x));
                }
                check(child);
            }
        };
        check(&d);
    }, wxID_CANCEL);
    EXPECT_FALSE(RunLoggerDialog(rigs));
    EXPECT_EQ(outside, std::vector<std::string>{});
    EXPECT_EQ(cut, std::vector<std::string>{});
}

TEST_F(LoggerDialogs, WinTestShowsAndKeepsTheStarAddress) {
    WtInterface wt;
    Edit<WtInterfaceDialog>([](WtInterfaceDialog& d) {
        // The star address is shown as it is and comes back unchanged after OK; only the station
        // name is edited.
        EXPECT_EQ(d.m_address->GetValue(), "*");
        EXPECT_EQ(d.m_stationName->GetValue(), "STN1");
        d.m_stationName->SetValue("MULT");
    }, wxID_OK);
    ASSERT_TRUE(RunLoggerDialog(wt));
    EXPECT_EQ(wt.address, "*");
    EXPECT_EQ(wt.station, "MULT");
}

TEST_F(LoggerDialogs, EachRadioGridFollowsItsCheckBox) {
    WlInterface writelog;
    // Only index 2 is switched on here, so index 0 being enabled as well comes from the
    // interface's defaults; each radio field shows its 1-based number.
    writelog.Radios()[2].use = true;
    Edit<WlInterfaceDialog>([](WlInterfaceDialog& d) {
        ASSERT_EQ(d.RadioCount(), 4u);
        const bool enabled[] = {true, false, true, false};
        for (size_t i = 0; i < 4; ++i) {
            EXPECT_EQ(d.StationField(i)->IsEnabled(), enabled[i]) << i;
            EXPECT_EQ(d.RadioField(i)->GetValue(), static_cast<int>(i + 1));
        }
        d.UseBox(3)->SetValue(true);
        // SetValue on a check box sends no event, so the click is delivered by hand; the dialog's
        // handler must then enable the station and radio fields of row 3.
        wxCommandEvent click(wxEVT_CHECKBOX, d.UseBox(3)->GetId());
        click.SetEventObject(d.UseBox(3));
        d.UseBox(3)->GetEventHandler()->ProcessEvent(click);
        EXPECT_TRUE(d.StationField(3)->IsEnabled());
        EXPECT_TRUE(d.RadioField(3)->IsEnabled());
        d.m_poll->SetValue(500);
    }, wxID_OK);
    ASSERT_TRUE(RunLoggerDialog(writelog));
    EXPECT_TRUE(writelog.Radios()[3].use);
    EXPECT_EQ(writelog.pollInterval, 500);
}

}  // namespace
