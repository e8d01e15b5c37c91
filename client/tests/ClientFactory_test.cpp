// The factory and the registrations of the operator windows and logger interfaces, without any
// window: objects are read from a prepared store and started up to their registrations.
#include "client/app/ClientFactory.h"
#include "client/loggers/LoggerInterface.h"
#include "client/core/tests/ClientTestSupport.h"
#include "client/windows/AntDisplay.h"

namespace {

// Checks the client's object factory and how configured windows register with the communications
// manager, without making any window. The first test walks kFactory, which pairs each type
// CreateClientConfigurable accepts with the name the object reports. The Planning fixture installs
// an in-memory backend, the factory and a fake transport before ConfigManager::Initialize. Group
// writes settings under /configurable/<index>, and Plan reads them back, runs PreActivate on each
// object and starts the communications manager, whose Registrations the tests inspect. TearDown
// clears those globals again, so the next test starts from an empty store.
struct FactoryCase {
    int type;
    const char* name;
};
// Types 8 and 11 are left out and, like 0 and 1, must give null.
const FactoryCase kFactory[] = {
    {2, "Interface"}, {3, "Interface"}, {4, "Interface"}, {5, "Antenna"},
    {6, "Selector"},  {7, "Rotator"},   {9, "Interface"}, {10, "Interface"},
};

TEST(ClientFactory, CreatesEachClassWithItsTypeAndName) {
    for (const auto& c : kFactory) {
        SCOPED_TRACE(c.type);
        std::unique_ptr<Configurable> object(CreateClientConfigurable(c.type));
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(object->GetType(), c.type);
        EXPECT_EQ(object->GetName(), c.name);
        // The id stays 0 until an object is read from the store.
        EXPECT_EQ(object->GetId(), 0);
    }
    for (int type : {0, 1, 8, 11}) EXPECT_EQ(CreateClientConfigurable(type), nullptr);
    std::unique_ptr<Configurable> writelog(CreateClientConfigurable(4));
    // The cast holds because type 4 is made as a LoggerInterface, and that interface starts with
    // four radios.
    EXPECT_EQ(static_cast<LoggerInterface*>(writelog.get())->Radios().size(), 4u);
}

// A store prepared by a test, read with the program's factory; objects registered but no window.
class Planning : public ::testing::Test {
protected:
    void SetUp() override {
        // The backend, factory and transport are set before Initialize, and Settings is read only
        // after it, as the MemorySettings the test writes to.
        ConfigManager::SetBackend(&backend);
        ConfigManager::SetFactory(&CreateClientConfigurable);
        Communicator::SetTransportFactory(&FakeTransport::Make);
        ConfigManager::Initialize();
        store = static_cast<MemorySettings*>(ConfigManager::Settings);
    }
    void TearDown() override {
        // Each global set in SetUp or by a test is cleared, so no object, connection or store
        // outlives the test.
        ConfigManager::Configurables.reset();
        ConfigManager::ServerConnection = nullptr;
        ConfigManager::DeleteSettings();
        ConfigManager::SetFactory(nullptr);
        ConfigManager::SetBackend(nullptr);
        Communicator::SetTransportFactory(nullptr);
    }
    void Group(int index, std::vector<std::pair<std::string, std::string>> entries,
               const std::string& sub = "") {
        // For example, Group(1, {...}, "0") writes to /configurable/1/0, a sub-group of object 1.
        store->SetPath("/configurable/" + std::to_string(index) + (sub.empty() ? "" : "/" + sub));
        for (const auto& [k, v] : entries) store->Write(k, v);
    }
    // Reads the store and runs every PreActivate, then plans the connections.
    CommunicationsManager& Plan() {
        ConfigManager::Configurables = ConfigManager::ReadConfigFile();
        for (const auto& c : *ConfigManager::Configurables) c->PreActivate();
        CommunicationsManager* network = ConfigManager::GetCommunicationsManager();
        network->Start();
        return *network;
    }
    // The index follows the order of the groups in the store, so Object(0) is /configurable/0.
    Configurable* Object(size_t i) { return (*ConfigManager::Configurables)[i].get(); }

    MemoryBackend backend;
    MemorySettings* store = nullptr;
};

TEST_F(Planning, SelectorsDisplaysAndRotatorsRegisterAsConfigured) {
    Group(0, {{"id", "1"}, {"type", "6"}, {"name", "Sel"}, {"station", "1"}, {"radio", "2"},
              {"rows", "4"}, {"columns", "6"}, {"showtxrxstate", "1"}, {"showlogger", "1"},
              {"loggerStation", "3"}, {"loggerRadio", "1"}});
    Group(1, {{"id", "2"}, {"type", "5"}, {"name", "Disp"}});
    Group(1, {{"station", "1"}, {"radio", "1"}, {"maxantennas", "1"}}, "0");
    Group(1, {{"station", "2"}, {"radio", "1"}, {"maxantennas", "5"}}, "1");
    Group(2, {{"id", "3"}, {"type", "7"}, {"name", "Rot"}, {"rotatorselection", "2"},
              {"station", "4"}, {"radio", "1"}});
    CommunicationsManager& network = Plan();
    ASSERT_EQ(network.Registrations().size(), 2u);
    const Registration& grid = network.Registrations()[0];
    EXPECT_EQ(grid.rows, 4);
    EXPECT_EQ(grid.columns, 6);
    EXPECT_TRUE(grid.indicateTR);
    // The general registrations (logger line, single-line section, rotator) join the first grid.
    EXPECT_EQ(grid.pairs, (StationRadioPairs{{1, 2}, {3, 1}, {1, 1}, {4, 1}}));
    EXPECT_EQ(grid.subscribers, (std::vector<Configurable*>{Object(0), Object(1), Object(2)}));
    // Display section 1, with maxantennas 5 rather than 1, gets its own registration of 1 row by
    // 50 columns instead of joining the grid.
    const Registration& list = network.Registrations()[1];
    EXPECT_EQ(list.rows, 1);
    EXPECT_EQ(list.columns, 50);
    EXPECT_EQ(list.pairs, (StationRadioPairs{{2, 1}}));
}

TEST_F(Planning, WindowsFollowingTheLoggerUseTheInterfacesRadios) {
    Group(0, {{"id", "1"}, {"type", "2"}, {"name", "N1MM"}, {"use_1", "1"}, {"station_1", "2"},
              {"radio_1", "1"}, {"use_2", "1"}, {"station_2", "2"}, {"radio_2", "2"}});
    Group(1, {{"id", "2"}, {"type", "4"}, {"name", "WL"}, {"use_1", "2"}, {"use_3", "1"},
              {"station_3", "5"}, {"radio_3", "3"}});
    Group(2, {{"id", "3"}, {"type", "6"}, {"name", "Sel"}, {"showfocus", "1"}, {"rows", "3"},
              {"columns", "3"}});
    Group(3, {{"id", "4"}, {"type", "7"}, {"name", "Rot"}, {"rotatorselection", "5"}});
    ClientLogCapture log;
    CommunicationsManager& network = Plan();
    // Because a logger interface exists, exactly one connection is attempted and logged.
    EXPECT_EQ(log.lines, (std::vector<std::string>{"Connecting to 127.0.0.1:12059"}));
    ASSERT_EQ(network.Registrations().size(), 1u);
    // "use_1" 2 is not 1: WriteLog's radio 1 is not used.
    EXPECT_EQ(network.Registrations()[0].pairs, (StationRadioPairs{{2, 1}, {2, 2}, {5, 3}}));
    // The interfaces are not subscribers; only the selector and the rotator that follow them are.
    EXPECT_EQ(network.Registrations()[0].subscribers,
              (std::vector<Configurable*>{Object(2), Object(3)}));
}

TEST_F(Planning, MissingLoggerInterfaceIsLogged) {
    Group(0, {{"id", "1"}, {"type", "6"}, {"name", "Sel"}, {"showfocus", "1"}});
    Group(1, {{"id", "2"}, {"type", "7"}, {"name", "Rot"}});
    ClientLogCapture log;
    CommunicationsManager& network = Plan();
    // Neither window finds an interface, so each logs its own line and nothing registers.
    EXPECT_EQ(log.lines,
              (std::vector<std::string>{"Antenna selector cannot find logging program interface.",
                                        "Rotator display cannot find logging program interface."}));
    EXPECT_TRUE(network.Registrations().empty());
}

TEST_F(Planning, ResendFrequenciesSendsKnownFrequenciesOfUsedRadios) {
    Group(0, {{"id", "1"}, {"type", "10"}, {"name", "DX"}, {"use_2", "1"}});
    Group(1, {{"id", "2"}, {"type", "6"}, {"name", "Sel"}});
    Plan();
    auto* dxlog = static_cast<LoggerInterface*>(Object(0));
    dxlog->Radios()[0].frequency = 14025;
    // Radio 2 is used but its frequency is 0, so only radio 1, used by default, is expected in the
    // single write.
    dxlog->Radios()[1].frequency = 0;
    FakeTransport* t = FakeTransport::All().at(0);
    t->owner.OnConnected();
    dxlog->ResendFrequencies();
    ASSERT_EQ(t->written.size(), 1u);
    EXPECT_EQ(t->written[0], CommunicationsManager::RadioText(1, 1, 1, 14025));
}

TEST_F(Planning, UnknownSettingsAreKeptThroughASave) {
    Group(0, {{"id", "7"}, {"type", "6"}, {"name", "Sel"}, {"trbuttonconfigfont", "Sans 9"},
              {"x", "10"}});
    Group(0, {{"color", "12"}}, "0");
    Group(1, {{"id", "8"}, {"type", "9"}, {"name", "Rig"}, {"poll", "300"}});
    ConfigManager::Configurables = ConfigManager::ReadConfigFile();
    ConfigManager::Save();
    store->SetPath("/configurable/0");
    EXPECT_EQ(store->ReadString("trbuttonconfigfont", ""), "Sans 9");
    EXPECT_EQ(store->ReadInt("x", 0), 10);
    // y was never in the store; after Save it reads -1, the value Save wrote, not the 0 fallback.
    EXPECT_EQ(store->ReadInt("y", 0), -1);
    store->SetPath("/configurable/0/0");
    EXPECT_EQ(store->ReadInt("color", 0), 12);
    store->SetPath("/configurable/1");
    EXPECT_EQ(store->ReadInt("poll", 0), 300);
    EXPECT_EQ(store->ReadInt("use_1", 0), 1);   // a missing key is written with its default
}

TEST_F(Planning, WindowsHoldMessagesOnlyWhileTheyHaveAWindow) {
    Group(0, {{"id", "1"}, {"type", "5"}, {"name", "Disp"}});
    Group(0, {{"station", "1"}, {"radio", "1"}}, "0");
    ConfigManager::Configurables = ConfigManager::ReadConfigFile();
    auto* display = static_cast<AntDisplay*>(Object(0));
    Message* m = Message::Create("Configuration", nullptr);
    // The extra reference keeps the message alive for the test, and a count back at 1 shows the
    // display kept no reference of its own.
    m->AddRef();
    display->HandleMessage(m);   // no window yet: ignored
    EXPECT_EQ(display->settings.sections.at(0).configuration, nullptr);
    EXPECT_EQ(m->RefCount(), 1);
    m->Release();
}

}  // namespace
