// The selector's grid without a window: the nine orientations, placing a configuration, states
// and labels, the codes of a press, a double click and a right press with the TX/RX toggles, and
// every answer and command of the window messages WM_APP+1 to +3.
#include <gtest/gtest.h>

#include "client/core/tests/ClientTestSupport.h"
#include "client/windows/SelectorGrid.h"
#include "client/windows/tests/SelectorFixtures.h"

namespace {

using namespace selectortest;
using Calls = std::vector<std::string>;

// Layout 0 is row-major: (1, 3) in 2 x 4 is 1 x 4 + 3 = 7. Layout 2 expects the mirror, with (0,
// 0) at 7 and (1, 3) at 0. Layouts 8 and 9, negative positions and positions beyond the displayed
// size all give -1.
TEST(SelectorGrid, GridIndexForEveryOrientation) {
    struct Case {
        int layout, R, C, row, column, index;
    };
    // R and C are the displayed rows and columns: 2 x 4 as set, 4 x 2 where exchanged.
    const Case cases[] = {
        {0, 2, 4, 0, 0, 0},  {0, 2, 4, 1, 3, 7},  {0, 2, 4, 2, 0, -1}, {0, 2, 4, 0, 4, -1},
        {1, 4, 2, 0, 0, 1},  {1, 4, 2, 1, 3, 6},  {1, 4, 2, 2, 0, -1}, {1, 4, 2, 0, 4, -1},
        {2, 2, 4, 0, 0, 7},  {2, 2, 4, 1, 3, 0},
        {3, 4, 2, 0, 0, 6},  {3, 4, 2, 1, 3, 1},
        {4, 2, 4, 0, 0, 4},  {4, 2, 4, 1, 3, 3},
        {5, 2, 4, 0, 0, 3},  {5, 2, 4, 1, 3, 4},
        {6, 4, 2, 0, 0, 7},  {6, 4, 2, 1, 3, 0},
        {7, 4, 2, 0, 0, 0},  {7, 4, 2, 1, 3, 7},
        {8, 2, 4, 0, 0, -1}, {9, 2, 4, 0, 0, -1}, {0, 2, 4, -1, 0, -1}, {0, 2, 4, 0, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("layout " + std::to_string(c.layout) + " at " + std::to_string(c.row) +
                     "," + std::to_string(c.column));
        EXPECT_EQ(SelectorGrid::GridIndex(c.layout, c.R, c.C, c.row, c.column), c.index);
    }
}

class Grid : public ::testing::Test {
protected:
    // Builds a new grid from the current settings, so a test changes settings first and then calls
    // Make. Settings and sink are members, so they outlive every grid as the constructor requires.
    void Make() { grid = std::make_unique<SelectorGrid>(settings, sink); }
    void Show(std::vector<ConfigurationItem> antennas, std::vector<ConfigurationItem> functions = {}) {
        // Station 1, radio 2 and 14000 to 14350 give the 1/2 in every recorded code and the
        // numbers in titles and queries; config keeps the configuration referenced while its items
        // are on show.
        config.reset(NewConfiguration(1, 2, 14000, 14350, std::move(antennas), std::move(functions)));
        grid->SetConfig(*config);
    }
    void State(std::vector<StateAntenna> antennas, std::vector<StateFunction> functions = {}) {
        MessageState* s = NewState(1, 2, std::move(antennas), std::move(functions));
        grid->SetState(*s);
        // Released right after SetState, so the grid keeps the names and states, not the message.
        s->Release();
    }
    std::vector<int> Ids() const {
        std::vector<int> ids;
        for (int i = 0; i < grid->CellCount(); ++i) {
            ids.push_back(grid->At(i).item ? grid->At(i).item->id : 0);
        }
        return ids;
    }
    SelectorSettings settings;
    RecordingSink sink;
    ClientLogCapture log;
    std::unique_ptr<SelectorGrid> grid;
    Held config;
};

TEST_F(Grid, PlacesAntennasBeforeFunctionsAndFillsFreeCells) {
    settings.rows = 2;
    settings.columns = 2;
    Make();
    // The function claims the antenna's cell and loses it; antenna 3 has no position.
    Show({Antenna(1, "a", 0, 1), Antenna(3, "c", 9, 9)}, {Function(20, "f", 0, 1)});
    // Antenna 1 keeps (0, 1), which is index 1. Antenna 3, outside the 2 x 2 grid, takes the first
    // free cell, 0. Function 20 finds (0, 1) taken and takes the next free one, 2.
    EXPECT_EQ(Ids(), (std::vector<int>{3, 1, 20, 0}));
    // The settings' name followed by the frequency range, since showfrequencyintitle starts true.
    EXPECT_EQ(grid->Title(), "Selector 14000 - 14350");

    settings.layout = 8;   // "Whatever": message order, antennas first
    Make();
    Show({Antenna(1, "a", 0, 0), Antenna(2, "b", 0, 0)}, {Function(20, "f", 1, 1)});
    EXPECT_EQ(Ids(), (std::vector<int>{1, 2, 20, 0}));
    // All three items fit, so nothing is logged.
    EXPECT_TRUE(log.lines.empty());
}

TEST_F(Grid, ItemsThatDoNotFitAreLoggedWithTheConfiguredSize) {
    settings.rows = 3;
    settings.columns = 4;
    settings.layout = 1;
    settings.showfrequencyintitle = false;
    settings.showradiointitle = true;
    Make();
    // Layout 1 exchanges the sides: set as 3 x 4, shown as 4 rows of 3 columns.
    EXPECT_EQ(grid->Rows(), 4);
    EXPECT_EQ(grid->Columns(), 3);
    std::vector<ConfigurationItem> antennas, functions;
    // Thirteen unplaced antennas for twelve cells leave one over, and the function finds no free
    // cell either. Each kind is logged once, naming the set size 3 x 4.
    for (int i = 0; i < 13; ++i) antennas.push_back(Antenna(i + 1, "a", -1, -1));
    functions.push_back(Function(50, "f", -1, 0));
    Show(antennas, functions);
    // The radio is shown in place of the frequencies.
    EXPECT_EQ(grid->Title(), "Selector 2");
    EXPECT_EQ(log.lines, (std::vector<std::string>{
                             "Cannot allocate buttons for all antennas in 3 x 4 selector \"Selector 2\"",
                             "Cannot allocate buttons for all functions in 3 x 4 selector \"Selector 2\""}));
}

TEST_F(Grid, StateSetsButtonsLabelsAndReportsChanges) {
    Make();
    Show({Antenna(1, "a", 0, 0), Antenna(2, "b", 0, 1)}, {Function(20, "f", 0, 2)});
    MessageState* s = NewState(1, 2, {{1, 2, 1, false}}, {{20, 2}}, 1, 2, "Yagi", "Beverage");
    std::vector<int> changed;
    grid->SetState(*s, &changed);
    // Cells 0 and 2 change; cell 1 has no entry in the state and stays at 0 and 0.
    EXPECT_EQ(changed, (std::vector<int>{0, 2}));
    // tx x 10 + rx packs both into one number: 21 is TX 2, RX 1.
    EXPECT_EQ(grid->At(0).tx * 10 + grid->At(0).rx, 21);
    EXPECT_EQ(grid->At(1).tx * 10 + grid->At(1).rx, 0);   // no entry: 0 and 0
    EXPECT_EQ(grid->At(2).tx * 10 + grid->At(2).rx, 22);
    EXPECT_EQ(grid->TxLabel(), "TX: Yagi");
    EXPECT_EQ(grid->RxLabel(), "RX: Beverage");
    changed.clear();
    grid->SetState(*s, &changed);
    EXPECT_TRUE(changed.empty());
    s->rxId = 1;   // the same antenna both ways: its name once, no prefix
    grid->SetState(*s);
    EXPECT_EQ(grid->TxLabel(), "Yagi");
    EXPECT_EQ(grid->RxLabel(), "");
    s->Release();

    grid->ClearAll();
    EXPECT_EQ(grid->Title(), "Selector");
    // ClearAll puts the settings' name back as the title and empties all sixteen cells of the
    // default 4 x 4 grid.
    EXPECT_EQ(Ids(), std::vector<int>(16, 0));
}

TEST_F(Grid, LeftPressCodes) {
    struct Case {
        const char* name;
        bool additive;
        int b, c;
        int txButton, rxButton;
        const char* sent;   // "" = nothing
    };
    // b and c are the antenna's TX and RX states in the state message, and txButton and rxButton
    // are the toggles; each row gives the code recorded for one left press.
    const Case cases[] = {
        {"plain: unavailable TX, available RX", false, 0, 1, 1, 1, "A 1/2 7 0 1"},
        {"plain: both selected", false, 2, 2, 1, 1, "A 1/2 7 1 1"},
        {"plain under TX only", false, 1, 1, 2, 1, "A 1/2 7 1 0"},
        {"plain: TX available, RX unavailable: a plain click", false, 1, 0, 1, 1, "A 1/2 7 1 0 click"},
        {"plain: TX selected, RX unavailable: a plain click", false, 2, 0, 1, 1, "A 1/2 7 1 0 click"},
        {"plain under TX only, RX unavailable: no mark", false, 1, 0, 2, 1, "A 1/2 7 1 0"},
        {"additive TX selected, RX available", true, 2, 1, 1, 1, "A 1/2 7 4 4"},
        {"additive with RX on", true, 2, 1, 1, 2, "A 1/2 7 0 3"},
        {"additive TX available, RX off", true, 1, 0, 1, 1, "A 1/2 7 3 0 click"},
        {"additive TX selected, RX off: a removal, no mark", true, 2, 0, 1, 1, "A 1/2 7 4 0"},
        {"additive TX unavailable, RX selected", true, 0, 2, 1, 1, "A 1/2 7 0 4"},
        {"additive RX only, RX unavailable", true, 2, 0, 1, 2, "A 1/2 7 0 0"},
        {"both toggles cancel each other", true, 1, 1, 2, 2, "A 1/2 7 3 3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new grid for each case, so no toggle or state from the case before carries over.
        Make();
        Show({Antenna(7, "a", 0, 0, c.additive)});
        State({{7, c.b, c.c, false}});
        grid->txButton = c.txButton;
        grid->rxButton = c.rxButton;
        grid->LeftPress(0);
        EXPECT_EQ(sink.Take(), Calls{c.sent});
        EXPECT_EQ(grid->txButton, 1);
        EXPECT_EQ(grid->rxButton, 1);
    }
}

TEST_F(Grid, FunctionPressesDoubleClicksAndRightPresses) {
    // With returntologger on, every action on a filled cell ends with R, even one that sends
    // nothing else; a press on an empty cell records nothing.
    settings.returntologger = true;
    Make();
    Show({Antenna(7, "a", 0, 0)}, {Function(20, "f", 0, 1), Function(21, "m", 0, 2, true),
                                   Function(22, "alt", 0, 3, false, true)});
    State({{7, 1, 1, false}}, {{20, 2}, {21, 2}, {22, 1}});
    grid->LeftPress(1);
    EXPECT_EQ(sink.Take(), (Calls{"F 1/2 20 2", "R"}));
    grid->LeftPress(2);   // a momentary function already on sends nothing
    EXPECT_EQ(sink.Take(), Calls{"R"});
    grid->DoubleClick(3);
    EXPECT_EQ(sink.Take(), (Calls{"F 1/2 22 3", "R"}));
    grid->DoubleClick(1);   // not "Alternate"
    EXPECT_EQ(sink.Take(), Calls{"R"});
    grid->LeftPress(5);     // an empty cell
    grid->DoubleClick(5);
    EXPECT_TRUE(sink.Take().empty());

    // A press with the RX toggle, then the double click of the same press: both exclusive
    // codes masked by the toggle as taken.
    grid->rxButton = 2;
    grid->LeftPress(0);
    grid->DoubleClick(0);
    EXPECT_EQ(sink.Take(), (Calls{"A 1/2 7 0 1", "R", "A 1/2 7 0 2", "R"}));
    grid->txButton = 2;
    grid->RightPress(0);
    EXPECT_EQ(sink.Take(), (Calls{"A 1/2 7 2 0", "R"}));
    // A right press on a function sends the same code as a left press.
    grid->RightPress(1);
    EXPECT_EQ(sink.Take(), (Calls{"F 1/2 20 2", "R"}));
    // Toggling TX moves it from 1 to 2 and also gives the focus back.
    grid->ToggleTx();
    EXPECT_EQ(grid->txButton, 2);
    EXPECT_EQ(sink.Take(), Calls{"R"});
}

TEST_F(Grid, WithoutToggleButtonsThePressIgnoresThem) {
    settings.showtrbuttons = false;
    Make();
    Show({Antenna(7, "a", 0, 0)});
    State({{7, 1, 1, false}});
    grid->rxButton = 2;
    // With the toggles hidden, rxButton 2 is ignored and the press sends as it would with both
    // toggles at 1.
    grid->LeftPress(0);
    EXPECT_EQ(sink.Take(), Calls{"A 1/2 7 1 1"});
}

class Messages : public Grid {
protected:
    // A 4 x 6 grid: additive antenna 7 at row 3 column 5, plain 8 at (2, 3), additive 9 at (0, 0)
    // with both states 0, function 20 at (1, 1) and momentary 21 at (1, 2). Messages name a cell
    // as row x 100 + column, so 305 is antenna 7.
    void SetUp() override {
        settings.rows = 4;
        settings.columns = 6;
        settings.showfrequencyintitle = false;
        Make();
        Show({Antenna(7, "add", 3, 5, true), Antenna(8, "plain", 2, 3), Antenna(9, "off", 0, 0, true)},
             {Function(20, "f", 1, 1), Function(21, "mom", 1, 2, true)});
        State({{7, 2, 1, false}, {8, 1, 1, false}, {9, 0, 0, false}}, {{20, 2}, {21, 1}});
    }
    int32_t Send(uint32_t message, uint32_t w, int32_t l) { return grid->AppMessage(message, w, l); }
};

TEST_F(Messages, QueriesOfTheSelector) {
    // Operation 0 answers the displayed size as rows x 100 + columns, 406. Operations 1 and 2
    // answer the station and radio, 3 and 4 the frequencies. An unknown operation answers -1 and
    // is logged once.
    EXPECT_EQ(Send(0x8001, 0, 0), 406);
    EXPECT_EQ(Send(0x8001, 1, 0), 1);
    EXPECT_EQ(Send(0x8001, 2, 0), 2);
    EXPECT_EQ(Send(0x8001, 3, 0), 14000);
    EXPECT_EQ(Send(0x8001, 4, 0), 14350);
    EXPECT_EQ(Send(0x8001, 5, 99), -1);
    EXPECT_EQ(log.lines, Calls{"Invalid operation in SendMessage to 4 x 6 selector \"Selector\""});

    settings.rows = 2;
    settings.columns = 4;
    settings.layout = 1;
    Make();
    // Set as 2 x 4 under layout 1 and shown as 4 x 2, so the answer is 402.
    EXPECT_EQ(Send(0x8001, 0, 0), 402);
    EXPECT_EQ(Send(0x8001, 1, 0), -1);   // before the first configuration
    EXPECT_EQ(Send(0x8001, 3, 0), 0);
    EXPECT_TRUE(sink.calls.empty()) << "queries never return the focus";
}

TEST_F(Messages, QueriesOfOneButton) {
    struct Case {
        uint32_t operation;
        int32_t position;
        int32_t result;
    };
    // For antenna 7 at 305 with states 2 and 1, operations 0 to 3 answer 0, 1, 21 and 7, and 10305
    // names the same cell. Function 20 at 101 answers 1, 22 and 20, and plain antenna 8 answers 0
    // to operation 1. An empty cell answers -2 even to operation 9, while a filled one answers -1
    // to it; a position that is negative or outside 4 x 6 answers -1.
    const Case cases[] = {
        {0, 305, 0},   {1, 305, 1},   {2, 305, 21},  {3, 305, 7},    {3, 10305, 7},
        {0, 101, 1},   {2, 101, 22},  {3, 101, 20},  {1, 203, 0},    {0, 1, -2},
        {9, 1, -2},    {9, 305, -1},  {0, 406, -1},  {0, -305, -1},  {0, 6, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.operation) + " at " + std::to_string(c.position));
        EXPECT_EQ(Send(0x8002, c.operation, c.position), c.result);
    }
    // One invalid operation and three invalid positions are logged.
    EXPECT_EQ(log.Count("Invalid operation in SendMessage to 4 x 6 selector \"Selector\""), 1);
    EXPECT_EQ(log.Count("Invalid rows or columns in SendMessage to 4 x 6 selector \"Selector\""), 3);
}

TEST_F(Messages, CommandsSendWhatTheActionsMean) {
    struct Case {
        const char* name;
        uint32_t wParam;
        int32_t lParam;
        Calls sent;
    };
    // wParam carries the TX half and lParam the RX half, each as action x 10000 + row x 100 +
    // column, so 30305 is action 3 on the cell of antenna 7; action 5, a negative value or a
    // position outside 4 x 6 is invalid.
    const Case cases[] = {
        {"add both halves, additive", 10305, 10305, {"A 1/2 7 3 3"}},
        {"add both halves, plain", 10203, 10203, {"A 1/2 8 2 2"}},
        {"TX nothing, RX exclusive", 40305, 305, {"A 1/2 7 0 2"}},
        {"toggle additive: TX selected removes, RX available adds", 30305, 30305, {"A 1/2 7 4 4"}},
        {"toggle on both halves of different actions", 30305, 10305, {"A 1/2 7 4 0", "A 1/2 7 0 3"}},
        {"toggle on an unavailable additive antenna", 30000, 40000, {}},
        {"toggle plain selects", 30203, 40203, {"A 1/2 8 1 0"}},
        {"remove on a plain antenna is exclusive", 20203, 20203, {"A 1/2 8 2 2"}},
        {"function in the TX half ignores the RX half", 101, 203, {"F 1/2 20 1"}},
        {"function remove", 20101, 40000, {"F 1/2 20 2"}},
        {"function toggle sends its state", 30101, 40000, {"F 1/2 20 2"}},
        {"momentary function is always 1", 20102, 40000, {"F 1/2 21 1"}},
        {"function in the RX half does nothing", 40000, 101, {}},
        {"empty cells do nothing", 1, 1, {}},
        {"negative lParam", 305, -305, {}},
        {"TX action 5", 50305, 305, {}},
        {"RX outside", 305, 906, {}},
        {"TX outside", 406, 305, {}},
    };
    // The grid holds the settings by reference, so this takes effect without building a new grid.
    settings.returntologger = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log.lines.clear();
        EXPECT_EQ(Send(0x8003, c.wParam, c.lParam), 0);
        Calls expected = c.sent;
        expected.push_back("R");   // the focus goes back in every case
        EXPECT_EQ(sink.Take(), expected);
        // Only the rows with a negative lParam, action 5 or a position outside the grid log the
        // invalid argument.
        const bool invalid = c.lParam < 0 || c.wParam == 50305 || c.lParam == 906 || c.wParam == 406;
        EXPECT_EQ(log.Count("Invalid argument in PostMessage to 4 x 6 selector \"Selector\""),
                  invalid ? 1 : 0);
    }
    // Message numbers other than WM_APP+1 to +3 answer 0.
    EXPECT_EQ(Send(0x8004, 1, 1), 0);
    EXPECT_EQ(Send(0x7FFF, 1, 1), 0);
}

}  // namespace
