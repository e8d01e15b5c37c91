// The antenna display and rotator display windows built by their objects in a started
// configuration whose server connection records what it sends: what the lines and the digital
// heading show, what clicks, typed headings and buttons send, the rotator window's arrangement,
// and the two settings dialogs (Cancel changes nothing, OK writes, the section tree's drag and
// drop reorders, the direction-button list follows the grid).
#include <gtest/gtest.h>

#include <wx/stattext.h>
#include <wx/generic/stattextg.h>
#include <wx/textctrl.h>

#include "client/tests/DisplayTestSupport.h"
#include "client/windows/AntDisplay.h"
#include "client/windows/AntDisplayDialog.h"
#include "client/windows/AntDisplayFrame.h"
#include "client/windows/Button.h"
#include "client/windows/Compass.h"
#include "client/windows/Rotator.h"
#include "client/windows/RotatorDialog.h"
#include "client/windows/RotatorFrame.h"
#include "client/windows/WxStyle.h"
#include "client/tests/WxTestSupport.h"

namespace {

const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new wxtest::Environment);

std::string Antennas3() {
    return "\"Station\" : 1, \"Radio\" : 1, \"Antennas\" : ["
           "{\"Antenna\" : 30, \"LongName\" : \"Yagi\", \"Row\" : 0, \"Column\" : 2},"
           "{\"Antenna\" : 10, \"LongName\" : \"Dipole\", \"Row\" : 0, \"Column\" : 0},"
           "{\"Antenna\" : 20, \"LongName\" : \"Vertical\", \"Row\" : 0, \"Column\" : 1}]";
}

const char kState[] = "\"Station\" : 1, \"Radio\" : 1, \"TXId\" : 20, \"RXId\" : 20, "
                      "\"TXLongName\" : \"Vertical\", \"RXLongName\" : \"Vertical\", \"Antennas\" : ["
                      "{\"Antenna\" : 20, \"TX\" : 2, \"RX\" : 2}, {\"Antenna\" : 30, \"TX\" : 1, \"RX\" : 1}]";

const char kRotators[] = "\"Rotators\" : [{\"Rotator\" : 5, \"ShortName\" : \"T\", \"LongName\" : "
                         "\"Tower\", \"HasStop\" : true}, {\"Rotator\" : 9, \"ShortName\" : \"B\", "
                         "\"LongName\" : \"Back\", \"HasStop\" : false}]";

DisplaySection Section(int station, int radio, int maxantennas, const std::string& label) {
    DisplaySection s;
    s.station = station;
    s.radio = radio;
    s.maxantennas = maxantennas;
    s.label = label;
    return s;
}

// Clicks a window with the left button as the toolkit reports it.
void LeftDown(wxWindow* w, int x, int y) {
    wxMouseEvent e(wxEVT_LEFT_DOWN);
    e.SetEventObject(w);
    e.SetId(w->GetId());
    e.m_x = x;
    e.m_y = y;
    w->GetEventHandler()->ProcessEvent(e);
}

void Press(wxWindow* button) {
    wxCommandEvent e(wxEVT_BUTTON, button->GetId());
    e.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(e);
}

class DisplayWindows : public ::testing::Test {
protected:
    void SetUp() override {
        SKIP_WITHOUT_DISPLAY();
        delete wxLog::SetActiveTarget(new wxLogStderr);   // no message boxes
    }
    void TearDown() override {
        server.reset();
        wxtest::Pump();
    }
    void Start(Configurable* window) { server = std::make_unique<DisplayServer>(std::vector<Configurable*>{window}); }

    std::unique_ptr<DisplayServer> server;
};

// A settings dialog that is the program's first window (this test runs first) opens before the
// window manager has told the toolkit how large its decorations are: it is still shown at once and
// at its size, never laid out into a size of nothing with its spin controls squeezed.
TEST_F(DisplayWindows, AFirstWindowThatIsADialogShowsAtItsSize) {
    Rotator rotator;
    std::vector<wxSize> seen;
    wxSize needed;
    wxtest::Answer([&](wxDialog* d) {
        needed = d->GetSizer()->GetMinSize();
        for (int i = 0; i < 30; ++i) {
            seen.push_back(d->GetClientSize());
            wxtest::PumpFor(10);
        }
        Press(d->FindWindow(wxID_CANCEL));
    });
    EXPECT_FALSE(rotator.Configure());
    ASSERT_FALSE(seen.empty());
    for (const wxSize& client : seen) {
        EXPECT_GE(client.x, needed.x);
        EXPECT_GE(client.y, needed.y);
    }
}

TEST_F(DisplayWindows, TheAntennaDisplayShowsItsSectionsAndSelectsByAClick) {
    auto* display = new AntDisplay();
    display->SetName("Antennas");
    display->settings.sections = {Section(1, 1, 3, "Run"), Section(1, 2, 1, "Mult")};
    display->settings.selectantennas = true;
    display->settings.selectedcolor = StoredColour(200, 0, 0);
    display->settings.unavailablecolor = StoredColour(0, 0, 150);
    Start(display);
    AntDisplayFrame* frame = display->Window();
    ASSERT_NE(frame, nullptr);
    EXPECT_NE(wxWindow::FindWindowByLabel("Run", frame), nullptr);
    EXPECT_NE(wxWindow::FindWindowByLabel("Mult", frame), nullptr);

    server->Send("Configuration", Antennas3());
    server->Send("State", kState);
    const char* texts[] = {"Dipole", "Vertical", "Yagi"};
    for (int j = 0; j < 3; ++j) EXPECT_EQ(frame->LineControl(0, j)->GetLabel(), texts[j]);
    wxGenericStaticText* selected = frame->LineControl(0, 1);
    EXPECT_EQ(selected->GetFont().GetWeight(), wxFONTWEIGHT_BOLD);
    EXPECT_EQ(selected->GetForegroundColour(), wxColour(200, 0, 0));
    wxGenericStaticText* unavailable = frame->LineControl(0, 0);
    EXPECT_EQ(unavailable->GetFont().GetStyle(), wxFONTSTYLE_ITALIC);
    EXPECT_EQ(unavailable->GetForegroundColour(), wxColour(0, 0, 150));
    EXPECT_EQ(frame->LineControl(0, 2)->GetFont().GetStyle(), wxFONTSTYLE_NORMAL);

    server->Clear();
    LeftDown(frame->LineControl(0, 2), 3, 3);
    EXPECT_EQ(server->Sent(), std::vector<std::string>{
                                  "Station:1,Radio:1,Antennas:[{TX:2,Antenna:30},{RX:99,Antenna:30}]"});
    // Beside the lines, at the height of the first one.
    server->Clear();
    const wxRect first = frame->LineControl(0, 0)->GetRect();
    LeftDown(frame, first.GetRight() + 2, first.y + 1);
    EXPECT_EQ(server->Sent(), std::vector<std::string>{
                                  "Station:1,Radio:1,Antennas:[{TX:2,Antenna:10},{RX:99,Antenna:10}]"});
    // The operator closes the window: the display lets it be.
    frame->Close(true);
    wxtest::Pump();
    EXPECT_EQ(display->Window(), nullptr);
    server->Send("State", kState);
}

TEST_F(DisplayWindows, AWindowWithNothingInItKeepsAUsableSize) {
    // A display without sections and a rotator display without any part, built to fit and at
    // a stored size of one pixel (as such a window was stored before).
    for (int stored : {-1, 1}) {
        for (bool rotator : {false, true}) {
            SCOPED_TRACE(::testing::Message() << "stored " << stored << (rotator ? " rotator" : " display"));
            ConfigurableFrame* object = nullptr;
            if (rotator) {
                auto* r = new Rotator();
                r->settings.compass = 0;
                r->settings.digital = false;
                r->settings.buttons = 0;
                r->settings.selectionbuttons = false;
                r->settings.showifnorotator = true;
                object = r;
            } else {
                object = new AntDisplay();
            }
            object->SetName("Empty");
            object->x = object->y = stored == -1 ? -1 : 100;
            object->w = object->h = stored;
            Start(object);
            wxTopLevelWindow* frame = rotator ? static_cast<wxTopLevelWindow*>(static_cast<Rotator*>(object)->Window())
                                              : static_cast<AntDisplay*>(object)->Window();
            ASSERT_NE(frame, nullptr);
            wxtest::PumpUntil([&] { return frame->IsShownOnScreen(); });
            wxtest::Pump();
            EXPECT_GE(frame->GetClientSize().x, 200);
            EXPECT_GE(frame->GetClientSize().y, 60);
            server.reset();
            wxtest::Pump();
        }
    }
}

class RotatorWindow : public DisplayWindows {
protected:
    // A rotator display of two pointers showing rotators 5 (at 123) and 9.
    template <typename F>
    RotatorFrame* StartRotator(F configure) {
        rotator = new Rotator();
        rotator->SetName("Beam");
        rotator->settings.rotatorselection = 0;
        rotator->settings.compassnumber = 2;
        rotator->settings.returntologger = false;
        configure(rotator->settings);
        Start(rotator);
        server->Send("Rotators", kRotators);
        server->Send("Rotation", "\"Rotator\" : 5, \"CCWLimit\" : 180, \"Rotation\" : 360, \"Position\" : 303");
        server->Clear();
        return rotator->Window();
    }
    Rotator* rotator = nullptr;
};

TEST_F(RotatorWindow, ShowsTheHeadingAndTurnsByClickTypingAndButtons) {
    RotatorFrame* frame = StartRotator([](RotatorSettings& s) {
        s.showrotatorname = true;
        s.showrotatordirection = true;
        s.digitalallowinput = true;
        s.actions = {0, kStopTurning, 90, kTurnCcw, kTurnCw, 300};
    });
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->DigitalEntry()->GetValue(), "123");
    EXPECT_EQ(frame->GetTitle(), "Beam Tower - 123");
    EXPECT_EQ(frame->DirectionButtons().at(1)->label, "STOP");
    EXPECT_EQ(frame->DirectionButtons().at(2)->label, "90");
    EXPECT_EQ(frame->DirectionButtons().at(3)->label, "CCW");

    Compass* compass = frame->CompassControl();
    ASSERT_NE(compass, nullptr);
    const wxSize size = compass->GetClientSize();
    LeftDown(compass, size.x / 2 + 50, size.y / 2);
    EXPECT_EQ(server->Sent(), (std::vector<std::string>{"Rotator:5,Direction:90", "Rotator:9,Direction:90"}));
    server->Clear();
    LeftDown(compass, size.x / 2 - 1, size.y / 2 - 200);   // 200 above, 1 to the left
    EXPECT_EQ(server->Sent(), (std::vector<std::string>{"Rotator:5,Direction:360", "Rotator:9,Direction:360"}));

    server->Clear();
    frame->DigitalEntry()->ChangeValue("45");
    wxCommandEvent enter(wxEVT_TEXT_ENTER, frame->DigitalEntry()->GetId());
    enter.SetEventObject(frame->DigitalEntry());
    frame->DigitalEntry()->GetEventHandler()->ProcessEvent(enter);
    EXPECT_EQ(server->Sent(), (std::vector<std::string>{"Rotator:5,Direction:45", "Rotator:9,Direction:45"}));
    server->Clear();
    frame->DigitalEntry()->ChangeValue("north");
    Press(frame->RotateButton());
    EXPECT_TRUE(server->Sent().empty());

    Press(frame->DirectionButtons().at(1));
    EXPECT_EQ(server->Sent(), std::vector<std::string>{"Rotator:5,Stop:true"});
    server->Clear();
    Press(frame->DirectionButtons().at(3));   // counter-clockwise: 5 has limits and a stop
    EXPECT_EQ(server->Sent(), std::vector<std::string>{"Rotator:5,Direction:180"});
}

TEST_F(RotatorWindow, LegendCheckBoxesChooseTheRotatorsThatTurn) {
    RotatorFrame* frame = StartRotator([](RotatorSettings& s) { s.compassshownames = true; });
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->NameLabel(0)->GetLabel(), "Tower");
    EXPECT_EQ(frame->NameLabel(1)->GetLabel(), "Back");
    auto* second = dynamic_cast<wxCheckBox*>(frame->LegendMarker(1));
    ASSERT_NE(second, nullptr);
    second->SetValue(false);
    rotator->WindowMessage(0x8002, 200, 0);
    EXPECT_EQ(server->Sent(), std::vector<std::string>{"Rotator:5,Direction:200"});
}

TEST_F(RotatorWindow, DirectionButtonsOnTheLeftAndSelectionButtonsBelow) {
    RotatorFrame* frame = StartRotator([](RotatorSettings& s) {
        s.buttons = 2;
        s.showrotatorname = true;
        s.showrotatordirection = true;
        s.digitalallowinput = true;
        s.selectionbuttons = true;
        s.selectionrows = 1;
        s.selectioncolumns = 2;
    });
    ASSERT_NE(frame, nullptr);
    const wxRect compass = frame->CompassControl()->GetRect();
    const wxRect direction = frame->DirectionButtons().front()->GetRect();
    const wxRect selection = frame->SelectionButtons().front()->GetRect();
    EXPECT_LT(direction.GetRight(), compass.x);
    EXPECT_GT(selection.y, compass.GetBottom());
    EXPECT_EQ(frame->SelectionButtons()[0]->label, "T");
    EXPECT_EQ(frame->SelectionButtons()[1]->label, "B");
    Press(frame->SelectionButtons()[1]);
    EXPECT_EQ(rotator->Slots()[0].name, "Back");
    // Nothing is cut off, the heading readout beside the buttons included.
    wxtest::PumpFor(200);
    EXPECT_EQ(wxtest::OutsideTheirParent(frame), std::vector<std::string>{});
}

TEST_F(RotatorWindow, WithoutShowIfNoRotatorTheWindowHidesWhileNothingIsShown) {
    RotatorFrame* frame = StartRotator([](RotatorSettings& s) { s.showifnorotator = false; });
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(frame->IsShown());
    server->Send("Rotators", "\"Rotators\" : []");
    EXPECT_FALSE(frame->IsShown());
}

// The settings dialogs, answered from inside their modal loops.
template <typename T>
T* Find(wxWindow* parent, const wxString& label) {
    return dynamic_cast<T*>(wxWindow::FindWindowByLabel(label, parent));
}

void Click(wxWindow* w) {
    if (dynamic_cast<wxButton*>(w) && w->GetId() != wxID_ANY && (w->GetId() == wxID_OK || w->GetId() == wxID_CANCEL)) {
        Press(w);
    } else {
        LeftDown(w, 2, 2);
    }
}

TEST_F(DisplayWindows, AntennaDisplayDialogCancelOkAndDrag) {
    SKIP_WITHOUT_DISPLAY();
    AntDisplay display;
    display.settings.sections = {Section(1, 1, 1, "A"), Section(2, 1, 5, "B"), Section(3, 1, 1, "C")};
    display.w = display.h = 300;

    // Cancel after adding and deleting sections changes nothing.
    wxtest::Answer([](wxDialog* d) {
        // Every control shows at its full size, down to the last section field and the buttons.
        EXPECT_GE(d->GetClientSize().y, d->GetSizer()->GetMinSize().y);
        EXPECT_GE(d->GetClientSize().x, d->GetSizer()->GetMinSize().x);
        const wxRect last = Find<wxStaticText>(d, "Maximum Antennas")->GetNextSibling()->GetRect();
        EXPECT_LE(last.GetBottom(), Find<wxButton>(d, "Font")->GetRect().GetTop());
        Click(Find<wxButton>(d, "New"));
        Click(Find<wxButton>(d, "Delete"));
        Press(d->FindWindow(wxID_CANCEL));
    });
    EXPECT_FALSE(display.Configure());
    ASSERT_EQ(display.settings.sections.size(), 3u);
    EXPECT_EQ(display.w, 300);

    // Drag C onto the upper half of A, add a section after the selected one, OK.
    std::vector<std::string> tree;
    wxtest::Answer([&](wxDialog* d) {
        auto* dialog = dynamic_cast<AntDisplayDialog*>(d);
        wxTreeCtrl* t = dialog->Tree();
        wxTreeItemIdValue cookie;
        const wxTreeItemId a = t->GetFirstChild(t->GetRootItem(), cookie);
        t->GetNextChild(t->GetRootItem(), cookie);
        const wxTreeItemId c = t->GetNextChild(t->GetRootItem(), cookie);
        wxRect ra;
        t->GetBoundingRect(a, ra);
        wxTreeEvent begin(wxEVT_TREE_BEGIN_DRAG, t, c);
        t->GetEventHandler()->ProcessEvent(begin);
        wxTreeEvent end(wxEVT_TREE_END_DRAG, t, a);
        end.SetPoint(wxPoint(5, ra.y + 1));
        t->GetEventHandler()->ProcessEvent(end);
        Click(Find<wxButton>(d, "New"));   // after the selected (dragged) C: (4, 1)
        for (wxTreeItemId i = t->GetFirstChild(t->GetRootItem(), cookie); i.IsOk();
             i = t->GetNextChild(t->GetRootItem(), cookie)) {
            tree.push_back(t->GetItemText(i).ToStdString());
        }
        Press(d->FindWindow(wxID_OK));
    });
    EXPECT_TRUE(display.Configure());
    EXPECT_EQ(tree, (std::vector<std::string>{"C", "Station 4 Radio 1", "A", "B"}));
    ASSERT_EQ(display.settings.sections.size(), 4u);
    EXPECT_EQ(display.settings.sections[1].station, 4);
    EXPECT_EQ(display.settings.sections[3].maxantennas, 5);
    EXPECT_EQ(display.w, -1);
    EXPECT_EQ(display.h, -1);
}

TEST_F(DisplayWindows, AntennaDisplayDialogNumbersNewSections) {
    struct Case { std::vector<std::pair<int, int>> sections; std::pair<int, int> proposed; };
    const Case cases[] = {{{}, {}}, {{{1, 1}}, {1, 2}}, {{{1, 2}}, {2, 1}},
                          {{{1, 1}, {2, 1}}, {3, 1}}, {{{1, 1}, {1, 2}}, {1, 3}}};
    for (const Case& c : cases) {
        AntDisplay display;
        for (auto [st, rd] : c.sections) display.settings.sections.push_back(Section(st, rd, 1, "x"));
        std::pair<int, int> got;
        wxtest::Answer([&](wxDialog* d) {
            const DisplaySection next = dynamic_cast<AntDisplayDialog*>(d)->NewSection();
            got = {next.station, next.radio};
            Press(d->FindWindow(wxID_OK));
        });
        EXPECT_TRUE(display.Configure());
        if (c.sections.empty()) {
            // Opened with one new section of its own, which OK stores.
            ASSERT_EQ(display.settings.sections.size(), 1u);
            EXPECT_EQ(display.settings.sections[0].label, "Station 1 Radio 1");
            EXPECT_EQ(display.settings.sections[0].station, 1);
        } else {
            EXPECT_EQ(got, c.proposed);
        }
    }
}

class TestRotatorDialog : public RotatorDialog {
public:
    TestRotatorDialog()
        : RotatorDialog(nullptr, wxID_ANY, "Configure Rotator Direction", wxDefaultPosition,
                        wxSize(731, 582), wxDEFAULT_DIALOG_STYLE) {}
    using RotatorDialog::m_buttonList;
    using RotatorDialog::m_buttons;
    using RotatorDialog::m_buttonsRows;
    using RotatorDialog::m_compass;
    using RotatorDialog::m_cw;
    using RotatorDialog::m_file;
    using RotatorDialog::m_heading;
    using RotatorDialog::m_headingValue;
    using RotatorDialog::m_pointer;
    using RotatorDialog::m_showBeamwidth;
    void Fire(wxWindow* control, wxEventType type) {
        wxCommandEvent e(type, control->GetId());
        e.SetEventObject(control);
        if (type == wxEVT_SPINCTRL) {
            wxSpinEvent s(type, control->GetId());
            s.SetEventObject(control);
            control->GetEventHandler()->ProcessEvent(s);
            return;
        }
        control->GetEventHandler()->ProcessEvent(e);
    }
};

TEST_F(DisplayWindows, RotatorDialogRulesButtonListAndOk) {
    auto* d = new TestRotatorDialog();
    d->settings.name = "Beam";
    d->settings.actions = {0, 60, 120, 180, kTurnCw, 300};
    d->settings.rotatorselection = 0;
    d->InitDialog();
    EXPECT_FALSE(d->m_showBeamwidth->IsEnabled());    // "All" has no antennas
    EXPECT_TRUE(d->m_pointer[0]->IsEnabled());
    EXPECT_FALSE(d->m_pointer[1]->IsEnabled());       // one rotator
    EXPECT_FALSE(d->m_file->IsEnabled());             // not a custom picture
    EXPECT_EQ(d->m_buttonList->GetCount(), 6u);
    EXPECT_EQ(d->m_buttonList->GetString(4), "Row 2 Column 2");

    // The fifth button turns clockwise: "CW" with a disabled heading reading 0.
    d->m_buttonList->SetSelection(4);
    d->Fire(d->m_buttonList, wxEVT_CHOICE);
    EXPECT_TRUE(d->m_cw->GetValue());
    EXPECT_FALSE(d->m_headingValue->IsEnabled());
    d->m_heading->SetValue(true);
    d->Fire(d->m_heading, wxEVT_RADIOBUTTON);
    EXPECT_EQ(d->settings.actions[4], 0);

    // Three rows: three more buttons; back to two: the actions stay.
    d->m_buttonsRows->SetValue(3);
    d->Fire(d->m_buttonsRows, wxEVT_SPINCTRL);
    EXPECT_EQ(d->m_buttonList->GetCount(), 9u);
    d->m_buttonsRows->SetValue(2);
    d->Fire(d->m_buttonsRows, wxEVT_SPINCTRL);
    EXPECT_EQ(d->m_buttonList->GetCount(), 6u);
    EXPECT_EQ(d->settings.actions.size(), 9u);
    // No direction buttons: the list is emptied, the actions and grid stay.
    d->m_buttons->SetSelection(0);
    d->Fire(d->m_buttons, wxEVT_CHOICE);
    EXPECT_EQ(d->m_buttonList->GetCount(), 0u);
    EXPECT_FALSE(d->m_buttonList->IsEnabled());
    // "None" for the compass disables every pointer.
    d->m_compass->SetSelection(0);
    d->Fire(d->m_compass, wxEVT_CHOICE);
    EXPECT_FALSE(d->m_pointer[0]->IsEnabled());

    d->Fire(d->FindWindow(wxID_OK), wxEVT_BUTTON);
    EXPECT_EQ(d->settings.buttons, 0);
    EXPECT_EQ(d->settings.compass, 0);
    EXPECT_EQ(d->settings.buttonsrows, 2);
    EXPECT_EQ(d->settings.actions.size(), 9u);
    EXPECT_EQ(d->settings.name, "Beam");
    d->Destroy();
}

TEST_F(DisplayWindows, RotatorDialogCancelChangesNothing) {
    Rotator rotator;
    rotator.settings.actions = {1, 2, 3, 4, 5, 6};
    rotator.w = 400;
    wxtest::Answer([](wxDialog* d) {
        // Every control shows at its full size.
        EXPECT_GE(d->GetClientSize().y, d->GetSizer()->GetMinSize().y);
        EXPECT_GE(d->GetClientSize().x, d->GetSizer()->GetMinSize().x);
        auto* t = dynamic_cast<RotatorDialog*>(d);
        t->settings.actions[0] = 77;
        t->settings.pointerlength = 20;
        Press(d->FindWindow(wxID_CANCEL));
    });
    EXPECT_FALSE(rotator.Configure());
    EXPECT_EQ(rotator.settings.actions[0], 1);
    EXPECT_EQ(rotator.settings.pointerlength, 90);
    EXPECT_EQ(rotator.w, 400);
    wxtest::Answer([](wxDialog* d) { Press(d->FindWindow(wxID_OK)); });
    EXPECT_TRUE(rotator.Configure());
    EXPECT_EQ(rotator.w, -1);
}

// The rotator display's dialog has the settings in its controls, and the size they need (a long
// picture file name widens it), before it goes on screen: the toolkit initialises a dialog only
// after handing it to the window manager, and a dialog widened then could be mapped at its first,
// narrower size on a loaded machine, its spin controls squeezed.
TEST_F(DisplayWindows, RotatorDialogIsFilledAndSizedBeforeItIsShown) {
    struct Seen : wxEventFilter {
        int FilterEvent(wxEvent& event) override {
            auto* d = dynamic_cast<RotatorDialog*>(event.GetEventObject());
            if (d && event.GetEventType() == wxEVT_INIT_DIALOG && !initialised) {
                initialised = true;
                shownWhenInitialised = d->IsShown();
            }
            return Event_Skip;
        }
        bool initialised = false;
        bool shownWhenInitialised = true;
    } seen;
    wxEvtHandler::AddFilter(&seen);
    Rotator rotator;
    rotator.SetName("Beam");
    rotator.settings.compass = 4;
    rotator.settings.compassfile = "/srv/station/pictures/" + std::string(150, 'p') + ".png";
    wxtest::Answer([&](wxDialog* d) {
        wxtest::PumpFor(200);
        EXPECT_GE(d->GetClientSize().x, d->GetSizer()->GetMinSize().x);
        EXPECT_GE(d->GetClientSize().y, d->GetSizer()->GetMinSize().y);
        Press(d->FindWindow(wxID_CANCEL));
    });
    rotator.Configure();
    wxEvtHandler::RemoveFilter(&seen);
    ASSERT_TRUE(seen.initialised);
    EXPECT_FALSE(seen.shownWhenInitialised);
}

}  // namespace
