// Feeds fuzz input to a connected server connection as two reads, cut where the first byte
// says; a subscriber keeps every other message and lets them go at the end.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "client/core/ClientLog.h"
#include "client/core/CommunicationsManager.h"
#include "client/core/Communicator.h"
#include "client/core/Configurable.h"
#include "client/core/Message.h"
#include "json/JsonLog.h"

namespace {

// A transport whose connect and write always succeed without doing anything. Read hands out at
// most capacity bytes from pending, removes them, and returns 0 once pending is empty. Its
// constructor records it in current, so the test can reach the communicator that made it.
class Transport : public CommunicatorTransport {
public:
    explicit Transport(Communicator& owner) : owner(owner) { current = this; }
    ~Transport() override { current = nullptr; }
    bool Connect(const std::string&, int) override { return true; }
    bool Write(const char*, std::size_t) override { return true; }
    long Read(char* buffer, std::size_t capacity) override {
        const std::size_t n = std::min(capacity, pending.size());
        pending.copy(buffer, n);
        pending.erase(0, n);
        return static_cast<long>(n);
    }
    void Discard() override {}
    void StartReconnectTimer(int) override {}
    static std::unique_ptr<CommunicatorTransport> Make(Communicator& owner) {
        return std::make_unique<Transport>(owner);
    }
    Communicator& owner;
    std::string pending;
    static Transport* current;
};
Transport* Transport::current = nullptr;

// Takes a reference with AddRef on every second message it is given and releases all of them in
// its destructor, so those messages outlive the connection's own handling.
class Keeper : public Configurable {
public:
    Keeper() : Configurable(CONFIGURABLE_ANTSELECTOR, "Keeper") {}
    ~Keeper() override {
        for (Message* m : kept) m->Release();
    }
    void HandleMessage(Message* m) override {
        if (++count % 2 == 0) {
            m->AddRef();
            kept.push_back(m);
        }
    }
    void ConnectionLost() override {}
    int count = 0;
    std::vector<Message*> kept;
};

void Quiet(void*, int, const std::string&) {}
void QuietJson(void*, int, const char*) {}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    SetClientLogSink(&Quiet, nullptr);
    SetJsonLogSink(&QuietJson, nullptr);
    Communicator::SetTransportFactory(&Transport::Make);
    // The keeper is made outside the manager's block, so it is destroyed after the manager and
    // releases its kept messages last.
    Keeper keeper;
    {
        CommunicationsManager manager;
        manager.Register(4, 6, 1, 1, true, &keeper);
        manager.Start();
        // The transport made through the factory set above has recorded itself in current.
        Transport* t = Transport::current;
        t->owner.OnConnected();
        // Taking the first byte modulo size + 1 keeps cut between 0 and size. For size 10 and a
        // first byte of 25, 25 % 11 = 3, so the first read gets 3 bytes and the second gets 7. A
        // cut equal to size leaves the second read empty.
        const size_t cut = size > 0 ? data[0] % (size + 1) : 0;
        const std::string bytes(reinterpret_cast<const char*>(data), size);
        t->pending = bytes.substr(0, cut);
        t->owner.OnInput();
        // When the first part dropped the connection, it is reopened and marked connected, so the
        // second part is read on a live connection.
        if (!t->owner.IsConnected()) t->owner.OpenConnection(), t->owner.OnConnected();
        t->pending = bytes.substr(cut);
        t->owner.OnInput();
    }
    return 0;
}
