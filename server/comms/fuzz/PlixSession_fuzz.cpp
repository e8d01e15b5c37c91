// A PLIX session reads whatever bytes a client sends: any stream, cut anywhere, must end in log
// lines, messages to the client or a closed connection, never a crash or a hang, and a session
// never keeps more than one message's worth of bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "server/comms/CClient.h"
#include "server/comms/CClientList.h"
#include "server/log/CLog.h"
#include "server/engine/EngineSeams.h"
#include "server/testsupport/ConfigFixture.h"

namespace {

class CountingOutput : public IClientOutput {
public:
    void Send(const std::string& text) override { queued += text.size(); }
    size_t Queued() const override { return queued; }
    void Close() override { ++closes; }
    size_t queued = 0;
    int closes = 0;
};

// The example station without its comment lines and its switch box (no link is opened here).
std::string ExampleStation() {
    const std::string text = testsupport::StationWithoutSwitches(ZEVO_EXAMPLE_STATION);
    if (text.find("\"Functions\"") == std::string::npos) std::abort();   // not the rich station
    return text;
}

void LoadOnce() {
    static const bool loaded = [] {
        theLog.SetLevel(CLog::kError);
        // A station that does not load would leave the selection engine unreached.
        if (!testsupport::LoadConfigText(ExampleStation(), CLog::kError).running) std::abort();
        engine::SetClients(&theClients);
        return true;
    }();
    (void)loaded;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    LoadOnce();
    CountingOutput out;
    {
        CClient client(&out);
        // The first byte says where the stream is cut in two, as two reads would deliver it.
        const size_t cut = size ? data[0] % (size + 1) : 0;
        client.Receive(data, cut);
        client.Receive(data + cut, size - cut);
        if (out.closes > 1) std::abort();
    }
    if (theClients.GetCount() != 0) std::abort();   // a session that went left the list
    return 0;
}
