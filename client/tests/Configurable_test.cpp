/*
 * Tests of the configurable objects: type codes mapped to display names, the factory refusing some
 * codes and logging one error line per unknown code, the network object's defaults, an unhandled
 * server message logged once per delivery, and frame geometry read from and written back to an
 * in-memory settings store.
 */
#include "client/core/tests/ClientTestSupport.h"

namespace {

struct TypeNameCase {
    int type;
    const char* name;
};
// Codes -1, 0, 11 and 1000 lie outside the named range 1 to 10, and each of them maps to
// "Unknown".
const TypeNameCase kTypeNames[] = {
    {-1, "Unknown"}, {0, "Unknown"}, {1, "Network"}, {2, "N1MM Logger"}, {3, "Win-Test"},
    {4, "WriteLog"}, {5, "Antenna Display"}, {6, "Antenna Selector"},
    {7, "Rotator Direction"}, {8, "USB Knob"}, {9, "OmniRig"}, {10, "DXLog.net"},
    {11, "Unknown"}, {1000, "Unknown"},
};

TEST(Configurable, TypeNames) {
    for (const auto& c : kTypeNames) {
        SCOPED_TRACE(c.type);
        EXPECT_EQ(Configurable::TypeName(c.type), c.name);
    }
}

struct CreateCase {
    int type;
    bool created;
    int logLines;
};
// Code 8 has a name but yields no object and logs nothing, while 0, 11 and -5 each yield no object
// and log exactly one error line.
const CreateCase kCreate[] = {
    {1, true, 0}, {8, false, 0}, {0, false, 1}, {11, false, 1}, {-5, false, 1},
};

TEST(Configurable, FactoryRefusesReservedAndUnknownCodes) {
    for (const auto& c : kCreate) {
        SCOPED_TRACE(c.type);
        ClientLogCapture log;
        std::unique_ptr<Configurable> object(ConfigManager::CreateConfigurable(c.type));
        EXPECT_EQ(object != nullptr, c.created);
        EXPECT_EQ(log.Count("Error: Attempt to create unknown configurable type"), c.logLines);
        if (object) {
            EXPECT_EQ(object->GetType(), c.type);
            EXPECT_EQ(object->GetId(), 0);
        }
    }
}

TEST(Configurable, NetworkObjectHasItsDefaults) {
    std::unique_ptr<Configurable> object(ConfigManager::CreateConfigurable(1));
    auto* network = dynamic_cast<CommunicationsManager*>(object.get());
    ASSERT_NE(network, nullptr);
    EXPECT_EQ(network->GetName(), "Server Connection");
    EXPECT_EQ(network->address, "127.0.0.1");
    EXPECT_EQ(network->port, 12059);
}

TEST(Configurable, UnhandledMessageIsLoggedPerDelivery) {
    ClientLogCapture log;
    Configurable plain(5, "x");
    Message* m = Message::Create("TR", nullptr);
    // The message is held with AddRef across both deliveries and released only after the second
    // one.
    m->AddRef();
    plain.HandleMessage(m);
    plain.HandleMessage(m);
    m->Release();
    EXPECT_EQ(log.CountStartingWith("Unhandled message from server at address 0x"), 2);
}

class FrameObject : public ConfigurableFrame {
public:
    FrameObject() : ConfigurableFrame(5, "Antenna") {}
};

TEST(Configurable, FrameGeometryDefaultsAndRoundTrip) {
    MemorySettings store;
    // Frame config reading and writing go through the global ConfigManager::Settings, so it points
    // at this store here and is cleared at the end of the test.
    ConfigManager::Settings = &store;
    store.SetPath("/configurable/0");
    store.Write("id", "3");
    store.Write("type", "5");
    store.Write("y", "40");
    // Only y and maximized are stored, so the absent x and w read as -1 and the missing name reads
    // as "Error: No name". A stored "7" is read as true.
    store.Write("maximized", "7");

    FrameObject f;
    f.ReadFrameConfig();
    EXPECT_EQ(f.GetId(), 3);
    EXPECT_EQ(f.GetName(), "Error: No name");
    EXPECT_EQ(f.x, -1);
    EXPECT_EQ(f.y, 40);
    EXPECT_EQ(f.w, -1);
    EXPECT_TRUE(f.maximized);
    EXPECT_FALSE(f.iconized);

    // The group is deleted first so that Dump shows only the keys WriteFrameConfig writes, in its
    // order. Maximized comes back as 1, not 7.
    store.DeleteGroup("/configurable");
    store.SetPath("/configurable/0");
    f.WriteFrameConfig();
    EXPECT_EQ(store.Dump(),
              "/configurable/0/id=3\n/configurable/0/type=5\n"
              "/configurable/0/name=Error: No name\n/configurable/0/x=-1\n/configurable/0/y=40\n"
              "/configurable/0/w=-1\n/configurable/0/h=-1\n/configurable/0/iconized=0\n"
              "/configurable/0/maximized=1\n");
    ConfigManager::Settings = nullptr;
}

}  // namespace
