// Fuzz target: any bytes from a switch box, in any link state, with or without a data save
// running, must be handled without a crash, an overrun or an unbounded line.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "server/log/CLog.h"
#include "server/comms/CSwitch.h"
#include "server/comms/CSwitchList.h"
#include "server/testsupport/ConfigFixture.h"

namespace {

const char* kConfig = R"({"StartZEVORotator": false,
  "Antennas": [{"ID": 1, "Control": [{"LowerFrequency": 1800, "UpperFrequency": 30000,
    "Stations": [{"Station": 1, "Radio": 1, "Relays": [1], "PersistentRelays": [3]},
                 {"Station": 1, "Radio": 2, "Relays": [2]}]}]}],
  "Radios": [{"Station": 1, "Radio": 1, "Ports": [{"Switch": 1, "Port": 1}], "Always": [{"Station": 1, "Radio": 2}]},
             {"Station": 1, "Radio": 2, "Ports": [{"Switch": 1, "Port": 2}]}],
  "Switches": [{"ID": 1, "Port": "COM1", "IndicateTR": true}]})";

CSwitch* Loaded() {
    static CSwitch* sw = [] {
        testsupport::LoadConfigText(kConfig, CLog::kError);
        theLog.SetLevel(CLog::kError);
        return theSwitches.GetCount() > 0 ? theSwitches.GetAt(0) : nullptr;
    }();
    return sw;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CSwitch* sw = Loaded();
    if (!sw || size < 1) return 0;
    std::string sent;
    sw->CaptureOutput(&sent);
    sw->SetActive(true);
    sw->SetStateForTest(data[0] % 8);   // 7 is no state at all
    std::FILE* dump = nullptr;
    if (data[0] & 0x10) {
        dump = std::fopen("/dev/null", "w");
        if (dump) sw->BeginDataDump(dump);
    }
    if (data[0] & 0x20) sw->SetActive(false);
    sw->OnTransportEvent(TE_DATA, data + 1, size - 1);
    sw->OnTransportEvent(TE_POLL_TIMEOUT, nullptr, 0);
    sw->OnTransportEvent(TE_DATA, reinterpret_cast<const uint8_t*>(";"), 1);   // ends a partial line
    sw->FinishDataSave(false);
    if (dump) std::fclose(dump);
    sw->CaptureOutput(nullptr);
    return 0;
}
