/*
 * Drives AntDisplayCore through a DisplayServer test connection. Each test builds sections, starts
 * the display with Start, and feeds it Configuration and State message bodies as text. It then
 * checks the lines shown, the settings read and written, the registrations made and the answers to
 * window messages. The helpers keep antenna k at id 100 + k with long name "A<k>", which every
 * expected string relies on. Start must come before any server->Send, and a test that starts
 * several displays resets the server between them.
 */
#include "client/windows/AntDisplayCore.h"

#include "client/tests/DisplayTestSupport.h"

namespace {

// Records which sections the display asked the window to show again.
class FakeDisplayView : public AntDisplayView {
public:
    // Appends each index in call order, duplicates included.
    void ShowSection(size_t index) override { shown.push_back(index); }
    std::vector<size_t> shown;
};

// "Antennas" of a Configuration: n antennas with ids 100 + k, names "A<k>", placed on row 0 in
// reverse message order so that only the sort by column puts them in order.
std::string Antennas(int n) {
    std::string a;
    // Counts down, so n = 3 lists ids 102, 101, 100 in message order while their columns are 2, 1,
    // 0.
    for (int k = n - 1; k >= 0; --k) {
        if (!a.empty()) a += ", ";
        a += "{\"Antenna\" : " + std::to_string(100 + k) + ", \"ShortName\" : \"S" +
             std::to_string(k) + "\", \"LongName\" : \"A" + std::to_string(k) +
             "\", \"Row\" : 0, \"Column\" : " + std::to_string(k) + "}";
    }
    return "\"Antennas\" : [" + a + "]";
}

// With frequencies false both frequency keys are left out, which
// FrequenciesTheServerLeftOutAnswerMinusOne relies on; each configuration carries one function, id
// 3.
std::string Configuration(int station, int radio, int n, bool frequencies = true) {
    return "\"Station\" : " + std::to_string(station) + ", \"Radio\" : " + std::to_string(radio) +
           (frequencies ? ", \"LowerFrequency\" : 7000, \"UpperFrequency\" : 7300" : "") + ", " +
           Antennas(n) + ", \"Functions\" : [{\"Function\" : 3, \"ShortName\" : \"F\"}]";
}

// A State whose transmit antenna is 100 + tx (its long name "TX<tx>"); `available` lists the
// antennas (by k) that are available for transmit, `listed0` those listed with TX 0.
std::string State(int station, int radio, int tx, int rx, std::vector<int> available = {},
                  std::vector<int> listed0 = {}) {
    std::string a;
    auto add = [&](int k, int txState) {
        if (!a.empty()) a += ", ";
        a += "{\"Antenna\" : " + std::to_string(100 + k) + ", \"TX\" : " +
             std::to_string(txState) + ", \"RX\" : 1}";
    };
    // The transmit antenna is always listed first; e.g. State(1, 1, 2, 2, {0, 3}, {4}) lists 102
    // with TX 2, 100 and 103 with TX 1, 104 with TX 0, and leaves 101 out.
    add(tx, 2);
    for (int k : available) add(k, 1);
    for (int k : listed0) add(k, 0);
    return "\"Station\" : " + std::to_string(station) + ", \"Radio\" : " + std::to_string(radio) +
           ", \"TXId\" : " + std::to_string(100 + tx) + ", \"RXId\" : " + std::to_string(100 + rx) +
           ", \"TXLongName\" : \"TX" + std::to_string(tx) + "\", \"RXLongName\" : \"RX" +
           std::to_string(rx) + "\", \"Antennas\" : [" + a + "]";
}

// Only these fields and the label are set; every other DisplaySection field keeps its default.
DisplaySection Section(int station, int radio, int maxantennas, bool center = false,
                       bool showtxrx = false) {
    DisplaySection s;
    s.station = station;
    s.radio = radio;
    s.maxantennas = maxantennas;
    s.center = center;
    s.showtxrx = showtxrx;
    s.label = "Station " + std::to_string(station) + " Radio " + std::to_string(radio);
    return s;
}

// The texts of a section's lines, joined by blanks ("-" for an empty line).
std::string Texts(const AntDisplayCore& d, size_t section) {
    std::string out;
    // Lines() is indexed by section; an empty text becomes "-" so blank lines stay countable, e.g.
    // three empty lines give "- - -".
    for (const DisplayLine& l : d.Lines()[section].lines) {
        if (!out.empty()) out += ' ';
        out += l.text.empty() ? "-" : l.text;
    }
    return out;
}

// A display with the given sections, started with a connected server connection and its window
// open.
class AntDisplayTest : public ::testing::Test {
protected:
    // The display goes first in the list handed to the server, ahead of extra configurables such
    // as a logger, and WindowOpened runs last so the view is attached before anything is sent.
    void Start(std::vector<DisplaySection> sections, std::vector<Configurable*> more = {}) {
        display = new AntDisplayCore();
        display->settings.sections = std::move(sections);
        more.insert(more.begin(), display);
        server = std::make_unique<DisplayServer>(more);
        display->WindowOpened(&view);
    }
    void TearDown() override { server.reset(); }

    AntDisplayCore* display = nullptr;   // owned by the live list
    FakeDisplayView view;
    std::unique_ptr<DisplayServer> server;
};

// A store with no keys reads boldselected and italicunavailable as false, while a newly
// constructed DisplaySettings has them true; every other field checked agrees between the two.
TEST(DisplaySettings, MissingKeysAndNewDisplayDiffer) {
    MemorySettings store;
    store.SetPath("/configurable/0");
    DisplaySettings read;
    read.Read(store);
    const DisplaySettings created;
    EXPECT_FALSE(read.boldselected);
    EXPECT_FALSE(read.italicunavailable);
    EXPECT_TRUE(created.boldselected);
    EXPECT_TRUE(created.italicunavailable);
    for (const DisplaySettings* s : {static_cast<const DisplaySettings*>(&read), &created}) {
        EXPECT_FALSE(s->returntologger);
        EXPECT_TRUE(s->allowresize);
        EXPECT_FALSE(s->selectantennas);
        EXPECT_EQ(s->font, "");
        EXPECT_EQ(s->normalcolor, 0);
        EXPECT_EQ(s->selectedcolor, 0);
        EXPECT_EQ(s->unavailablecolor, 8421504);
        EXPECT_EQ(s->backgroundcolor, kSystemListBoxColour);
        EXPECT_EQ(s->initialwidth, 20);
        EXPECT_TRUE(s->sections.empty());
    }
}

// Each numbered subgroup under the display's path becomes one section, in order. A key a subgroup
// lacks takes its default, so section 0 gets maxantennas 1 and section 1 gets radio 0. A nonzero
// string such as "7" reads as true for center.
TEST(DisplaySettings, SectionsAreTheSubgroupsAndRoundTrip) {
    MemorySettings store;
    const char* ini[][3] = {{"0", "station", "2"}, {"0", "radio", "1"},     {"0", "label", "Run"},
                            {"0", "center", "7"},  {"1", "station", "3"},   {"1", "maxantennas", "5"},
                            {"2", "showtxrx", "1"}};
    for (const auto& e : ini) {
        store.SetPath(std::string("/configurable/4/") + e[0]);
        store.Write(e[1], e[2]);
    }
    store.SetPath("/configurable/4");
    store.Write("backgroundcolor", "-1");
    store.Write("boldselected", "1");
    DisplaySettings s;
    s.Read(store);
    EXPECT_EQ(store.GetPath(), "/configurable/4");
    ASSERT_EQ(s.sections.size(), 3u);
    EXPECT_EQ(s.sections[0].station, 2);
    EXPECT_EQ(s.sections[0].label, "Run");
    EXPECT_TRUE(s.sections[0].center);
    EXPECT_EQ(s.sections[0].maxantennas, 1);
    EXPECT_EQ(s.sections[1].maxantennas, 5);
    EXPECT_EQ(s.sections[1].radio, 0);
    EXPECT_TRUE(s.sections[2].showtxrx);
    // showtxrx turns a one-antenna section into two lines, TX and RX.
    EXPECT_EQ(s.sections[2].LineCount(), 2);
    EXPECT_EQ(s.sections[0].firstShown, INT_MIN);
    EXPECT_TRUE(s.boldselected);

    // The stored background of -1 is written out as the colour this source returns, so the source
    // is set only around Write and cleared right after.
    SetListBoxColourSource([] { return StoredColour(250, 250, 250); });
    MemorySettings out;
    out.SetPath("/configurable/0");
    s.Write(out);
    SetListBoxColourSource(nullptr);
    std::string v;
    ASSERT_TRUE(out.Read("backgroundcolor", v));
    EXPECT_EQ(v, std::to_string(StoredColour(250, 250, 250)));
    DisplaySettings again;
    again.Read(out);
    ASSERT_EQ(again.sections.size(), 3u);
    EXPECT_EQ(again.sections[0].label, "Run");
    EXPECT_EQ(again.sections[1].maxantennas, 5);
    EXPECT_TRUE(again.sections[2].showtxrx);
}

// The second save must delete the dropped section's subgroup "2", leaving only "0" and "1" under
// the display's path /configurable/1.
TEST_F(AntDisplayTest, RemovedSectionsAreGoneAfterASave) {
    Start({Section(1, 1, 1), Section(1, 2, 1), Section(2, 1, 1)});
    ConfigManager::Save();
    display->settings.sections.pop_back();
    ConfigManager::Save();
    ConfigManager::Settings->SetPath("/configurable/1");
    EXPECT_EQ(ConfigManager::Settings->GroupNames(), (std::vector<std::string>{"0", "1"}));
    DisplaySettings s;
    s.Read(*ConfigManager::Settings);
    ASSERT_EQ(s.sections.size(), 2u);
    EXPECT_EQ(s.sections[1].radio, 2);
}

// Two list sections give a single registration of 1 row by 50 columns carrying both station/radio
// pairs, the second section's pair first.
TEST_F(AntDisplayTest, RegistersListSectionsAsOneLongRow) {
    Start({Section(1, 1, 1), Section(2, 1, 3)});
    const auto& regs = server->Network().Registrations();
    ASSERT_EQ(regs.size(), 1u);
    EXPECT_EQ(regs[0].rows, 1);
    EXPECT_EQ(regs[0].columns, 50);
    EXPECT_EQ(regs[0].pairs, (StationRadioPairs{{2, 1}, {1, 1}}));
}

// The list form: the transmit antenna moving through the list, and what the lines show.
struct ScrollCase {
    const char* name;
    int maxantennas;
    int antennas;
    bool center;
    std::vector<int> steps;      // transmit antenna k, one State each
    std::string lines;           // the lines after the last step
    // Index of the first shown antenna in the sorted list; for centred sections it may be negative
    // or near the end, the lines wrapping around.
    int firstShown;
};

// Worked cases with 12 antennas and 5 lines: an uncentred jump to 6 starts at 6 - 2 = 4; a jump to
// 9 gives 7, which is also the last start 12 - 5 = 7. A centred transmit at 0 starts at -2,
// showing A10 and A11 before A0.
const ScrollCase kScrolls[] = {
    {"top of the list", 5, 12, false, {0, 1, 2, 3, 4}, "A0 A1 A2 A3 A4", 0},
    {"one step past the window slides by one", 5, 12, false, {0, 1, 2, 3, 4, 5}, "A1 A2 A3 A4 A5", 1},
    {"stepping to the end", 5, 12, false, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11},
     "A7 A8 A9 A10 A11", 7},
    {"stepping back slides back", 5, 12, false, {0, 1, 2, 3, 4, 5, 6, 7, 6, 5, 4, 3, 2},
     "A2 A3 A4 A5 A6", 2},
    {"a jump far away centres, within bounds", 5, 12, false, {2, 9}, "A7 A8 A9 A10 A11", 7},
    {"a jump into the first lines shows the top", 5, 12, false, {2, 9, 3}, "A0 A1 A2 A3 A4", 0},
    {"a jump to the middle centres", 5, 12, false, {0, 6}, "A4 A5 A6 A7 A8", 4},
    {"first State far down", 5, 12, false, {8}, "A6 A7 A8 A9 A10", 6},
    {"inside the window nothing moves", 5, 12, false, {0, 6, 5, 7}, "A4 A5 A6 A7 A8", 4},
    {"centred wraps around the start", 5, 12, true, {0}, "A10 A11 A0 A1 A2", -2},
    {"centred wraps around the end", 5, 12, true, {11}, "A9 A10 A11 A0 A1", 9},
    {"centred in the middle", 5, 12, true, {6}, "A4 A5 A6 A7 A8", 4},
    {"fewer antennas than lines", 5, 3, false, {2}, "A0 A1 A2 - -", 0},
};

// Each case starts a fresh display. After the Configuration alone every line is still blank, and
// lastTxIndex ends equal to the last step's k.
TEST_F(AntDisplayTest, ListFormScrollsTheWindowOverTheSortedList) {
    for (const ScrollCase& c : kScrolls) {
        SCOPED_TRACE(c.name);
        Start({Section(1, 1, c.maxantennas, c.center)});
        server->Send("Configuration", Configuration(1, 1, c.antennas));
        std::string empty = "-";
        // One "-" per line, e.g. "- - - - -" for five lines.
        for (int j = 1; j < c.maxantennas; ++j) empty += " -";
        EXPECT_EQ(Texts(*display, 0), empty);
        for (int k : c.steps) server->Send("State", State(1, 1, k, k));
        EXPECT_EQ(Texts(*display, 0), c.lines);
        EXPECT_EQ(display->settings.sections[0].firstShown, c.firstShown);
        EXPECT_EQ(display->settings.sections[0].lastTxIndex, c.steps.back());
        // Ends this display before the next case's Start builds another.
        server.reset();
    }
}

// Antenna 101 is absent from the State and 104 is listed with TX 0, so both show Unavailable; TX 1
// shows Plain and TX 2 shows Transmit. Line j holds id 100 + j although the Configuration lists
// them in reverse, so only the sort by column puts them in that order.
TEST_F(AntDisplayTest, ListLinesAreStyledByTransmitState) {
    Start({Section(1, 1, 5)});
    server->Send("Configuration", Configuration(1, 1, 5));
    server->Send("State", State(1, 1, 2, 2, {0, 3}, {4}));
    const auto& lines = display->Lines()[0].lines;
    const LineStyle want[] = {LineStyle::Plain, LineStyle::Unavailable, LineStyle::Transmit,
                              LineStyle::Plain, LineStyle::Unavailable};
    for (size_t j = 0; j < 5; ++j) {
        SCOPED_TRACE(j);
        EXPECT_EQ(lines[j].style, want[j]);
        ASSERT_NE(lines[j].antenna, nullptr);
        EXPECT_EQ(lines[j].antenna->id, 100 + static_cast<int>(j));
    }
}

// Antenna 140 matches none of the three configured antennas, so its long name TX40 fills a line by
// itself. That is the first line uncentred and the second line centred, with all other lines
// blank.
TEST_F(AntDisplayTest, TransmitAntennaOutsideTheListShowsItsNameAlone) {
    for (bool center : {false, true}) {
        SCOPED_TRACE(center);
        Start({Section(1, 1, 5, center)});
        server->Send("Configuration", Configuration(1, 1, 3));
        server->Send("State", State(1, 1, 0, 0));
        server->Send("State", State(1, 1, 40, 40));
        EXPECT_EQ(Texts(*display, 0), center ? "- TX40 - - -" : "TX40 - - - -");
        server.reset();
    }
}

// Section 0 has two lines. Its RX line stays blank while the receive antenna equals the transmit
// one, and it shows RX6 once they differ. This form needs no Configuration, and ConnectionLost
// blanks both lines.
TEST_F(AntDisplayTest, SingleLineFormShowsTransmitAndReceiveNames) {
    Start({Section(1, 1, 1, false, true), Section(1, 1, 1)});
    server->Send("State", State(1, 1, 4, 4));
    EXPECT_EQ(Texts(*display, 0), "TX4 -");
    EXPECT_EQ(Texts(*display, 1), "TX4");
    server->Send("State", State(1, 1, 4, 6));
    EXPECT_EQ(Texts(*display, 0), "TX4 RX6");
    display->ConnectionLost();
    EXPECT_EQ(Texts(*display, 0), "- -");
}

TEST_F(AntDisplayTest, ListFormStateBeforeAnyConfigurationChangesNothing) {
    Start({Section(1, 1, 3)});
    server->Send("State", State(1, 1, 0, 0));
    EXPECT_EQ(Texts(*display, 0), "- - -");
}

// Both sections hold the same configuration object, counted once per section; a copied
// DisplaySection starts with a null configuration instead.
TEST_F(AntDisplayTest, TwoSectionsOfOnePairEachHoldTheConfiguration) {
    Start({Section(1, 1, 3), Section(1, 1, 2)});
    server->Send("Configuration", Configuration(1, 1, 4));
    ASSERT_NE(display->settings.sections[0].configuration, nullptr);
    EXPECT_EQ(display->settings.sections[0].configuration,
              display->settings.sections[1].configuration);
    EXPECT_EQ(display->settings.sections[0].configuration->RefCount(), 2);
    DisplaySection copy = display->settings.sections[0];
    EXPECT_EQ(copy.configuration, nullptr);
}

// After WindowClosed the Configuration is not stored; ConnectionLost is then called with the
// window still closed.
TEST_F(AntDisplayTest, NothingChangesWhileTheWindowIsClosed) {
    Start({Section(1, 1, 3)});
    display->WindowClosed();
    server->Send("Configuration", Configuration(1, 1, 4));
    EXPECT_EQ(display->settings.sections[0].configuration, nullptr);
    display->ConnectionLost();
}

TEST_F(AntDisplayTest, AClickSelectsTheLinesAntennaWhenAllowed) {
    auto* logger = new RecordingConfigurable(CONFIGURABLE_N1MM, nullptr);
    logger->returnsToLogger = true;
    Start({Section(1, 2, 3)}, {logger});
    server->Send("Configuration", Configuration(1, 2, 3));
    server->Send("State", State(1, 2, 1, 1));
    // Drops what was recorded so far, so Sent holds only the clicks' output.
    server->Clear();

    display->ClickLine(0, 2);
    display->AfterInput();
    EXPECT_TRUE(server->Sent().empty());
    display->settings.selectantennas = true;
    display->settings.returntologger = true;
    display->ClickLine(0, 2);
    display->AfterInput();
    EXPECT_EQ(server->Sent(), (std::vector<std::string>{
                                  "Station:1,Radio:2,Antennas:[{TX:2,Antenna:102},{RX:99,Antenna:102}]"}));
    EXPECT_EQ(ConfigManager::LoggerTarget, logger);
}

// Window messages against the recording server connection.
struct WindowMessageCase {
    const char* name;
    uint32_t message;
    uint32_t wParam;
    int32_t lParam;
    // Expected return: -1 marks an invalid section or operation and logs one line; -2 marks an
    // antenna index outside a configured list and logs nothing.
    long result;
    std::vector<std::string> sent;
    std::string log;
};

// Section 0 is station 2 radio 1 with four antennas configured, and section 1 is station 3 radio 2
// with none. Queries on section 1 therefore answer 0 for frequencies and antenna count, and -2 for
// antenna ids. A wParam of 0xFFFFFFFF is rejected like section -1.
const WindowMessageCase kMessages[] = {
    {"number of sections", 0x8001, 0, 1, 2, {}, ""},
    {"station", 0x8001, 1, 1, 3, {}, ""},
    {"radio", 0x8001, 2, 1, 2, {}, ""},
    {"lower frequency", 0x8001, 3, 0, 7000, {}, ""},
    {"upper frequency", 0x8001, 4, 0, 7300, {}, ""},
    {"lines", 0x8001, 5, 0, 5, {}, ""},
    {"antennas", 0x8001, 6, 0, 4, {}, ""},
    {"frequency without configuration", 0x8001, 3, 1, 0, {}, ""},
    {"antennas without configuration", 0x8001, 6, 1, 0, {}, ""},
    {"section -1", 0x8001, 0, -1, -1, {}, "Invalid section number in SendMessage to display \"Ants\""},
    {"section 2", 0x8001, 0, 2, -1, {}, "Invalid section number in SendMessage to display \"Ants\""},
    {"operation 7", 0x8001, 7, 0, -1, {}, "Invalid operation in SendMessage to display \"Ants\""},
    {"antenna 0", 0x8002, 0, 0, 100, {}, ""},
    {"antenna 3", 0x8002, 0, 3, 103, {}, ""},
    {"antenna past the list", 0x8002, 0, 4, -2, {}, ""},
    {"antenna -1", 0x8002, 0, -1, -2, {}, ""},
    {"antenna of a section without configuration", 0x8002, 1, 0, -2, {}, ""},
    {"antenna of section 5", 0x8002, 5, 0, -1, {},
     "Invalid section number in SendMessage to display \"Ants\""},
    {"select antenna 1", 0x8003, 0, 1, 0,
     {"Station:2,Radio:1,Antennas:[{TX:2,Antenna:101},{RX:99,Antenna:101}]"}, ""},
    {"select past the list", 0x8003, 0, 9, 0, {}, ""},
    {"select in section 2", 0x8003, 2, 0, 0, {},
     "Invalid section number in PostMessage to display \"Ants\""},
    {"function", 0x8004, 1, 17, 0, {"Station:3,Radio:2,Function:17,State:1"}, ""},
    {"function in section -1", 0x8004, 0xFFFFFFFF, 17, 0, {},
     "Invalid section number in PostMessage to display \"Ants\""},
    {"other message", 0x8005, 0, 0, 0, {}, ""},
};

// The log is captured anew for each case, so each case must produce exactly its expected line or
// nothing.
TEST_F(AntDisplayTest, AnswersWindowMessages) {
    Start({Section(2, 1, 5), Section(3, 2, 1)});
    display->SetName("Ants");
    server->Send("Configuration", Configuration(2, 1, 4));
    for (const WindowMessageCase& c : kMessages) {
        SCOPED_TRACE(c.name);
        server->Clear();
        ClientLogCapture log;
        EXPECT_EQ(display->WindowMessage(c.message, c.wParam, c.lParam), c.result);
        EXPECT_EQ(server->Sent(), c.sent);
        EXPECT_EQ(log.lines, c.log.empty() ? std::vector<std::string>{}
                                           : std::vector<std::string>{c.log});
    }
}

// With no frequency keys in the Configuration, both frequency queries answer -1 rather than the 0
// given for a section without configuration.
TEST_F(AntDisplayTest, FrequenciesTheServerLeftOutAnswerMinusOne) {
    Start({Section(2, 1, 5)});
    server->Send("Configuration", Configuration(2, 1, 2, false));
    EXPECT_EQ(display->WindowMessage(0x8001, 3, 0), -1);
    EXPECT_EQ(display->WindowMessage(0x8001, 4, 0), -1);
}

// With no sections even the section-count query is rejected with one log line, and nothing is
// registered with the server.
TEST_F(AntDisplayTest, WithoutSectionsEveryQueryIsInvalid) {
    Start({});
    ClientLogCapture log;
    EXPECT_EQ(display->WindowMessage(0x8001, 0, 0), -1);
    EXPECT_EQ(log.lines.size(), 1u);
    EXPECT_TRUE(server->Network().Registrations().empty());
}

}  // namespace
