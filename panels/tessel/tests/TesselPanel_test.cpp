// Tessel's panel without a window: the click and double-click codes, the layout of the entries
// on fifteen buttons, the rotator marks, the colours and the server settings, and the connection
// against a fake server on loopback (Hello, reconnection, the receive queue under nested
// message boxes).
#include "panels/tessel/TesselPanel.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>

#include <functional>
#include <map>

#include "tests/e2e/harness/Testkit.h"

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// An in-memory IniStore. Reads lower-case the section, so "Server" and "server" find the same
// value. writes keeps each Write in order with the section as the panel spelled it.
class MemoryIni : public IniStore {
public:
    std::map<std::string, std::string> values;   // "section/key", section in lower case
    // Entries look like "Color/Text=4", so tests can check order and case.
    std::vector<std::string> writes;
    std::optional<std::string> Read(const std::string& section, const std::string& key) override {
        auto it = values.find(Key(section, key));
        if (it == values.end()) return std::nullopt;
        return it->second;
    }
    void Write(const std::string& section, const std::string& key, const std::string& value) override {
        values[Key(section, key)] = value;
        writes.push_back(section + "/" + key + "=" + value);
    }
    static std::string Key(std::string section, const std::string& key) {
        for (char& c : section) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return section + "/" + key;
    }
};

// Records what the panel asks of its window. Nothing here runs an event loop, so each test drives
// the panel's callbacks itself.
class FakeView : public TesselView {
public:
    std::vector<std::string> messages;
    std::vector<std::string> captions;
    std::pair<std::string, std::string> lines;
    int posts = 0;
    int ended = 0;
    // Holds the descriptor last passed to WatchSocket. It is -1 before a connection and after a
    // disconnect.
    int watched = -1;
    std::vector<ServerFields> asked;
    // Decides what AskServer returns. The default accepts the fields unchanged.
    std::function<bool(ServerFields&)> answer = [](ServerFields&) { return true; };
    // Runs inside ShowMessage, so a test can act while the panel is within its message-box call.
    std::function<void(const std::string&)> onMessage;

    void ButtonChanged(int) override {}
    void RotatorButtonChanged(int) override {}
    void RotationChanged(int) override {}
    void RotatorsDeleted() override {}
    void ModeButtonsChanged() override {}
    void CaptionChanged(const std::string& c) override { captions.push_back(c); }
    void NameLinesChanged(const std::string& tx, const std::string& rx) override { lines = {tx, rx}; }
    void ShowMessage(const std::string& text) override {
        messages.push_back(text);
        if (onMessage) onMessage(text);
    }
    // Only counts the request. The tests then call OnConnect themselves to stand for the posted
    // event.
    void PostConnect() override { ++posts; }
    bool AskServer(ServerFields& f) override {
        asked.push_back(f);
        return answer(f);
    }
    void EndProgram() override { ++ended; }
    void WatchSocket(int fd) override { watched = fd; }
};

// States follow the test names: 0 unavailable, 1 available, 2 selected.
PanelEntry Antenna(int id, bool additive, int tx, int rx) {
    PanelEntry e;
    e.id = id;
    e.additive = additive;
    e.txState = tx;
    e.rxState = rx;
    return e;
}

// Plain antennas send 1 on each side whatever their state. Additive ones send 3 when available, 4
// when selected and 0 when unavailable. TX-only or RX-only forces the other side to 0.
TEST(TesselClicks, AntennaCodesFollowTheTogglesAndStates) {
    struct Case {
        const char* name;
        PanelEntry entry;
        bool txOnly, rxOnly;
        AntennaCodes codes;
    };
    const Case cases[] = {
        {"plain", Antenna(1, false, 1, 1), false, false, {1, 1}},
        {"plain, RX only", Antenna(1, false, 1, 1), false, true, {0, 1}},
        {"plain, TX only", Antenna(1, false, 0, 0), true, false, {1, 0}},
        {"additive available", Antenna(1, true, 1, 1), false, false, {3, 3}},
        {"additive available, TX only", Antenna(1, true, 1, 1), true, false, {3, 0}},
        {"additive selected", Antenna(1, true, 2, 2), false, false, {4, 4}},
        {"additive, RX only, RX selected", Antenna(1, true, 1, 2), false, true, {0, 4}},
        {"additive, RX only, RX available", Antenna(1, true, 2, 1), false, true, {0, 3}},
        {"additive, RX only, RX unavailable", Antenna(1, true, 2, 0), false, true, {0, 0}},
        {"additive, TX unavailable", Antenna(1, true, 0, 1), false, false, {0, 3}},
        {"additive, TX unavailable, TX only", Antenna(1, true, 0, 2), true, false, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(AntennaClickCodes(c.entry, c.txOnly, c.rxOnly), c.codes);
    }
    // Double-click codes ignore the entry: 2 on every side the toggles allow.
    EXPECT_EQ(AntennaDoubleClickCodes(false, false), (AntennaCodes{2, 2}));
    EXPECT_EQ(AntennaDoubleClickCodes(true, false), (AntennaCodes{2, 0}));
    EXPECT_EQ(AntennaDoubleClickCodes(false, true), (AntennaCodes{0, 2}));
}

// A click's state equals the entry's state, except a momentary function that is on gives 0. A
// double click gives 3 only for an alternate function that is not unavailable.
TEST(TesselClicks, FunctionStates) {
    struct Case {
        const char* name;
        bool momentary, alternate;
        int state;
        int click, doubleClick;
    };
    const Case cases[] = {
        {"plain off", false, false, 1, 1, 0},     {"plain on", false, false, 2, 2, 0},
        {"plain unavailable", false, false, 0, 0, 0},
        {"momentary available", true, false, 1, 1, 0}, {"momentary on", true, false, 2, 0, 0},
        {"alternate available", false, true, 1, 1, 3}, {"alternate on", false, true, 2, 2, 3},
        {"alternate unavailable", false, true, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PanelEntry e;
        e.kind = kPanelFunction;
        e.momentary = c.momentary;
        e.alternate = c.alternate;
        e.txState = e.rxState = c.state;
        EXPECT_EQ(FunctionClickState(e), c.click);
        EXPECT_EQ(FunctionDoubleClickState(e), c.doubleClick);
    }
}

// The store is read under "color" and written as "Color"; MemoryIni's lower-casing makes both
// reach the same keys. "abc" reads as 0 and "65280" is taken as written. The missing Unavailable
// key and "*" give the values shown.
TEST(TesselSettings, ColoursAndTheirDefaults) {
    MemoryIni ini;
    ini.values["color/Available"] = "*";
    ini.values["color/Selected"] = "abc";
    ini.values["color/Text"] = "65280";
    TesselColors c = ReadColors(ini);
    EXPECT_EQ(c.unavailable, 16744576u);
    EXPECT_EQ(c.available, 16711680u);
    EXPECT_EQ(c.selected, 0u);
    EXPECT_EQ(c.text, 65280u);
    ini.values["color/Text"] = "";   // there, but empty: its number, black
    c = ReadColors(ini);
    EXPECT_EQ(c.text, 0u);
    WriteColors(ini, TesselColors{1, 2, 3, 4});
    // Writes go in the fixed order Unavailable, Available, Selected, Text.
    EXPECT_THAT(ini.writes, ElementsAre("Color/Unavailable=1", "Color/Available=2",
                                        "Color/Selected=3", "Color/Text=4"));
}

// The path is built from XDG_CONFIG_HOME plus "PLIX Client/tessel.ini". EnsureSettingsFolder
// creates missing parents such as "deep/config", and returns true when the folder already exists.
TEST(TesselSettings, TheFolderIsCreatedUnderTheConfigHome) {
    testkit::TempDir dir;
    setenv("XDG_CONFIG_HOME", dir.File("deep/config").c_str(), 1);
    EXPECT_EQ(TesselSettingsPath(), dir.File("deep/config/PLIX Client/tessel.ini"));
    EXPECT_TRUE(EnsureSettingsFolder(TesselSettingsFolder()));
    EXPECT_TRUE(EnsureSettingsFolder(TesselSettingsFolder()));   // a second time: already there
    struct stat info{};
    ASSERT_EQ(stat(dir.File("deep/config/PLIX Client").c_str(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
}

// A panel, its fake window and settings, and a fake server on loopback.
class TesselFixture : public ::testing::Test {
protected:
    // The server listens on a free port, and the stored settings point the panel at it, so Start
    // connects without asking for a server.
    void SetUp() override {
        ASSERT_TRUE(server.Listen());
        ini.values["server/Address"] = "127.0.0.1";
        ini.values["server/Port"] = std::to_string(server.Port());
        ini.values["server/Station"] = "2";
        ini.values["server/Radio"] = "1";
    }
    // Starts the panel and takes its connection.
    void Connect() {
        // Start posts exactly one connect request. OnConnect plays its delivery, and Accept waits
        // up to 5 s for the panel's socket.
        panel.Start();
        ASSERT_EQ(view.posts, 1);
        panel.OnConnect();
        peer = server.Accept(5000);
        ASSERT_NE(peer, nullptr);
    }
    // The server sends; the panel's read notification follows once the bytes are there.
    void ServerSends(const std::string& text) {
        ASSERT_TRUE(peer->Send(text));
        // The event is delivered only after the bytes are readable, as a real socket notification
        // would be.
        Readable();
    }
    void Readable() {
        pollfd p{view.watched, POLLIN, 0};
        // poll returns 1 once the watched descriptor is readable. A 5 s timeout returns 0 and
        // fails the test.
        ASSERT_EQ(poll(&p, 1, 5000), 1);
        panel.OnSocketEvent(TesselPanel::SocketEvent::Readable);
    }
    // The next complete message text that the panel sent.
    std::string Received() {
        // Messages arrive as a stream with no separator, so one message ends at the '}' that
        // brings brace depth back to 0. For "{a{b}}" that is index 5. There are up to 50 reads of
        // 100 ms each, and "" means nothing complete arrived.
        for (int rounds = 0; rounds < 50; ++rounds) {
            int depth = 0;
            for (std::size_t i = 0; i < pending.size(); ++i) {
                if (pending[i] == '{') ++depth;
                if (pending[i] == '}' && --depth == 0) {
                    std::string text = pending.substr(0, i + 1);
                    pending.erase(0, i + 1);
                    return text;
                }
            }
            peer->ReadSome(100);
            pending += peer->Take();
        }
        return "";
    }

    // Builds one server-to-panel message with the fields the panel parses: name, sequence, version
    // 1 and parameters.
    static std::string Message(const std::string& name, int sequence, const std::string& p) {
        return "{\"Message\" : \"" + name + "\", \"Sequence\" : " + std::to_string(sequence) +
               ", \"Version\" : 1, \"Parameters\" : " + p + "}";
    }

    testkit::TcpListener server;
    std::unique_ptr<testkit::TcpConn> peer;
    std::string pending;   // received from the panel, not yet taken by Received
    MemoryIni ini;
    FakeView view;
    // Declared last because members start in declaration order, so view and ini already exist when
    // the panel takes references to them.
    TesselPanel panel{view, ini, "Tessel"};
};

// Antennas 10 and 8 both claim row 0, column 1, and antenna 9's row 5 lies outside the five-row
// grid. Antenna 10 names rotator 1, and function 5 sits at row 4, column 2.
const char* const kConfiguration =
    "{\"LowerFrequency\" : 14000, \"UpperFrequency\" : 14350, \"Antennas\" : ["
    " {\"Antenna\" : 10, \"ShortName\" : \"4el\", \"Row\" : 0, \"Column\" : 1,"
    "  \"Description\" : [{\"Rotator\" : 1}]},"
    " {\"Antenna\" : 8, \"ShortName\" : \"Dipole\", \"Row\" : 0, \"Column\" : 1, \"Additive\" : true},"
    " {\"Antenna\" : 9, \"ShortName\" : \"Far\", \"Row\" : 5, \"Column\" : 0}],"
    " \"Functions\" : [{\"Function\" : 5, \"ShortName\" : \"SCN\", \"Alternate\" : true,"
    "  \"Row\" : 4, \"Column\" : 2}]}";

TEST_F(TesselFixture, ConnectsSaysHelloAndLaysOutTheButtons) {
    Connect();
    // Hello takes sequence 1 and carries the stored station and radio and a grid of 5 rows by 3
    // columns.
    EXPECT_EQ(Received(),
              "{    \"Message\" : \"Hello\",    \"Sequence\" : 1,    \"Version\": 1,    \"Parameters\" : "
              "{        \"Protocol\" : \"PLIX\",        \"Name\" : \"Windows Client\",        "
              "\"Bidirectional\" : true,        \"Radios\": [            {\"Station\" : 2, \"Radio\" : "
              "1}        ],        \"Rows\" : 5,        \"Columns\" : 3    }}");
    // The caption carries "(Disconnected)" until the connection is made, then drops it.
    EXPECT_THAT(view.captions, ElementsAre("Tessel - Station 2 Radio 1 (Disconnected)",
                                           "Tessel - Station 2 Radio 1"));
    ServerSends(Message("Server", 1, "{}") +
                Message("Rotators", 2, "{\"Rotators\" : [{\"Rotator\" : 1, \"ShortName\" : \"Tower\"}]}") +
                Message("Configuration", 3, kConfiguration));
    EXPECT_THAT(view.messages, IsEmpty());
    // LowerFrequency and UpperFrequency from Configuration are put in brackets in front of the
    // caption.
    EXPECT_EQ(panel.Caption(), "[14000-14350] Tessel - Station 2 Radio 1");
    // Slot = row + 5 x column: the second entry for (0, 1) and the one outside the grid take
    // the lowest free slots after the well-placed ones.
    EXPECT_EQ(panel.SlotEntry(5), 0);
    // Function 5 at row 4, column 2 lands in slot 4 + 5 x 2 = 14. Antenna 10 at row 0, column 1
    // takes slot 5 first, so Dipole moves to slot 0 and Far to slot 1.
    EXPECT_EQ(panel.SlotEntry(14), 3);
    EXPECT_EQ(panel.SlotEntry(0), 1);
    EXPECT_EQ(panel.SlotEntry(1), 2);
    EXPECT_EQ(panel.ButtonAt(0).text, "Dipole");
    EXPECT_TRUE(panel.ButtonAt(1).shown);
    // Slot 2 has no entry, so its button is hidden.
    EXPECT_FALSE(panel.ButtonAt(2).shown);
    ASSERT_EQ(panel.Rotators().size(), 1u);
    // In use because antenna 10's description names rotator 1. It is highlighted only while that
    // antenna is selected for transmit.
    EXPECT_TRUE(panel.Rotators()[0].inUse);
    EXPECT_FALSE(panel.Rotators()[0].highlighted);

    ServerSends(Message("State", 4, "{\"TXLongName\" : \"4 element\", \"Antennas\" : ["
                                    "{\"Antenna\" : 10, \"TX\" : 2, \"RX\" : 1}, {\"Antenna\" : 8, \"TX\" : 1, \"RX\" : 2}],"
                                    " \"Functions\" : [{\"Function\" : 5, \"State\" : 1}]}"));
    // Antenna 10 in slot 5 now has TX selected, and Dipole in slot 0 has RX selected.
    EXPECT_EQ(panel.ButtonAt(5).txState, 2);
    EXPECT_EQ(panel.ButtonAt(0).rxState, 2);
    EXPECT_TRUE(panel.Rotators()[0].highlighted);
    // With only a TX long name, the text goes on the first line indented four spaces, and the
    // second line stays empty.
    EXPECT_EQ(view.lines, (std::pair<std::string, std::string>{"    4 element", ""}));
    ServerSends(Message("State", 5, "{\"Antennas\" : [{\"Antenna\" : 10, \"TX\" : 1, \"RX\" : 1}]}"));
    // A later State that makes antenna 10 available again clears the highlight.
    EXPECT_FALSE(panel.Rotators()[0].highlighted);
    EXPECT_THAT(view.messages, IsEmpty());
}

TEST_F(TesselFixture, ClicksSendTheirCodesAndReleaseTheToggles) {
    Connect();
    // Takes the Hello, so the next message read is the first click.
    Received();
    ServerSends(Message("Server", 1, "{}") + Message("Configuration", 2, kConfiguration) +
                Message("State", 3, "{\"Antennas\" : [{\"Antenna\" : 8, \"TX\" : 1, \"RX\" : 2}],"
                                    " \"Functions\" : [{\"Function\" : 5, \"State\" : 1}]}"));
    const std::string head = "{ \"Message\" : \"Antenna\", \"Sequence\" : ";
    const std::string station = ", \"Version\": 1, \"Parameters\" : { \"Station\" : 2, \"Radio\" : 1, \"Antennas\" : [";
    panel.OnEntryClicked(0);   // additive, transmit available: add both
    // Sequence 2 follows Hello's 1. Every message the panel sends takes the next number.
    EXPECT_EQ(Received(), head + "2" + station + " {\"TX\" : 3, \"Antenna\" : 8 },  {\"RX\" : 3, \"Antenna\" : 8 } ] } }");
    panel.OnTxOnly();
    panel.OnRxOnly();
    EXPECT_FALSE(panel.TxOnly());
    // RX-only cancels TX-only, so at most one of the two toggles is on.
    EXPECT_TRUE(panel.RxOnly());
    panel.OnEntryClicked(0);   // receive only, receive selected: remove
    EXPECT_EQ(Received(), head + "3" + station + " {\"RX\" : 4, \"Antenna\" : 8 } ] } }");
    // The toggle releases after one click.
    EXPECT_FALSE(panel.RxOnly());
    panel.OnEntryDoubleClicked(0);   // after an RX-only click: exclusive receive only
    EXPECT_EQ(Received(), head + "4" + station + " {\"RX\" : 2, \"Antenna\" : 8 } ] } }");
    panel.OnTxOnly();
    panel.OnTxOnly();
    // A second press turns TX-only off again.
    EXPECT_FALSE(panel.TxOnly());
    // Slot 14 holds function 5, which is alternate and available. The click sends its state 1, and
    // the double click sends 3.
    panel.OnEntryClicked(14);   // the alternate function: on, then its alternate action
    panel.OnEntryDoubleClicked(14);
    EXPECT_EQ(Received(), "{ \"Message\" : \"Function\", \"Sequence\" : 5, \"Version\": 1, \"Parameters\" : "
                          "{ \"Station\" : 2, \"Radio\" : 1, \"Function\" : 5, \"State\" : 1} }");
    EXPECT_EQ(Received(), "{ \"Message\" : \"Function\", \"Sequence\" : 6, \"Version\": 1, \"Parameters\" : "
                          "{ \"Station\" : 2, \"Radio\" : 1, \"Function\" : 5, \"State\" : 3} }");
    // Code and antenna go out unchanged on both sides.
    panel.SendRelative(5, 2);
    EXPECT_EQ(Received(), head + "7" + station + " {\"TX\" : 5, \"Antenna\" : 2 },  {\"RX\" : 5, \"Antenna\" : 2 } ] } }");
    // Empty frequency text is sent as 0.
    panel.SendFrequency("");
    EXPECT_EQ(Received(), "{ \"Message\" : \"Radio\", \"Sequence\" : 8, \"Version\": 1, \"Parameters\" : "
                          "{ \"Station\" : 2, \"Radio\" : 1, \"Frequency\" : 0} }");
    panel.OnEntryClicked(2);   // an empty slot sends nothing
    panel.TurnRotator(0, 90);  // no rotator announced
    // Nothing came after the frequency: a 200 ms read is empty and nothing is left in pending.
    EXPECT_EQ(peer->ReadSome(200), "");
    EXPECT_EQ(pending, "");
}

TEST_F(TesselFixture, ReconnectsWhenTheServerClosesAndCountsOn) {
    Connect();
    Received();
    ServerSends(Message("Server", 1, "{}") + Message("Configuration", 2, kConfiguration));
    panel.SendFrequency("14000");
    Received();
    peer->Close();
    // The closed socket reads as end of stream. The panel disconnects, posts one reconnect and
    // stops watching the descriptor.
    Readable();
    EXPECT_FALSE(panel.Connected());
    EXPECT_EQ(view.posts, 2);
    EXPECT_EQ(view.watched, -1);
    panel.RequestReconnect();   // a further failure while one is pending asks for nothing more
    EXPECT_EQ(view.posts, 2);
    panel.OnConnect();
    EXPECT_TRUE(view.asked.empty());   // a stored server: no dialog
    // Buttons are hidden after the disconnect until a new Configuration arrives.
    EXPECT_FALSE(panel.ButtonAt(5).shown);
    // The caption before the last one: the disconnect caption, followed by the connected one.
    EXPECT_EQ(view.captions.end()[-2], "Tessel - Station 2 Radio 1 (Disconnected)");
    peer = server.Accept(5000);
    ASSERT_NE(peer, nullptr);
    pending.clear();
    // Sequence numbers carry on across connections: Hello 1, frequency 2, then this Hello 3.
    EXPECT_NE(Received().find("\"Hello\",    \"Sequence\" : 3,"), std::string::npos);
    // The Server command: to the stored server again, without a dialog, counting on.
    panel.OnServerCommand();
    EXPECT_EQ(view.posts, 3);
    panel.OnConnect();
    peer = server.Accept(5000);
    ASSERT_NE(peer, nullptr);
    pending.clear();
    EXPECT_NE(Received().find("\"Hello\",    \"Sequence\" : 4,"), std::string::npos);
    EXPECT_TRUE(view.asked.empty());
    EXPECT_THAT(view.messages, IsEmpty());
}

TEST_F(TesselFixture, DataArrivingDuringAMessageBoxIsParsedAfterwardsInOrder) {
    Connect();
    Received();
    bool nested = false;
    // Runs inside ShowMessage, while the panel is still handling the Logger message.
    view.onMessage = [&](const std::string& text) {
        // Only the first box acts. The nested ServerSends must not recurse into this block again.
        if (nested) return;
        nested = true;
        // While the box is open: more data, a reconnection request and another notification.
        ServerSends(Message("State", 3, "{\"TXLongName\" : \"Second\"}"));
        panel.OnConnect();
        // The State that arrived during the box has not been parsed yet.
        EXPECT_EQ(view.lines.first, "");
    };
    ServerSends(Message("Server", 1, "{}") +
                Message("Logger", 2, "{\"Station\" : 2, \"Radio\" : 1, \"Message\" : \"x\"}"));
    EXPECT_THAT(view.messages, ElementsAre("Unknown message Logger received from client"));
    // After the box closes, the queued State is parsed, and the reconnection request is then acted
    // on, once.
    EXPECT_EQ(view.lines.first, "    Second");
    EXPECT_EQ(view.posts, 2);   // the deferred reconnection
}

TEST_F(TesselFixture, ABadDocumentDropsTheConnection) {
    Connect();
    Received();
    // Not valid JSON. The panel shows two messages, disconnects and posts a reconnect.
    ServerSends("{\"Message\" : ]");
    ASSERT_EQ(view.messages.size(), 2u);
    EXPECT_EQ(view.messages[1], "Got bad message from server");
    EXPECT_FALSE(panel.Connected());
    EXPECT_EQ(view.posts, 2);
}

TEST_F(TesselFixture, TheServerDialogStoresOnlyWhatChanged) {
    ini.values.erase("server/Address");
    view.answer = [&](ServerFields& f) {
        f.port = std::to_string(server.Port());
        return true;
    };
    Connect();
    ASSERT_EQ(view.asked.size(), 1u);
    EXPECT_EQ(view.asked[0].address, "127.0.0.1");
    EXPECT_EQ(view.asked[0].station, "2");
    EXPECT_THAT(ini.writes, IsEmpty());   // the port was the stored one already
}

TEST_F(TesselFixture, AFailedConnectionShowsWhyAndAsks) {
    // The connection is refused, the panel says so and asks. The first answer's host cannot be
    // resolved, so it shows why and asks again. The second answer connects.
    ini.values["server/Port"] = "1";   // nothing listens there
    int answers = 0;
    view.answer = [&](ServerFields& f) {
        if (++answers == 1) {
            f.address = "nosuchhost.invalid";
            return true;
        }
        if (answers == 2) {
            f.address = "127.0.0.1";
            f.port = std::to_string(server.Port());
            return true;
        }
        return false;
    };
    Connect();
    ASSERT_EQ(view.messages.size(), 2u);
    EXPECT_EQ(view.messages[0], "Unable to connect to server");
    EXPECT_EQ(view.messages[1].rfind("Could not find server : ", 0), 0u) << view.messages[1];
    // 24 is the length of "Could not find server : ", so the detail after it is at most 79
    // characters.
    EXPECT_LE(view.messages[1].size(), 24u + 79u);
    // Each accepted dialog stores only the fields it changed: the address twice, the port once.
    EXPECT_THAT(ini.writes, ElementsAre("Server/Address=nosuchhost.invalid", "Server/Address=127.0.0.1",
                                        "Server/Port=" + std::to_string(server.Port())));
    EXPECT_TRUE(panel.Connected());
}

TEST_F(TesselFixture, CancellingTheServerDialogEndsTheProgram) {
    ini.values.erase("server/Address");
    view.answer = [](ServerFields&) { return false; };
    panel.Start();
    panel.OnConnect();
    // Declining the server dialog ends the program instead of retrying.
    EXPECT_EQ(view.ended, 1);
}

// Eleven rotators with ids 10 to 110. The third one has no ShortName.
TEST_F(TesselFixture, RotatorsAreNamedCappedAndTurned) {
    Connect();
    Received();
    std::string rotators;
    for (int i = 1; i <= 11; ++i) {
        rotators += std::string(rotators.empty() ? "" : ",") + "{\"Rotator\" : " + std::to_string(i * 10) +
                    (i == 3 ? "" : ", \"ShortName\" : \"R" + std::to_string(i) + "\"") + "}";
    }
    ServerSends(Message("Server", 1, "{}") + Message("Rotators", 2, "{\"Rotators\" : [" + rotators + "]}") +
                Message("Rotation", 3, "{\"Rotator\" : 30, \"CCWLimit\" : 180, \"Rotation\" : 270, \"Position\" : 270}"));
    // Only the first 10 are kept, and the panel shows one message about it.
    EXPECT_THAT(view.messages, ElementsAre("Too many rotators, this client supports 10"));
    ASSERT_EQ(panel.Rotators().size(), 10u);
    // A missing name becomes "Rotator" followed by the 1-based index. The heading is 270 - 180 =
    // 90.
    EXPECT_EQ(panel.Rotators()[2].shortName, "Rotator 3");
    EXPECT_EQ(panel.Rotators()[2].heading, 90);
    panel.TurnRotator(2, 45);
    // TurnRotator takes the index 2 and sends rotator id 30.
    EXPECT_EQ(Received(), "{ \"Message\" : \"Direction\", \"Sequence\" : 2, \"Version\": 1, \"Parameters\" : "
                          "{ \"Rotator\" : 30, \"Direction\" : 45} }");
    panel.StopRotator(9);
    // Index 9 is rotator id 100. Stop sends no direction.
    EXPECT_EQ(Received(), "{ \"Message\" : \"Direction\", \"Sequence\" : 3, \"Version\": 1, \"Parameters\" : "
                          "{ \"Rotator\" : 100, \"Stop\" : true} }");
}

// Sixteen antennas without row or column exceed the 15 slots. The panel warns, then fills slots 0
// to 14 with entries 0 to 14 in order.
TEST_F(TesselFixture, MoreThanFifteenEntriesGetFifteenButtons) {
    Connect();
    Received();
    std::string antennas;
    for (int i = 1; i <= 16; ++i) {
        antennas += std::string(antennas.empty() ? "" : ",") + "{\"Antenna\" : " + std::to_string(i) + "}";
    }
    ServerSends(Message("Server", 1, "{}") + Message("Configuration", 2, "{\"Antennas\" : [" + antennas + "]}"));
    EXPECT_THAT(view.messages, ElementsAre("Too many buttons: 16"));
    for (int s = 0; s < TesselPanel::kSlots; ++s) EXPECT_EQ(panel.SlotEntry(s), s);
    // This Configuration has no frequency limits, so the caption has no bracketed range.
    EXPECT_EQ(panel.Caption(), "Tessel - Station 2 Radio 1");
}

// Equal names, or no RX name, give one line indented four spaces. Different names give "TX:" and
// "RX:" lines. No TX name leaves both lines empty.
TEST(TesselNames, TxAndRxLines) {
    struct Case {
        OptionalText tx, rx;
        std::string line1, line2;
    };
    const Case cases[] = {
        {"Beam", "Beam", "    Beam", ""},
        {"Beam", std::nullopt, "    Beam", ""},
        {"Beam", "Loop", "TX: Beam", "RX: Loop"},
        {std::nullopt, "Loop", "", ""},
    };
    for (const Case& c : cases) {
        const auto lines = TxRxLines(c.tx, c.rx);
        EXPECT_EQ(lines.first, c.line1);
        EXPECT_EQ(lines.second, c.line2);
    }
}

}  // namespace
