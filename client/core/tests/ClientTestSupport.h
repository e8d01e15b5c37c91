// Helpers shared by the client core's tests: a log capture, a settings backend over
// MemorySettings, a recording transport for connections and a recording configurable object.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "client/core/ClientLog.h"
#include "client/core/CommunicationsManager.h"
#include "client/core/Communicator.h"
#include "client/core/ConfigManager.h"
#include "client/core/Configurable.h"
#include "client/core/MemorySettings.h"
#include "client/core/Message.h"
#include "json/Json.h"

// Records every client log line while it exists.
class ClientLogCapture {
public:
    // Each capture installs itself as the sink, and destruction sets the sink to null whatever was
    // installed before.
    ClientLogCapture() { SetClientLogSink(&Record, this); }
    ~ClientLogCapture() { SetClientLogSink(nullptr, nullptr); }
    ClientLogCapture(const ClientLogCapture&) = delete;
    ClientLogCapture& operator=(const ClientLogCapture&) = delete;

    int Count(const std::string& text) const {
        return static_cast<int>(std::count(lines.begin(), lines.end(), text));
    }
    int CountStartingWith(const std::string& prefix) const {
        return static_cast<int>(std::count_if(lines.begin(), lines.end(), [&](const auto& l) {
            // A prefix search anchored at position 0 tests whether the line starts with the
            // prefix.
            return l.rfind(prefix, 0) == 0;
        }));
    }
    std::vector<std::string> lines;   // verbose lines are left out

private:
    static void Record(void* context, int level, const std::string& text) {
        if (level == CLIENT_LOG_VERBOSE) return;
        static_cast<ClientLogCapture*>(context)->lines.push_back(text);
    }
};

// A connection's socket and timer, recording what the connection asks of them.
class FakeTransport : public CommunicatorTransport {
public:
    // Transports register in the shared list so that a test can reach those made through Make
    // inside a Communicator; the destructor unregisters them.
    explicit FakeTransport(Communicator& owner) : owner(owner) { All().push_back(this); }
    ~FakeTransport() override { All().erase(std::find(All().begin(), All().end(), this)); }

    bool Connect(const std::string& address, int port) override {
        ++connects;
        lastAddress = address;
        lastPort = port;
        // Returns false when failConnectAtOnce is set.
        return !failConnectAtOnce;
    }
    bool Write(const char* data, std::size_t length) override {
        // With failWrites set the write fails and nothing is recorded.
        if (failWrites) return false;
        written.emplace_back(data, length);
        return true;
    }
    long Read(char* buffer, std::size_t capacity) override {
        if (readError) return -1;
        // Reads drain pending from the front. For example, 10 pending bytes read with a capacity
        // of 4 return 4 and leave 6.
        const std::size_t n = std::min(capacity, pending.size());
        std::copy(pending.begin(), pending.begin() + static_cast<long>(n), buffer);
        pending.erase(0, n);
        return static_cast<long>(n);
    }
    void Discard() override { ++discards; }
    void StartReconnectTimer(int ms) override { timers.push_back(ms); }

    /// Delivers bytes as one read.
    void Receive(const std::string& bytes) {
        // Any bytes still pending are replaced, and OnInput runs before Receive returns.
        pending = bytes;
        owner.OnInput();
    }
    /// The reconnect timer expires.
    void Expire() { owner.OpenConnection(); }

    static std::vector<FakeTransport*>& All() {
        // A function-local static shared by every FakeTransport.
        static std::vector<FakeTransport*> all;
        return all;
    }
    static std::unique_ptr<CommunicatorTransport> Make(Communicator& owner) {
        return std::make_unique<FakeTransport>(owner);
    }

    Communicator& owner;
    int connects = 0;
    int discards = 0;
    std::string lastAddress;
    int lastPort = 0;
    bool failConnectAtOnce = false;
    bool failWrites = false;
    bool readError = false;
    std::string pending;
    std::vector<std::string> written;
    std::vector<int> timers;
};

// A settings backend whose stores are MemorySettings sharing one "file" (a MemorySettings).
class MemoryBackend : public SettingsBackend {
public:
    std::unique_ptr<SettingsStore> Open() override { return std::make_unique<MemorySettings>(); }
    std::string FileName() override { return "/nonexistent/tolv_zc.ini"; }
};

// A configurable that records each operation as "<name>.<operation>" in a shared journal.
class RecordingConfigurable : public Configurable {
public:
    RecordingConfigurable(int type, std::vector<std::string>* journal)
        : Configurable(type, "Recorder"), journal(journal) {}
    // The deletion is journaled so that tests can check the order of destruction.
    ~RecordingConfigurable() override { Note("delete"); }

    void ReadConfig() override {
        // The base class reads first, so the journal entry follows a completed read.
        Configurable::ReadConfig();
        Note("read");
    }
    void WriteConfig() override {
        Configurable::WriteConfig();
        Note("write");
    }
    void PreActivate() override {
        Note("pre");
        // The hook lets a test act on the object in the middle of activation.
        if (onPreActivate) onPreActivate(this);
    }
    void Activate() override { Note("activate"); }
    void Deactivate() override { Note("deactivate"); }
    void HandleMessage(Message* m) override {
        Note("message" + std::to_string(m->m_type));
        received.push_back(m->m_type);
        if (hold) {
            // A held message gets one extra reference here, which ReleaseHeld gives back.
            m->AddRef();
            held.push_back(m);
        }
    }
    bool ReturnToLogger() override {
        Note("return");
        return returnsToLogger;
    }
    void ResendFrequencies() override { Note("resend"); }
    bool RegisterLoggerRadios(Configurable*, int, int, bool) override {
        Note("registerlogger");
        return registersLogger;
    }
    void ConnectionLost() override {
        Note("lost");
        ++lost;
    }
    void ReleaseHeld() {
        // Each held message receives exactly one Release, balancing the AddRef made when it was
        // held.
        for (Message* m : held) m->Release();
        held.clear();
    }

    void Note(const std::string& what) {
        // With a null journal nothing is recorded.
        if (journal) journal->push_back(GetName() + "." + what);
    }

    std::vector<std::string>* journal;
    std::function<void(RecordingConfigurable*)> onPreActivate;
    std::vector<int> received;
    std::vector<Message*> held;
    bool hold = false;
    bool returnsToLogger = false;
    bool registersLogger = false;
    int lost = 0;
};

// Parses a text as one JSON document in the client form; empty when it is not one.
inline bool ParsesAsJson(const std::string& text) {
    Json parser(JsonMode::Client);
    JsonValue* root = nullptr;
    const int result = parser.ParseText(&root, text);
    // The document is freed whatever the parse result, and root starts as null for that reason.
    Json::FreeDocument(&root);
    return result == JSON_OK;
}
