// The antenna selector in its window, in-process under Xvfb: configurations and states shown in
// a rotated grid, the status colours, the logger line and its timeout, following the logger's
// focus, a closed window, Freeze Windows, and the settings and button style dialogs.
#include <gtest/gtest.h>

#include <wx/choice.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/region.h>

#include "client/core/MemorySettings.h"
#include "client/core/tests/ClientTestSupport.h"
#include "client/windows/AntSelector.h"
#include "client/windows/AntSelectorDialog.h"
#include "client/windows/ButtonConfigDialog.h"
#include "client/windows/WxStyle.h"
#include "client/windows/tests/SelectorFixtures.h"
#include "client/tests/WxTestSupport.h"

namespace {

using namespace selectortest;
using wxtest::Pump;
using wxtest::PumpUntil;

const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new wxtest::Environment);

// The colour the display shows at a point of a window (red + 256 x green + 65536 x blue).
unsigned ScreenPixel(wxWindow* window, const wxPoint& at) {
    wxBitmap pixel(1, 1);
    {
        wxClientDC screen(window);
        wxMemoryDC memory(pixel);
        memory.Blit(0, 0, 1, 1, &screen, at.x, at.y);
    }
    return wxtest::Pixel(pixel.ConvertToImage(), 0, 0);
}

// The logging program's interface: it registers the selector's radios.
class FakeLogger : public RecordingConfigurable {
public:
    FakeLogger() : RecordingConfigurable(CONFIGURABLE_N1MM, nullptr) { registersLogger = true; }
};

class Selector : public ::testing::Test {
protected:
    void SetUp() override {
        SKIP_WITHOUT_DISPLAY();
        ConfigManager::Configurables = std::make_unique<ConfigurableList>();
        ConfigManager::Settings = &store;
        store.SetPath("/configurable/0");
        selector = new AntSelector();
        selector->SetId(2);
        selector->SetName("Sel");
        ConfigManager::Configurables->emplace_back(selector);
    }
    void TearDown() override {
        if (ConfigManager::Configurables) {
            for (auto& c : *ConfigManager::Configurables) c->Deactivate();
            ConfigManager::Configurables.reset();
        }
        ConfigManager::Settings = nullptr;
        ConfigManager::FreezeWindows = false;
        Pump();
    }
    void Start() {
        selector->PreActivate();
        selector->Activate();
        ASSERT_TRUE(PumpUntil([&] { return frame() && frame()->IsShownOnScreen(); }));
    }
    AntSelectorFrame* frame() { return selector->Frame(); }
    void Send(Message* m) {
        selector->HandleMessage(m);
        m->Release();
    }
    std::vector<std::string> Labels() {
        std::vector<std::string> out;
        for (int i = 0; i < frame()->Grid().CellCount(); ++i) {
            out.push_back(frame()->Cells()->Label(i).ToStdString());
        }
        return out;
    }
    MemorySettings store;
    AntSelector* selector = nullptr;
    ClientLogCapture log;
};

TEST_F(Selector, ShowsConfigurationAndStateInARotatedGrid) {
    selector->settings.rows = 2;
    selector->settings.columns = 4;
    selector->settings.layout = 1;   // "Rotate 90": 4 rows of 2
    selector->settings.showradiointitle = true;
    selector->settings.station = 1;
    selector->settings.radio = 2;
    Start();
    EXPECT_EQ(frame()->Grid().Rows(), 4);
    Send(NewConfiguration(1, 2, 7000, 7200, {Antenna(7, "Yagi", 0, 0), Antenna(8, "Dip", 1, 3)},
                          {Function(30, "Tune", 1, 1)}));
    Send(NewConfiguration(1, 3, 0, 0, {Antenna(9, "Other", 0, 0)}));   // another radio: ignored
    EXPECT_EQ(Labels(), (std::vector<std::string>{"", "Yagi", "Tune", "", "", "", "Dip", ""}));
    EXPECT_EQ(frame()->GetTitle(), "Sel 2: 7000 - 7200");
    EXPECT_FALSE(frame()->Cells()->IsCellEnabled(0));
    EXPECT_TRUE(frame()->Cells()->IsCellEnabled(1));
    // Cell 1 is the second of the first displayed row.
    const wxRect first = frame()->Cells()->CellRect(0), second = frame()->Cells()->CellRect(1);
    EXPECT_EQ(second.y, first.y);
    EXPECT_EQ(second.x, first.x + 75 + 10);

    Send(NewState(1, 2, {{7, 2, 1, false}}, {{30, 2}}, 7, 8, "Big Yagi", "Dipole"));
    EXPECT_EQ(frame()->Cells()->TxState(1) * 10 + frame()->Cells()->RxState(1), 21);
    EXPECT_EQ(frame()->Cells()->TxState(2) * 10 + frame()->Cells()->RxState(2), 22);
    EXPECT_EQ(frame()->TxLabel()->Text(), "TX: Big Yagi");
    EXPECT_EQ(frame()->RxLabel()->Text(), "RX: Dipole");

    selector->ConnectionLost();
    EXPECT_EQ(frame()->GetTitle(), "Sel");
    EXPECT_EQ(Labels(), std::vector<std::string>(8, ""));
    EXPECT_EQ(frame()->TxLabel()->Text(), "");
}

TEST_F(Selector, StatusColoursPaintWhatTheTypeSays) {
    SelectorSettings& s = selector->settings;
    s.showtxrxstate = true;
    s.backgroundcolor = MakeColour(1, 1, 1);
    s.inoperativecolor = MakeColour(10, 0, 0);
    s.inhibitedcolor = MakeColour(20, 0, 0);
    s.receivecolor = MakeColour(30, 0, 0);
    s.transmitcolor = MakeColour(40, 0, 0);
    struct Case {
        int trtype, value;
        int window, txLabel;   // red of the window and of the transmit label; -1 = not changed
    };
    // With type 2 the labels take the window's colour with it (they would stay boxes of the
    // colour the window had when it was built).
    const Case cases[] = {{2, 3, 40, 40}, {2, 4, 1, 1}, {2, 0, 10, 10}, {0, 2, -1, 30}, {1, 1, -1, 20}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.trtype) + "/" + std::to_string(c.value));
        s.trtype = c.trtype;
        Start();
        auto* tr = new MessageTR(nullptr);
        tr->AddRef();
        tr->station = 1;
        tr->radio = 1;
        tr->tr = c.value;
        Send(tr);
        if (c.window >= 0) { EXPECT_EQ(frame()->GetBackgroundColour().Red(), c.window); }
        if (c.txLabel >= 0) { EXPECT_EQ(frame()->TxLabel()->Fill().Red(), c.txLabel); }
        if (c.trtype == 1) { EXPECT_EQ(frame()->RxLabel()->Fill().Red(), 1) << "an empty RX label"; }
        if (c.trtype == 2 && frame()->RxLabel()) { EXPECT_EQ(frame()->RxLabel()->Fill().Red(), c.window); }
        if (c.trtype == 2) {
            // On the display too: the window's own margin and the grid's.
            frame()->Update();
            wxtest::PumpFor(100);
            const unsigned colour = static_cast<unsigned>(frame()->GetBackgroundColour().GetRGB());
            EXPECT_EQ(ScreenPixel(frame(), wxPoint(1, 1)), colour);
            EXPECT_EQ(ScreenPixel(frame()->Cells(), wxPoint(1, 1)), colour);
        }
        selector->Deactivate();
    }
}

TEST_F(Selector, LoggerLineStaysForItsTimeout) {
    SelectorSettings& s = selector->settings;
    s.showlogger = true;
    s.loggerStation = 3;
    s.loggerRadio = 1;
    s.loggerTimeout = 1;
    Start();
    auto logger = [&](const char* text, int station = 3) {
        auto* m = new MessageLogger(nullptr);
        m->AddRef();
        m->station = station;
        m->radio = 1;
        m->text = text;
        Send(m);
    };
    logger("CQ TEST");
    logger("other radio", 4);
    EXPECT_EQ(frame()->LoggerText(), "CQ TEST");
    logger("");   // cleared at once by the logger: stays until the timeout
    EXPECT_EQ(frame()->LoggerText(), "CQ TEST");
    EXPECT_TRUE(PumpUntil([&] { return frame()->LoggerText().empty(); }, 3000));
    logger("599");   // not cleared in time: stays after the timeout, goes when cleared
    wxtest::PumpFor(1500);
    EXPECT_EQ(frame()->LoggerText(), "599");
    logger("");
    EXPECT_EQ(frame()->LoggerText(), "");
}

TEST_F(Selector, FollowsTheLoggersFocus) {
    auto* logger = new FakeLogger();
    ConfigManager::Configurables->emplace_back(logger);
    selector->settings.showfocus = true;
    selector->settings.showtxrxstate = true;
    selector->settings.trtype = 0;
    selector->settings.receivecolor = MakeColour(30, 0, 0);
    Start();
    EXPECT_EQ(log.Count("Antenna selector cannot find logging program interface."), 0);
    Send(NewConfiguration(1, 1, 0, 0, {Antenna(1, "R1", 0, 0)}));
    Send(NewConfiguration(1, 2, 0, 0, {Antenna(2, "R2", 0, 0)}));
    auto* tr = new MessageTR(nullptr);
    tr->AddRef();
    tr->station = 1;
    tr->radio = 2;
    tr->tr = 2;
    selector->HandleMessage(tr);   // before the radio's first State: lost
    Send(NewState(1, 1, {{1, 2, 2, false}}));
    Send(NewState(1, 2, {{2, 1, 1, false}}));
    EXPECT_EQ(Labels()[0], "") << "nothing shown before the first focus";
    selector->SetStationHasFocus(1, 2);
    EXPECT_EQ(Labels()[0], "R2");
    EXPECT_EQ(frame()->Cells()->TxState(0), 1);
    EXPECT_NE(frame()->TxLabel()->Fill().Red(), 30);
    selector->HandleMessage(tr);
    tr->Release();
    EXPECT_EQ(frame()->TxLabel()->Fill().Red(), 30);
    selector->SetStationHasFocus(1, 1);
    EXPECT_EQ(Labels()[0], "R1");
    EXPECT_EQ(frame()->Cells()->TxState(0), 2);
    // A new configuration without a state: shown all unavailable; coming back logs.
    Send(NewConfiguration(1, 1, 0, 0, {Antenna(1, "R1new", 0, 0)}));
    EXPECT_EQ(Labels()[0], "R1new");
    EXPECT_EQ(frame()->Cells()->TxState(0), 0);
    selector->SetStationHasFocus(1, 2);
    selector->SetStationHasFocus(1, 1);
    EXPECT_EQ(log.Count("Failure to find state!"), 1);
    // The radio on show may lose its held configuration while it stays shown.
    selector->SetStationHasFocus(5, 5);
    Send(NewConfiguration(1, 1, 0, 0, {Antenna(1, "later", 0, 0)}));
    EXPECT_EQ(Labels()[0], "R1new");
    EXPECT_EQ(frame()->Grid().At(0).item->shortName, "R1new");
}

TEST_F(Selector, AClosedWindowIgnoresEverything) {
    Start();
    frame()->Close(true);
    ASSERT_TRUE(PumpUntil([&] { return frame() == nullptr; }));
    Send(NewConfiguration(1, 1, 0, 0, {Antenna(1, "R1", 0, 0)}));
    selector->SetStationHasFocus(1, 1);
    selector->ConnectionLost();
    selector->Iconize(true, false);
    EXPECT_EQ(frame(), nullptr);
}

TEST_F(Selector, FrozenWindowsGoBackToWhereTheyWereBuilt) {
    selector->x = 300;
    selector->y = 200;
    selector->w = 420;
    selector->h = 260;
    Start();
    wxtest::PumpFor(1000);   // the window manager places it
    const wxRect built = frame()->GetRect();
    ConfigManager::FreezeWindows = true;
    frame()->SetSize(500, 300, 350, 250);
    EXPECT_TRUE(PumpUntil([&] { return frame()->GetRect() == built; }, 3000))
        << frame()->GetRect().x << "," << frame()->GetRect().y;
    ConfigManager::FreezeWindows = false;
    frame()->SetSize(500, 300, 350, 250);
    EXPECT_TRUE(PumpUntil([&] { return frame()->GetSize() == wxSize(350, 250); }, 3000));
}

TEST_F(Selector, AWindowWrittenRightAfterItIsShownKeepsItsStoredGeometry) {
    // The settings are written as soon as a confirmed configuration dialog has started the
    // windows, before the window manager has placed them; the dialog kept x and y and cleared
    // the size.
    selector->x = 310;
    selector->y = 220;
    Start();
    selector->WriteConfig();
    EXPECT_EQ(selector->x, 310);
    EXPECT_EQ(selector->y, 220);
    wxtest::PumpFor(1000);   // placed: from now on the window's own rectangle counts
    frame()->SetSize(350, 240, 400, 250);
    ASSERT_TRUE(PumpUntil([&] { return frame()->GetSize() == wxSize(400, 250); }, 3000));
    selector->WriteConfig();
    EXPECT_EQ(selector->w, 400);
    EXPECT_EQ(selector->h, 250);
}

TEST_F(Selector, AWindowBuiltWithoutGeometryIsFrozenWhereItCameUp) {
    Start();   // x, y, w and h are -1, as right after the settings dialog
    wxtest::PumpFor(1000);
    const ClientWindowFrame::Geometry& g = frame()->BuiltGeometry();
    const wxRect built(g.x, g.y, g.width, g.height);
    EXPECT_EQ(frame()->GetRect(), built);
    EXPECT_GT(g.width, 0);
    ConfigManager::FreezeWindows = true;
    frame()->SetSize(built.x + 40, built.y + 30, built.width + 50, built.height + 20);
    EXPECT_TRUE(PumpUntil([&] { return frame()->GetRect() == built; }, 3000))
        << frame()->GetRect().x << "," << frame()->GetRect().y << " " << frame()->GetRect().width;
}

TEST_F(Selector, SettingsDialogCancelKeepsAndOkTakesTheCopy) {
    selector->settings.rows = 3;
    store.DeleteGroup("/configurable");
    wxtest::Answer([](wxDialog* d) {
        auto* dialog = static_cast<AntSelectorDialog*>(d);
        EXPECT_EQ(dialog->GetTitle(), "Configure Antenna Selector");
        EXPECT_EQ(dialog->m_rows->GetValue(), 3);
        EXPECT_FALSE(dialog->m_gapLocation->IsEnabled());   // "No Gap"
        dialog->m_rows->SetValue(7);
        dialog->settings.backgroundcolor = 99;
        EXPECT_EQ(dialog->m_cancel->GetLabel(), "Cancel");
        wxCommandEvent cancel(wxEVT_BUTTON, wxID_CANCEL);
        dialog->m_cancel->GetEventHandler()->ProcessEvent(cancel);
    });
    EXPECT_FALSE(selector->Configure());
    EXPECT_EQ(selector->settings.rows, 3);
    EXPECT_EQ(selector->settings.backgroundcolor, -1);

    selector->w = 500;
    wxtest::Answer([](wxDialog* d) {
        auto* dialog = static_cast<AntSelectorDialog*>(d);
        dialog->m_title->SetValue("Renamed");
        dialog->m_rows->SetValue(2);
        dialog->m_columns->SetValue(5);
        dialog->m_layout->SetSelection(2);
        dialog->m_showAntenna->SetValue(false);
        wxCommandEvent toggled(wxEVT_CHECKBOX);
        dialog->m_showAntenna->GetEventHandler()->ProcessEvent(toggled);
        EXPECT_FALSE(dialog->m_showRxAntenna->IsEnabled());
        EXPECT_TRUE(dialog->m_txLabel->IsEnabled()) << "the TX and RX buttons still show labels";
        wxCommandEvent ok(wxEVT_BUTTON, wxID_OK);
        dialog->m_ok->GetEventHandler()->ProcessEvent(ok);
    });
    EXPECT_TRUE(selector->Configure());
    EXPECT_EQ(selector->GetName(), "Renamed");
    EXPECT_EQ(selector->w, -1);
    selector->WriteConfig();
    EXPECT_EQ(store.ReadInt("rows", 0), 2);
    EXPECT_EQ(store.ReadInt("columns", 0), 5);
    EXPECT_EQ(store.ReadInt("layout", 0), 2);
    EXPECT_EQ(store.ReadInt("showantenna", 1), 0);
    EXPECT_EQ(store.ReadString("name", ""), "Renamed");
    Start();
    EXPECT_EQ(frame()->Grid().CellCount(), 10);
    EXPECT_EQ(frame()->TxLabel(), nullptr);
}

// A selector window of `rows` x `columns` cells built and shown for a test, with a recording sink.
struct ShownSelector {
    ShownSelector(SelectorSettings& s, int rows, int columns) {
        s.rows = rows;
        s.columns = columns;
        frame = new AntSelectorFrame(&open, "Cells", s, {}, &sink);
        frame->Show();
        shown = PumpUntil([&] { return frame->IsShownOnScreen(); });
    }
    ~ShownSelector() {
        frame->Detach();
        frame->Destroy();
        Pump();
    }
    ButtonGrid* cells() const { return frame->Cells(); }
    wxPoint Inside(int index, int dx = 5, int dy = 5) const {
        return cells()->CellRect(index).GetPosition() + wxPoint(dx, dy);
    }
    // A mouse event of that type at a point of the grid window, as the toolkit delivers it.
    void Mouse(wxEventType type, const wxPoint& at) const {
        wxMouseEvent e(type);
        e.SetEventObject(cells());
        e.SetId(cells()->GetId());
        e.SetPosition(at);
        cells()->ProcessWindowEvent(e);
    }
    RecordingSink sink;
    bool open = false;
    bool shown = false;
    AntSelectorFrame* frame = nullptr;
};

// A held mouse button is one press; a long press (GTK's gesture, which fires for a held mouse
// button too) acts as a right press only when no mouse press is in progress: a touch held down.
TEST(SelectorPress, ALongPressIsARightPressOnlyWithoutAMouseButtonHeld) {
    SKIP_WITHOUT_DISPLAY();
    SelectorSettings settings;
    ShownSelector selector(settings, 1, 2);
    ASSERT_TRUE(selector.shown);
    AntSelectorFrame* frame = selector.frame;
    Held configuration(NewConfiguration(1, 1, 0, 0, {Antenna(7, "Yagi", 0, 0, true)}));
    frame->SetConfig(configuration.get());
    MessageState* state = NewState(1, 1, {{7, 2, 1, false}});
    frame->SetState(*state);
    state->Release();
    ButtonGrid* cells = selector.cells();
    auto hold = [&] {
        wxLongPressEvent e(cells->GetId());
        e.SetEventObject(cells);
        e.SetPosition(selector.Inside(0));
        cells->ProcessWindowEvent(e);
    };
    selector.Mouse(wxEVT_LEFT_DOWN, selector.Inside(0));
    hold();
    selector.Mouse(wxEVT_LEFT_UP, selector.Inside(0));
    EXPECT_EQ(selector.sink.Take(), std::vector<std::string>{"A 1/1 7 4 4"});
    hold();
    EXPECT_EQ(selector.sink.Take(), std::vector<std::string>{"A 1/1 7 2 2"});
}

// The one window of the grid finds the cell of each press: every corner of a cell is that cell;
// a gap between cells, the margins and a blank cell take no press, of any kind.
TEST(SelectorPress, EachPressGoesToTheCellUnderThePointer) {
    SKIP_WITHOUT_DISPLAY();
    SelectorSettings settings;
    settings.doubleclick = true;
    settings.rightclick = true;
    ShownSelector selector(settings, 2, 3);
    ASSERT_TRUE(selector.shown);
    // Displayed row 0: Yagi, Dipole, blank; row 1: Tune, blank, Vee.
    Held configuration(NewConfiguration(
        1, 1, 0, 0, {Antenna(7, "Yagi", 0, 0), Antenna(8, "Dipole", 0, 1), Antenna(9, "Vee", 1, 2)},
        {Function(30, "Tune", 1, 0)}));
    selector.frame->SetConfig(configuration.get());
    MessageState* state = NewState(1, 1, {{7, 1, 1, false}, {8, 1, 1, false}, {9, 2, 2, false}},
                                   {{30, 1}});
    selector.frame->SetState(*state);
    state->Release();
    ButtonGrid* cells = selector.cells();
    const wxRect& r = cells->CellRect(4);
    EXPECT_EQ(r.GetSize(), wxSize(75, 23));
    struct Case {
        wxEventType type;
        wxPoint at;
        std::vector<std::string> sent;
    };
    const Case cases[] = {
        {wxEVT_LEFT_DOWN, selector.Inside(0, 0, 0), {"A 1/1 7 1 1"}},
        {wxEVT_LEFT_DOWN, selector.Inside(1, 74, 22), {"A 1/1 8 1 1"}},
        {wxEVT_RIGHT_DOWN, selector.Inside(5, 74, 0), {"A 1/1 9 2 2"}},
        {wxEVT_LEFT_DCLICK, selector.Inside(1, 0, 22), {"A 1/1 8 2 2"}},
        {wxEVT_LEFT_DOWN, selector.Inside(3, 37, 11), {"F 1/1 30 1"}},
        {wxEVT_LEFT_DOWN, selector.Inside(0, 75, 11), {}},    // the gap right of Yagi
        {wxEVT_LEFT_DOWN, selector.Inside(0, 37, 23), {}},    // the gap below Yagi
        {wxEVT_LEFT_DOWN, selector.Inside(0, -1, 11), {}},    // the margin
        {wxEVT_LEFT_DOWN, selector.Inside(2, 37, 11), {}},    // blank cells
        {wxEVT_RIGHT_DOWN, selector.Inside(4, 37, 11), {}},
        {wxEVT_LEFT_DCLICK, selector.Inside(4, 37, 11), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.at.x << "," << c.at.y);
        selector.Mouse(c.type, c.at);
        if (c.type != wxEVT_RIGHT_DOWN) selector.Mouse(wxEVT_LEFT_UP, c.at);
        EXPECT_EQ(selector.sink.Take(), c.sent);
    }
    EXPECT_EQ(cells->CellAt(selector.Inside(2)), -1);
    EXPECT_EQ(cells->CellAt(selector.Inside(5)), 5);
}

// The grid's cells stand where buttons of their own stood, below the header of TX and RX
// buttons: 10 pixels apart, the grid centred in the window with 5 pixels around it; a gap adds
// a spacer of 5 pixels and a border of 5 on each side between the halves; the window fits it all.
TEST(SelectorPaint, CellsStandWhereTheButtonsStood) {
    SKIP_WITHOUT_DISPLAY();
    struct Case {
        int gap, location;
        std::vector<wxPoint> corners;   // of cells 0, 1 and 5, in the frame's client area
        wxSize window;
    };
    // Measured with a button window per cell, 2 x 3 cells.
    const Case cases[] = {
        {0, 0, {{5, 38}, {90, 38}, {175, 71}}, {255, 99}},
        {1, 1, {{5, 38}, {90, 38}, {175, 76}}, {255, 104}},
        {2, 1, {{5, 38}, {95, 38}, {180, 71}}, {260, 99}},
        {1, 2, {{5, 38}, {90, 38}, {175, 71}}, {255, 104}},   // the second grid empty
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "gap " << c.gap << " at " << c.location);
        SelectorSettings settings;
        settings.showantenna = false;
        settings.gap = c.gap;
        settings.gaplocation = c.location;
        ShownSelector selector(settings, 2, 3);
        ASSERT_TRUE(selector.shown);
        ButtonGrid* cells = selector.cells();
        const wxPoint origin = cells->GetPosition();
        EXPECT_EQ(origin + cells->CellRect(0).GetPosition(), c.corners[0]);
        EXPECT_EQ(origin + cells->CellRect(1).GetPosition(), c.corners[1]);
        EXPECT_EQ(origin + cells->CellRect(5).GetPosition(), c.corners[2]);
        EXPECT_EQ(selector.frame->GetClientSize(), c.window);
    }
}

// A State shows only the cells it changed: a few are drawn onto the window at once, with no
// repaint of anything; many have the box around them repainted. On a display that other
// programs and the window manager share, parts of the window are exposed at any time; so what
// is pending is painted first, and then only what the State asked for is painted, at once, with
// no event read from the display in between.
TEST(SelectorPaint, AStateDrawsOnlyTheCellsItChanged) {
    SKIP_WITHOUT_DISPLAY();
    struct Case {
        int changing;   // the first cells of a 5 x 4 grid
        bool atOnce;
    };
    const Case cases[] = {{2, true}, {int(ButtonGrid::kMostDrawnAtOnce), true}, {20, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.changing << " changing");
        SelectorSettings settings;
        ShownSelector selector(settings, 5, 4);
        ASSERT_TRUE(selector.shown);
        AntSelectorFrame* frame = selector.frame;
        std::vector<ConfigurationItem> antennas;
        for (int i = 0; i < 20; ++i) antennas.push_back(Antenna(i + 1, "A", i / 4, i % 4));
        Held configuration(NewConfiguration(1, 1, 0, 0, antennas));
        frame->SetConfig(configuration.get());
        ButtonGrid* cells = selector.cells();
        wxRegion painted;
        int paints = 0;
        cells->Bind(wxEVT_PAINT, [&](wxPaintEvent& e) {
            ++paints;
            painted.Union(cells->GetUpdateRegion());
            e.Skip();
        });
        // The first cells selected or available, the others available.
        auto state = [&c](int first) {
            std::vector<StateAntenna> list;
            for (int i = 0; i < 20; ++i) {
                const int s = i < c.changing ? first : 1;
                list.push_back({i + 1, s, s, false});
            }
            return NewState(1, 1, list);
        };
        for (int first : {1, 2, 1, 2}) {
            MessageState* s = state(first);
            frame->SetState(*s);
            s->Release();
            wxtest::PumpFor(200);
        }
        frame->Update();
        painted.Clear();
        paints = 0;
        const unsigned long drawn = cells->CellsDrawn();
        MessageState* s = state(1);
        frame->SetState(*s);
        s->Release();
        frame->Update();
        EXPECT_EQ(cells->CellsDrawn() - drawn, static_cast<unsigned long>(c.changing));
        if (c.atOnce) {
            EXPECT_EQ(paints, 0);
            continue;
        }
        // The toolkit hands the window the box around what was asked for.
        const wxRect box = cells->CellRect(0).Union(cells->CellRect(c.changing - 1));
        std::vector<wxRect> boxes;
        for (wxRegionIterator it(painted); it; ++it) boxes.push_back(it.GetRect());
        ASSERT_FALSE(boxes.empty()) << "nothing painted";
        wxRegion difference(painted);
        difference.Xor(box);
        EXPECT_TRUE(difference.IsEmpty()) << "painted " << boxes.size() << " boxes, the first at "
                                          << boxes[0].x << "," << boxes[0].y << " "
                                          << boxes[0].width << "x" << boxes[0].height;
    }
}

// What the window shows: each cell's face at its place on the window's colour, the rollover face
// under the pointer and the pressed face while the left button is held on a cell, read back from
// the display.
TEST(SelectorPaint, EachCellShowsItsFaceForThePointer) {
    SKIP_WITHOUT_DISPLAY();
    SelectorSettings settings;
    settings.backgroundcolor = MakeColour(10, 20, 30);
    settings.buttonconfig.colours[1] = MakeColour(0, 160, 0);     // available
    settings.buttonconfig.colours[2] = MakeColour(0, 0, 200);     // selected
    settings.buttonconfig.colours[6] = MakeColour(200, 128, 128);  // rollover: more red
    ShownSelector selector(settings, 1, 3);
    ASSERT_TRUE(selector.shown);
    AntSelectorFrame* frame = selector.frame;
    Held configuration(
        NewConfiguration(1, 1, 0, 0, {Antenna(7, "Yagi", 0, 0), Antenna(8, "Dip", 0, 1)}));
    frame->SetConfig(configuration.get());
    MessageState* state = NewState(1, 1, {{7, 2, 2, false}, {8, 1, 1, false}});
    frame->SetState(*state);
    state->Release();
    ButtonGrid* cells = selector.cells();
    // The display's pointer away from the window; what it last did over the window forgotten.
    frame->WarpPointer(frame->GetClientSize().x + 40, frame->GetClientSize().y + 40);
    wxtest::PumpFor(200);
    selector.Mouse(wxEVT_LEAVE_WINDOW, wxPoint(-1, -1));
    // The colour on the display at a point of the grid window, once every paint is done.
    auto shown = [&](const wxPoint& at) {
        cells->Update();
        wxtest::PumpFor(100);
        return ScreenPixel(cells, at);
    };
    auto face = [&](const wxBitmap& b) { return wxtest::Pixel(b.ConvertToImage(), 3, 3); };
    const wxPoint yagi = selector.Inside(0, 3, 3), dipole = selector.Inside(1, 3, 3);
    const ButtonFaces& dipoleFaces = cells->Faces(1);
    EXPECT_EQ(shown(yagi), face(cells->Faces(0).Normal()));
    EXPECT_EQ(shown(yagi), unsigned(MakeColour(0, 0, 200)));
    EXPECT_EQ(shown(dipole), unsigned(MakeColour(0, 160, 0)));
    EXPECT_EQ(shown(selector.Inside(0, 80, 3)), unsigned(MakeColour(10, 20, 30))) << "the gap";
    EXPECT_EQ(shown(selector.Inside(2, 3, 3)), unsigned(MakeColour(10, 20, 30))) << "blank";
    selector.Mouse(wxEVT_MOTION, dipole);
    EXPECT_EQ(shown(dipole), face(dipoleFaces.Rollover()));
    EXPECT_NE(face(dipoleFaces.Rollover()), face(dipoleFaces.Normal()));
    EXPECT_EQ(shown(yagi), face(cells->Faces(0).Normal()));
    selector.Mouse(wxEVT_LEFT_DOWN, dipole);
    EXPECT_EQ(shown(dipole), face(dipoleFaces.Pressed()));
    selector.Mouse(wxEVT_MOTION, yagi);   // dragged off: neither cell shows the pointer
    EXPECT_EQ(shown(dipole), face(dipoleFaces.Normal()));
    EXPECT_EQ(shown(yagi), face(cells->Faces(0).Normal()));
    selector.Mouse(wxEVT_LEFT_UP, yagi);
    EXPECT_EQ(shown(yagi), face(cells->Faces(0).Rollover()));
    EXPECT_EQ(shown(dipole), face(dipoleFaces.Normal()));
    selector.Mouse(wxEVT_LEAVE_WINDOW, wxPoint(-1, -1));
    EXPECT_EQ(shown(yagi), face(cells->Faces(0).Normal()));
    // A State's few changes are on the display before the event loop runs again.
    state = NewState(1, 1, {{7, 1, 1, false}, {8, 2, 2, false}});
    frame->SetState(*state);
    state->Release();
    EXPECT_EQ(ScreenPixel(cells, yagi), unsigned(MakeColour(0, 160, 0)));
    EXPECT_EQ(ScreenPixel(cells, dipole), unsigned(MakeColour(0, 0, 200)));
}

TEST(ButtonConfigDialog, GroupsFollowTheRoles) {
    SKIP_WITHOUT_DISPLAY();
    struct Case {
        const ColourRoles* roles;
        int boxes;
        wxGBPosition okPlace;
        bool select, unavailable;
    };
    const Case cases[] = {
        {&AntennaButtonRoles, 7, wxGBPosition(5, 2), true, true},
        {&FunctionButtonRoles, 3, wxGBPosition(4, 1), false, false},
        {&BackgroundButtonRoles, 2, wxGBPosition(3, 1), false, false},
    };
    for (const Case& c : cases) {
        ButtonStyle style;
        style.colourRoles = c.roles;
        ButtonConfigDialog dialog(nullptr, wxID_ANY, *c.roles, "Buttons", style);
        int boxes = 0;
        for (wxButton* b : dialog.colourButtons) boxes += b != nullptr;
        EXPECT_EQ(boxes, c.boxes);
        EXPECT_EQ(dialog.buttonsPlace, c.okPlace);
        EXPECT_EQ(dialog.stripes != nullptr, c.select);
        EXPECT_EQ(dialog.unavailable != nullptr, c.unavailable);
    }
}

// Every group, swatch and button of the dialog lies inside the dialog, for each set of roles.
TEST(ButtonConfigDialog, EveryControlIsInsideTheDialog) {
    SKIP_WITHOUT_DISPLAY();
    for (const ColourRoles* roles :
         {&AntennaButtonRoles, &FunctionButtonRoles, &BackgroundButtonRoles}) {
        ButtonStyle style;
        style.colourRoles = roles;
        ButtonConfigDialog dialog(nullptr, wxID_ANY, *roles, "Buttons", style);
        dialog.Show();
        ASSERT_TRUE(PumpUntil([&] { return dialog.IsShownOnScreen(); }));
        wxtest::PumpFor(300);
        const std::vector<std::string> none;
        EXPECT_EQ(wxtest::OutsideTheirParent(&dialog), none);
        dialog.Hide();
    }
}

TEST(ButtonConfigDialog, StripeRulesAndSameColour) {
    SKIP_WITHOUT_DISPLAY();
    ButtonStyle style;
    style.colourRoles = &AntennaButtonRoles;
    ButtonConfigDialog dialog(nullptr, wxID_ANY, AntennaButtonRoles, "Buttons", style);
    EXPECT_EQ(dialog.colourPlaces[5], wxGBPosition(1, 2));
    EXPECT_TRUE(dialog.colour->GetValue());
    EXPECT_TRUE(dialog.colourButtons[2]->IsEnabled());
    EXPECT_FALSE(dialog.colourButtons[3]->IsEnabled());
    EXPECT_FALSE(dialog.colourButtons[4]->IsEnabled());
    dialog.stripes->SetValue(true);
    wxCommandEvent chosen(wxEVT_RADIOBUTTON);
    dialog.OnStripeOptions(chosen);
    EXPECT_TRUE(dialog.working.selectShowsStripes);
    EXPECT_FALSE(dialog.colourButtons[2]->IsEnabled());
    EXPECT_TRUE(dialog.colourButtons[3]->IsEnabled());
    EXPECT_FALSE(dialog.colourButtons[4]->IsEnabled()) << "\"Same Color\" is checked";
    dialog.ChooseColour(3, wxColour(1, 2, 3));
    EXPECT_EQ(dialog.working.colours[4], MakeColour(1, 2, 3));
    dialog.sameColour->SetValue(false);
    dialog.OnStripeOptions(chosen);
    EXPECT_TRUE(dialog.colourButtons[4]->IsEnabled());
    dialog.ChooseColour(4, wxColour(9, 9, 9));
    EXPECT_EQ(dialog.working.colours[3], MakeColour(1, 2, 3));
    // The caller's style is untouched until it takes `working`.
    EXPECT_FALSE(style.selectShowsStripes);
}

}  // namespace
