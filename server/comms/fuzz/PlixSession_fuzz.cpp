// A PLIX session reads whatever bytes a client sends: any stream, cut anywhere, must end in log
// lines, messages to the client or a closed connection, never a crash or a hang, and a session
// never keeps more than one message's worth of bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "server/comms/CClient.h"
#include "server/comms/CClientList.h"
#include "server/comms/CLog.h"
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

void LoadOnce() {
    static const bool loaded = [] {
        theLog.SetLevel(CLog::kError);
        testsupport::LoadConfigText(R"({"StartZEVORotator": false,
          "Antennas": [{"ID": 1, "ShortName": "A", "Control": [{"LowerFrequency": 14000, "UpperFrequency": 14350,
                        "Stations": [{"Station": 1, "Radio": 1}]}]},
                       {"ID": 2, "ShortName": "B", "Control": [{"LowerFrequency": 7000, "UpperFrequency": 7300,
                        "Stations": [{"Station": 1, "Radio": 1}]}]}],
          "Radios": [{"Station": 1, "Radio": 1}, {"Station": 1, "Radio": 2}],
          "Functions": [{"ID": 5, "Name": "Store"}],
          "Layout": [{"Rows": 1, "Columns": 3, "Matrix": [
             {"LowerFrequency": 14000, "UpperFrequency": 14350, "Buttons": [{"Row": 0, "Column": 0, "Type": "Antenna", "ID": 1}]},
             {"LowerFrequency": 7000, "UpperFrequency": 7300, "Buttons": [{"Row": 0, "Column": 1, "Type": "Antenna", "ID": 2}]},
             {"Buttons": [{"Row": 0, "Column": 2, "Type": "Function", "ID": 5}]}]}]})",
                                    CLog::kError);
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
