// Fakes for the logger interfaces' tests: a platform whose timers fire on demand and whose
// sockets take datagrams from the test, a desktop of made-up windows, rig links and a WriteLog
// port that answer as told, and a fixture with a connected, recording server connection.
#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "client/loggers/DesktopWindows.h"
#include "client/loggers/LoggerPlatform.h"
#include "client/loggers/RigSource.h"
#include "client/loggers/WriteLogPort.h"
#include "client/core/tests/ClientTestSupport.h"

// Timer that never runs by itself: StartOnce only arms it and records the request, and only the
// test's Fire makes it expire, so a test decides exactly when a timeout happens.
class FakeTimer : public LoggerTimer {
public:
    explicit FakeTimer(std::function<void()> notify) : notify(std::move(notify)) {}
    // Starting again while it runs just counts again; starts tells how often the interface armed
    // it, and lastMs holds the latest interval.
    void StartOnce(int ms) override {
        running = true;
        lastMs = ms;
        ++starts;
    }
    void Stop() override { running = false; }
    bool IsRunning() const override { return running; }
    /// The timer expires (only when it runs).
    void Fire() {
        if (!running) return;
        // Cleared before notify so that a callback which starts the timer again leaves it running;
        // clearing it afterwards would undo that restart.
        running = false;
        notify();
    }
    std::function<void()> notify;
    bool running = false;
    int lastMs = 0;
    int starts = 0;
};

class FakeDesktop : public DesktopWindows {
public:
    struct Window {
        std::string title;
        bool minimised = false;
    };
    bool Exists(DesktopWindow w) override { return windows.count(w) > 0; }
    // Exists is checked first because windows[w] would otherwise insert an empty window, and that
    // unknown handle would exist from then on.
    bool IsMinimised(DesktopWindow w) override { return Exists(w) && windows[w].minimised; }
    std::string Title(DesktopWindow w) override { return Exists(w) ? windows[w].title : ""; }
    // Lists the windows in the map's key order (ascending handle), not in the order the test added
    // them.
    std::vector<DesktopWindow> TopLevel() override {
        std::vector<DesktopWindow> list;
        for (const auto& [w, _] : windows) list.push_back(w);
        return list;
    }
    DesktopWindow Active() override { return active; }
    // Only records the request; active stays as the test set it.
    void Activate(DesktopWindow w) override { activated.push_back(w); }
    bool IsOwn(DesktopWindow w) override { return own.count(w) > 0; }

    std::map<DesktopWindow, Window> windows;
    std::set<DesktopWindow> own;   // the client's own windows
    DesktopWindow active = 0;
    std::vector<DesktopWindow> activated;
};

// Rig link for two rigs: the index picks an entry of the two-element arrays, so only 0 and 1 are
// valid. Every call is logged in connects or reads.
class FakeRigs : public RigSource {
public:
    bool Connect(int index) override {
        connects.push_back(index);
        return up[index];
    }
    bool ReadFrequency(int index, int64_t& hz) override {
        reads.push_back(index);
        // On failure hz is left as the caller had it.
        if (!up[index] || failReads) return false;
        hz = this->hz[index];
        return true;
    }
    void DisconnectAll() override { ++disconnects; }

    bool up[2] = {true, true};
    bool failReads = false;
    int64_t hz[2] = {0, 0};
    std::vector<int> connects;
    std::vector<int> reads;
    int disconnects = 0;
};

// WriteLog port with four radios, indices 0 to 3; Attach succeeds only while running is true.
class FakeWriteLog : public WriteLogPort {
public:
    bool Attach() override {
        ++attaches;
        return running;
    }
    void Detach() override { ++detaches; }
    Result ReadFrequency(int index, double& kHz) override {
        asked.push_back(index);
        // kHz is written whatever result read holds for that radio, so a test can also check that
        // a failed read's value is ignored.
        kHz = this->kHz[index];
        return read[index];
    }
    Result FocusedRadio(int& number) override {
        // number is always set to focus; focusResult, NoRadio by default, says whether the
        // interface may use it.
        number = focus;
        return focusResult;
    }
    Result TakeFocus() override { return takeFocus; }

    bool running = true;
    double kHz[4] = {0, 0, 0, 0};
    Result read[4] = {Result::Ok, Result::Ok, Result::Ok, Result::Ok};
    int focus = 0;
    Result focusResult = Result::NoRadio;
    Result takeFocus = Result::Ok;
    int attaches = 0;
    int detaches = 0;
    std::vector<int> asked;
};

class FakePlatform : public LoggerPlatform {
public:
    struct Port : DatagramPort {
        Port(FakePlatform& p, std::string key) : platform(p), key(std::move(key)) {}
        // Removing the sink makes Deliver return false once the interface has closed its socket. A
        // second open on the same key replaces the sink, and destroying either port removes it.
        ~Port() override { platform.sinks.erase(key); }
        FakePlatform& platform;
        std::string key;
    };
    class Endpoint : public RotorEndpoint {};

    std::unique_ptr<LoggerTimer> MakeTimer(std::function<void()> notify) override {
        auto timer = std::make_unique<FakeTimer>(std::move(notify));
        timers.push_back(timer.get());
        return timer;
    }
    std::unique_ptr<DatagramPort> OpenDatagram(const std::string& address, int port,
                                               DatagramSink& sink) override {
        // For example, address "localhost" and port 9000 give the key "localhost:9000", which is
        // what Deliver and refused use.
        const std::string key = address + ":" + std::to_string(port);
        opened.push_back(key);
        // A refused open still appears in opened, so tests can see the attempt.
        if (refused.count(key)) return nullptr;
        sinks[key] = &sink;
        return std::make_unique<Port>(*this, key);
    }
    DesktopWindows& Desktop() override { return desktop; }
    // The source is a copy of rigsTemplate, so the test sets up the rigs before the interface
    // builds its source; rigs then points into the interface's copy and is valid only while the
    // interface holds it.
    std::unique_ptr<RigSource> MakeRigSource(const std::string& a, const std::string& b) override {
        rigAddresses = {a, b};
        auto owned = std::make_unique<FakeRigs>();
        *owned = rigsTemplate;
        rigs = owned.get();
        return owned;
    }
    std::unique_ptr<WriteLogPort> MakeWriteLogPort() override {
        auto owned = std::make_unique<FakeWriteLog>();
        *owned = writeLogTemplate;
        writeLog = owned.get();
        return owned;
    }
    std::unique_ptr<RotorEndpoint> OfferRotorWindow(int id, const std::string& className,
                                                    WindowMessageHandler handler) override {
        // The class name and handler are kept even when the window is refused, so tests can still
        // call the handler.
        rotorClass = className;
        rotorHandler = std::move(handler);
        if (refuseRotor) return nullptr;
        return std::make_unique<Endpoint>();
    }

    /// Delivers a datagram to the socket on "address:port"; false when none is open there.
    bool Deliver(const std::string& key, const std::string& bytes) {
        auto it = sinks.find(key);
        if (it == sinks.end()) return false;
        it->second->OnDatagram(bytes.data(), bytes.size());
        return true;
    }
    // Null for an index past the timers made so far.
    FakeTimer* Timer(size_t i) { return i < timers.size() ? timers[i] : nullptr; }

    std::vector<FakeTimer*> timers;   // in creation order; owned by the interfaces
    std::map<std::string, DatagramSink*> sinks;
    std::vector<std::string> opened;
    std::set<std::string> refused;
    FakeDesktop desktop;
    FakeRigs rigsTemplate;   // what the rigs are like when the interface makes its source
    FakeRigs* rigs = nullptr;
    std::pair<std::string, std::string> rigAddresses;
    FakeWriteLog writeLogTemplate;
    FakeWriteLog* writeLog = nullptr;
    std::string rotorClass;
    WindowMessageHandler rotorHandler;
    bool refuseRotor = false;
};

/// Records the broadcasts that reach the client's windows.
class BroadcastRecorder : public Configurable {
public:
    BroadcastRecorder() : Configurable(CONFIGURABLE_ANTSELECTOR, "Recorder") {}
    void SetStationHasFocus(int station, int radio) override {
        focus.emplace_back(station, radio);
    }
    // Records true only when the iconize request came from the logger.
    void Iconize(bool iconize, bool byLogger) override { iconized.push_back(iconize && byLogger); }
    std::vector<std::pair<int, int>> focus;
    std::vector<bool> iconized;
};

/// One datagram of a table and what it must cause: the messages sent (see LoggerTest::Sent) and
/// the focus broadcasts.
struct DatagramStep {
    const char* name;
    std::string datagram;
    std::vector<std::string> sent;
    // Empty by default: a step with no focus entry expects no focus broadcast.
    std::vector<std::pair<int, int>> focus = {};
};

/// A live configuration of a server connection (connected, registered for stations 1 and 2,
/// radios 1 and 2), one logger interface and a broadcast recorder, on the fake platform.
template <class Logger>
class LoggerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The transport factory must be set before Start, which is what creates the connection's
        // transport.
        Communicator::SetTransportFactory(&FakeTransport::Make);
        LoggerPlatform::Install(&platform);
        ConfigManager::Settings = &settings;
        ConfigManager::Configurables = std::make_unique<ConfigurableList>();
        network = new CommunicationsManager();
        logger = new Logger();
        recorder = new BroadcastRecorder();
        ConfigManager::Configurables->emplace_back(network);
        ConfigManager::Configurables->emplace_back(logger);
        ConfigManager::Configurables->emplace_back(recorder);
        // Each of stations 1 and 2 is registered with radios 1 to 4, eight registrations, all
        // reporting to the recorder.
        for (int station : {1, 2}) {
            for (int radio : {1, 2, 3, 4}) network->Register(4, 4, station, radio, false, recorder);
        }
        network->Start();
        // The first transport is told it is connected, so the interface's messages are written
        // from the first step on; at(0) throws if Start made none.
        FakeTransport::All().at(0)->owner.OnConnected();
    }
    // Clears the globals in the reverse order of SetUp, so the next test starts with no
    // connection, settings or platform installed.
    void TearDown() override {
        ConfigManager::Configurables.reset();
        ConfigManager::ServerConnection = nullptr;
        ConfigManager::Settings = nullptr;
        LoggerPlatform::Install(nullptr);
        Communicator::SetTransportFactory(nullptr);
    }
    /// Reads the interface's settings from entries of its group.
    void Configure(const std::vector<std::pair<std::string, std::string>>& entries) {
        settings.SetPath("/configurable/1");
        // All entries are written before ReadConfig, so the interface reads them together; entries
        // from earlier calls remain in the settings.
        for (const auto& [k, v] : entries) settings.Write(k, v);
        logger->ReadConfig();
    }
    /// Hands each step's datagram to handle and checks what it caused.
    template <class Handle>
    void RunSteps(const std::vector<DatagramStep>& steps, Handle handle) {
        for (const DatagramStep& step : steps) {
            SCOPED_TRACE(step.name);
            // Only focus is cleared here; Sent empties the written messages itself, so each step
            // is checked against what its own datagram caused.
            recorder->focus.clear();
            handle(step.datagram);
            EXPECT_EQ(Sent(), step.sent);
            EXPECT_EQ(recorder->focus, step.focus);
        }
    }
    /// The messages written since the last call, each as "Name Key:value,Key:value".
    std::vector<std::string> Sent() {
        std::vector<std::string> out;
        for (const std::string& text : FakeTransport::All().at(0)->written) out.push_back(Brief(text));
        FakeTransport::All().at(0)->written.clear();
        return out;
    }
    // Example: {"Message" : "Radio", "Parameters" : {"Station" : "1", "Freq" : "14250"}} becomes
    // "Radio Station:1,Freq:14250". The two rfind cuts drop the closing braces of the parameters
    // and of the message, and then spaces and quotes are removed.
    static std::string Brief(const std::string& text) {
        const std::string nameKey = "\"Message\" : \"";
        const size_t n = text.find(nameKey) + nameKey.size();
        std::string brief = text.substr(n, text.find('"', n) - n) + " ";
        const std::string paramsKey = "\"Parameters\" : {";
        std::string params = text.substr(text.find(paramsKey) + paramsKey.size());
        params = params.substr(0, params.rfind('}'));
        params = params.substr(0, params.rfind('}'));
        for (char c : params) {
            if (c != ' ' && c != '"') brief += c;
        }
        return brief;
    }

    MemorySettings settings;
    FakePlatform platform;
    CommunicationsManager* network = nullptr;
    Logger* logger = nullptr;
    BroadcastRecorder* recorder = nullptr;
};
