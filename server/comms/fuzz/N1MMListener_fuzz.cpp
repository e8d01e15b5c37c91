// The N1MM Logger listener's whole path: any datagram from any sender address, through the
// address-to-station mapping and the radio number, to a frequency in the antenna engine of the
// example station. A frequency reaches the engine only for a mapped address, for a radio of the
// mapped station, and only when it is above 0.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "server/comms/CClientList.h"
#include "server/log/CLog.h"
#include "server/comms/CN1MMLoggerListener.h"
#include "server/model/CAntennaList.h"
#include "server/engine/EngineSeams.h"
#include "server/model/CRadio.h"
#include "server/testsupport/ConfigFixture.h"

namespace {

// The senders: two mapped logging computers, one stranger, and what the input names itself.
const char* const kSenders[] = {"192.168.1.10", "192.168.1.11", "10.0.0.99"};
const int32_t kStationOf[] = {1, 2, -1};
int g_sender = 0;

void Check(CRadio* radio, int32_t frequency) {
    if (g_sender > 2 || kStationOf[g_sender] < 0) std::abort();   // an unmapped sender
    if (radio == nullptr || radio->GetStation() != kStationOf[g_sender]) std::abort();
    if (frequency <= 0) std::abort();
    theAntennas.OnFrequencyChange(radio, frequency);
}

// The example station without comment lines and switch box, with the two logging computers.
std::string Station() {
    const std::string text = testsupport::StationWithoutSwitches(
        ZEVO_EXAMPLE_STATION, ",\n  \"N1MMLogger\": [{\"Address\": \"192.168.1.10\", \"Station\": 1},"
                              " {\"Address\": \"192.168.1.11\", \"Station\": 2}]\n");
    if (text.find("\"N1MMLogger\"") == std::string::npos) std::abort();   // no switches to replace
    return text;
}

void LoadOnce() {
    static const bool loaded = [] {
        theLog.SetLevel(CLog::kError);
        if (!testsupport::LoadConfigText(Station(), CLog::kError).running) std::abort();
        engine::SetClients(&theClients);
        CN1MMLoggerListener::SetFrequencyHandler(&Check);
        return true;
    }();
    (void)loaded;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    LoadOnce();
    if (size == 0) return 0;
    // The first byte picks the sender: one of the three, or (from 3 on) an address of up to 20
    // bytes taken from the input itself.
    g_sender = data[0] % 4;
    std::string address;
    size_t at = 1;
    if (g_sender < 3) {
        address = kSenders[g_sender];
    } else {
        const size_t n = size > 1 ? data[1] % 21 : 0;
        at = std::min(size, size_t(2) + n);
        address.assign(reinterpret_cast<const char*>(data) + std::min(size, size_t(2)),
                       at - std::min(size, size_t(2)));
        for (int i = 0; i < 3; ++i) {
            if (address == kSenders[i]) g_sender = i;
        }
    }
    const std::string_view text(reinterpret_cast<const char*>(data) + at, size - at);
    CN1MMLoggerListener::HandleMessage(text, address);
    return 0;
}
