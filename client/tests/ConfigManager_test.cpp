/*
 * Tests for ConfigManager's static state. They cover reading numbered object groups from the
 * settings store into Configurables, saving them back, custom colours, id allocation, and the
 * order of read, pre-activate, activate, write, deactivate and delete across Load, Stop and
 * Reload. The fixture installs an in-memory backend, a factory that makes RecordingConfigurables
 * appending "name.event" entries to the journal, and the fake transport, then calls Initialize.
 * TearDown undoes all of this so no static state reaches the next test. Broadcasts and the logger
 * target cache are checked through the same journal.
 */
#include <climits>

#include "client/core/tests/ClientTestSupport.h"

namespace {

// Global because MakeRecorder is passed as a plain function pointer and cannot capture. It is set
// in SetUp and cleared in TearDown.
std::vector<std::string>* g_journal = nullptr;

// The factory of these tests: every type becomes a recorder.
Configurable* MakeRecorder(int type) { return new RecordingConfigurable(type, g_journal); }

// A store and a journal installed for one test; everything is torn down at the end.
class ConfigManagerTest : public ::testing::Test {
protected:
    // The backend and the factory must be in place before Initialize. The cast relies on the
    // memory backend giving MemorySettings.
    void SetUp() override {
        g_journal = &journal;
        ConfigManager::SetBackend(&backend);
        ConfigManager::SetFactory(&MakeRecorder);
        Communicator::SetTransportFactory(&FakeTransport::Make);
        ConfigManager::Initialize();
        store = static_cast<MemorySettings*>(ConfigManager::Settings);
    }
    // The static members are reset one by one, because they outlive each test object.
    void TearDown() override {
        ConfigManager::Stop(false);
        ConfigManager::PendingConfigurables.reset();
        ConfigManager::DeleteSettings();
        ConfigManager::SetFactory(nullptr);
        ConfigManager::SetBackend(nullptr);
        Communicator::SetTransportFactory(nullptr);
        g_journal = nullptr;
    }
    // Writes an object group with its id, type and name.
    void Object(const std::string& group, int id, int type, const std::string& name) {
        // Each object lives in a group under /configurable, with every value written as text.
        store->SetPath("/configurable/" + group);
        store->Write("id", std::to_string(id));
        store->Write("type", std::to_string(type));
        store->Write("name", name);
    }
    std::vector<std::string> Names(const ConfigurableList& list) {
        std::vector<std::string> names;
        for (const auto& c : list) names.push_back(c->GetName());
        return names;
    }

    MemoryBackend backend;
    MemorySettings* store = nullptr;
    std::vector<std::string> journal;
};

// The server connection is type 1 with id 1. Reading resets changed custom colours to their
// defaults (index 3 to 240). A start with only that connection logs the warning, stays not Started
// and opens no transport.
TEST_F(ConfigManagerTest, EmptyStoreGivesOneServerConnectionAndDefaultColours) {
    ConfigManager::CustomColours[3] = 1;
    ClientLogCapture log;
    auto list = ConfigManager::ReadConfigFile();
    ASSERT_EQ(list->size(), 1u);
    EXPECT_EQ((*list)[0]->GetType(), 1);
    EXPECT_EQ((*list)[0]->GetId(), 1);
    EXPECT_EQ((*list)[0]->GetName(), "Server Connection");
    EXPECT_EQ(ConfigManager::CustomColours[3], 240u);
    EXPECT_EQ(ConfigManager::CustomColours[12], 55295u);

    ConfigManager::Configurables = std::move(list);
    ConfigManager::Start();
    EXPECT_EQ(log.Count("No windows or interfaces are configured"), 1);
    EXPECT_FALSE(ConfigManager::Started);
    EXPECT_TRUE(FakeTransport::All().empty());
}

// Groups need not be contiguous. They come back in numeric order (0, 1, 5, 12) with no log line.
TEST_F(ConfigManagerTest, ReadsEveryNumberedGroupThatIsPresent) {
    Object("0", 4, 6, "A");
    Object("1", 9, 1, "Net");
    Object("5", 2, 5, "C");
    Object("12", 3, 7, "D");
    ClientLogCapture log;
    auto list = ConfigManager::ReadConfigFile();
    EXPECT_EQ(Names(*list), (std::vector<std::string>{"A", "Net", "C", "D"}));
    EXPECT_TRUE(log.lines.empty());
}

// Five groups are dropped, and the log shows three reported as unknown objects and one as an
// unknown type. A server connection is added, and with ids 4 and 9 taken it gets id 1. Save
// renumbers the groups 0, 1, 2 in list order, keeps each object's own id (9 for B), and writes the
// connection's address.
TEST_F(ConfigManagerTest, SkipsBadGroupsAndSaveRenumbersTheRest) {
    Object("0", 4, 6, "A");
    store->SetPath("/configurable/1");
    store->Write("name", "no type or id");
    Object("2", 5, 8, "Knob");
    Object("3", 6, 42, "Strange");
    Object("x", 7, 5, "Named group");
    Object("7", 9, 7, "B");
    Object("07", 6, 9, "Group 7 written otherwise");   // would reach group 7 a second time
    ClientLogCapture log;
    ConfigManager::Configurables = ConfigManager::ReadConfigFile();
    EXPECT_EQ(Names(*ConfigManager::Configurables),
              (std::vector<std::string>{"A", "B", "Server Connection"}));
    EXPECT_EQ(log.Count("Error: Unknown object in configuration file"), 3);
    EXPECT_EQ(log.Count("Error: Attempt to create unknown configurable type"), 1);
    // The new server connection takes the smallest free id.
    EXPECT_EQ(ConfigManager::Configurables->back()->GetId(), 1);

    ConfigManager::Save();
    store->SetPath("/configurable");
    EXPECT_EQ(store->GroupNames(), (std::vector<std::string>{"0", "1", "2"}));
    store->SetPath("/configurable/1");
    EXPECT_EQ(store->ReadString("name", ""), "B");
    EXPECT_EQ(store->ReadInt("id", 0), 9);
    store->SetPath("/configurable/2");
    EXPECT_EQ(store->ReadString("addr", ""), "127.0.0.1");
}

// Colours are stored as integers. -1 keeps only its low 24 bits, 0xFFFFFF, and an unparsable value
// falls back to the default. Save writes every slot, including the untouched default at index 7.
TEST_F(ConfigManagerTest, CustomColoursRoundTripAsRgbIntegers) {
    store->SetPath("/configurable");
    store->Write("customcolor0", "66051");        // 3, 2, 1
    store->Write("customcolor1", "-1");           // only the three colour bytes count
    store->Write("customcolor2", "not a colour"); // default
    ConfigManager::Configurables = ConfigManager::ReadConfigFile();
    EXPECT_EQ(ConfigManager::CustomColours[0], 66051u);
    EXPECT_EQ(ConfigManager::CustomColours[1], 0xFFFFFFu);
    EXPECT_EQ(ConfigManager::CustomColours[2], 13158600u);
    ConfigManager::CustomColours[15] = 0x123456;
    ConfigManager::Save();
    store->SetPath("/configurable");
    EXPECT_EQ(store->ReadInt("customcolor15", 0), 0x123456);
    EXPECT_EQ(store->ReadInt("customcolor1", 0), 0xFFFFFF);
    EXPECT_EQ(store->ReadInt("customcolor7", 0), 8421631);
}

// Every number of the settings file and of group names goes through ParseInt32: a whole decimal
// integer, a sign at most, and nothing outside 32 bits.
TEST(SettingsNumbers, ParseInt32TakesWholeDecimalIntegersOnly) {
    struct Case {
        const char* text;
        bool ok;
        int value;
    };
    const Case cases[] = {
        {"0", true, 0},          {"42", true, 42},        {"+42", true, 42},
        {"-42", true, -42},      {"007", true, 7},        {"-0", true, 0},
        {"2147483647", true, 2147483647},                 {"-2147483648", true, INT_MIN},
        {"2147483648", false, 0},                         {"-2147483649", false, 0},
        {"99999999999999999999999", false, 0},            {"", false, 0},
        {"+", false, 0},         {"-", false, 0},         {"+-1", false, 0},
        {"--1", false, 0},       {" 1", false, 0},        {"1 ", false, 0},
        {"1x", false, 0},        {"0x10", false, 0},      {"1.5", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        int value = 12345;
        EXPECT_EQ(ParseInt32(c.text, value), c.ok);
        EXPECT_EQ(value, c.ok ? c.value : 12345);
    }
}

// The result is the smallest id from 1 up that is unused. Ids that are 0, negative or too large
// are ignored, so {0, -4, 100000, 1} gives 2.
TEST(ConfigManagerIds, FindFreeId) {
    struct Case {
        const char* name;
        std::vector<int> ids;
        int expected;
    };
    const Case cases[] = {
        {"empty", {}, 1},
        {"gap at start", {2, 3}, 1},
        {"gap inside", {1, 2, 4}, 3},
        {"unordered", {3, 1, 2}, 4},
        {"out of range ignored", {0, -4, 100000, 1}, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ConfigurableList list;
        for (int id : c.ids) {
            list.push_back(std::make_unique<RecordingConfigurable>(5, nullptr));
            list.back()->SetId(id);
        }
        EXPECT_EQ(ConfigManager::FindFreeId(list), c.expected);
    }
    ConfigurableList full;
    for (int id = 1; id <= ConfigManager::kMaxId; ++id) {
        full.push_back(std::make_unique<RecordingConfigurable>(5, nullptr));
        full.back()->SetId(id);
    }
    // When every id from 1 to kMaxId is taken, the result is 0.
    EXPECT_EQ(ConfigManager::FindFreeId(full), 0);
}

// Each phase runs over all objects in list order before the next phase begins. The type 1 object
// "net" makes no journal entries. Stop(true) writes, deactivates and deletes in three passes and
// leaves Configurables null.
TEST_F(ConfigManagerTest, StartStopAndReloadRunInTheirOrder) {
    Object("0", 1, 1, "net");
    Object("1", 2, 5, "a");
    Object("2", 3, 6, "b");
    ConfigManager::Load();
    EXPECT_TRUE(ConfigManager::Started);
    EXPECT_EQ(journal, (std::vector<std::string>{"a.read", "b.read", "a.pre", "b.pre",
                                                 "a.activate", "b.activate"}));
    journal.clear();

    ConfigManager::Stop(true);
    EXPECT_FALSE(ConfigManager::Started);
    EXPECT_EQ(ConfigManager::Configurables, nullptr);
    EXPECT_EQ(journal, (std::vector<std::string>{"a.write", "b.write", "a.deactivate",
                                                 "b.deactivate", "a.delete", "b.delete"}));

    // Reload reads the new objects before the old ones stop, and does not save them.
    ConfigManager::Load();
    journal.clear();
    ConfigManager::Reload();
    EXPECT_EQ(journal,
              (std::vector<std::string>{"a.read", "b.read", "a.deactivate", "b.deactivate",
                                        "a.delete", "b.delete", "a.pre", "b.pre", "a.activate",
                                        "b.activate"}));
}

// The grids are registered during Start's pre-activation, so Start finds two grids, opens two
// transports and activates their connections. When the first connects, it writes its Hello with
// sequence 1, and every object is asked to resend, not only those on that connection.
TEST_F(ConfigManagerTest, StartConnectsOncePerRegistrationAndActivatesConnections) {
    Object("0", 1, 5, "a");
    Object("1", 2, 6, "b");
    ConfigManager::Configurables = ConfigManager::ReadConfigFile();
    auto* a = static_cast<RecordingConfigurable*>((*ConfigManager::Configurables)[0].get());
    auto* b = static_cast<RecordingConfigurable*>((*ConfigManager::Configurables)[1].get());
    a->onPreActivate = [](RecordingConfigurable* self) {
        ConfigManager::GetCommunicationsManager()->Register(4, 6, 1, 1, false, self);
    };
    b->onPreActivate = [](RecordingConfigurable* self) {
        ConfigManager::GetCommunicationsManager()->Register(3, 3, 1, 2, true, self);
    };
    ConfigManager::Start();
    ASSERT_EQ(FakeTransport::All().size(), 2u);
    for (const auto& r : ConfigManager::GetCommunicationsManager()->Registrations()) {
        EXPECT_TRUE(r.connection->IsActive());
    }
    // A connection that connects after the start sends its Hello and has the frequencies resent.
    journal.clear();
    FakeTransport::All()[0]->owner.OnConnected();
    ASSERT_EQ(FakeTransport::All()[0]->written.size(), 1u);
    EXPECT_NE(FakeTransport::All()[0]->written[0].find("\"Sequence\" : 1,"), std::string::npos);
    EXPECT_EQ(journal, (std::vector<std::string>{"a.resend", "b.resend"}));
}

// The connection comes up inside an Activate call, while Start is still running. Start writes the
// Hello once activation is over, and the object is asked to resend exactly once.
TEST_F(ConfigManagerTest, StartSendsHelloForConnectionsAlreadyConnected) {
    Object("0", 1, 5, "a");
    ConfigManager::Configurables = ConfigManager::ReadConfigFile();
    auto* a = static_cast<RecordingConfigurable*>((*ConfigManager::Configurables)[0].get());
    // The connection comes up while the objects activate: no Hello before they are active.
    a->onPreActivate = [](RecordingConfigurable* self) {
        ConfigManager::GetCommunicationsManager()->Register(4, 6, 1, 1, false, self);
    };
    struct ConnectOnActivate : RecordingConfigurable {
        using RecordingConfigurable::RecordingConfigurable;
        void Activate() override {
            FakeTransport::All()[0]->owner.OnConnected();
            EXPECT_TRUE(FakeTransport::All()[0]->written.empty());
        }
    };
    ConfigManager::Configurables->push_back(std::make_unique<ConnectOnActivate>(6, &journal));
    ConfigManager::Configurables->back()->SetId(5);
    journal.clear();
    ConfigManager::Start();
    ASSERT_EQ(FakeTransport::All().size(), 1u);
    EXPECT_EQ(FakeTransport::All()[0]->written.size(), 1u);
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "a.resend"), 1);
}

// RegisterLoggerRadios keeps visiting objects after x accepts and returns true. With no cache,
// ReturnToLogger tries x, fails, and stops at y, caching it. The next call tries only y. Once y
// fails, it starts again from the first object, passes over the y it already tried, and caches z.
TEST_F(ConfigManagerTest, BroadcastsVisitEveryObject) {
    Object("0", 1, 2, "x");
    Object("1", 2, 3, "y");
    Object("2", 3, 4, "z");
    ConfigManager::Configurables = ConfigManager::ReadConfigFile();
    auto obj = [](int i) {
        return static_cast<RecordingConfigurable*>((*ConfigManager::Configurables)[i].get());
    };
    obj(0)->registersLogger = true;
    journal.clear();
    EXPECT_TRUE(ConfigManager::RegisterLoggerRadios(nullptr, 0, 0, false));
    EXPECT_EQ(journal, (std::vector<std::string>{"x.registerlogger", "y.registerlogger",
                                                 "z.registerlogger"}));

    // ReturnToLogger tries the cached object first and moves the cache to the first success.
    obj(1)->returnsToLogger = true;
    journal.clear();
    ConfigManager::ReturnToLogger();
    EXPECT_EQ(journal, (std::vector<std::string>{"x.return", "y.return"}));
    EXPECT_EQ(ConfigManager::LoggerTarget, obj(1));
    journal.clear();
    ConfigManager::ReturnToLogger();
    EXPECT_EQ(journal, (std::vector<std::string>{"y.return"}));
    obj(1)->returnsToLogger = false;
    obj(2)->returnsToLogger = true;
    journal.clear();
    ConfigManager::ReturnToLogger();
    EXPECT_EQ(journal, (std::vector<std::string>{"y.return", "x.return", "z.return"}));
    EXPECT_EQ(ConfigManager::LoggerTarget, obj(2));
}

}  // namespace
