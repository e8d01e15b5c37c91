// Fuzz target: any byte stream from a host, with the stations' transmit inputs toggled in
// between, into the emulated switch firmware. Control bytes 1 to 6 (which the firmware drops
// anyway) toggle the transmit input of that station here; every reply must be printable text
// ending in ";".
#include "emulator/CSwitchFirmware.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

class CheckingHost : public emulator::ISwitchHost {
public:
    void Send(const std::string& reply) override {
        if (reply.empty() || reply.back() != ';') std::abort();
        for (char c : reply) {
            if (c < 0x20 || c > 0x7E) std::abort();
        }
        if (reply.compare(0, 2, "\"B") == 0 && reply.size() != 27) std::abort();
        if (reply[0] == '|' && reply.size() != 13) std::abort();
    }
    void ShowOutputs(const emulator::SwitchDisplay& d) override {
        if ((d.inhibitMarks | d.transmitEnabled | d.transmitOn) > 0x3F) std::abort();
        for (int s = 0; s < 6; ++s) {
            if (d.txAntenna[s] < 0 || d.txAntenna[s] > 63 || d.rxAntenna[s] < 0 || d.rxAntenna[s] > 63) {
                std::abort();
            }
        }
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CheckingHost host;
    emulator::CSwitchFirmware fw(host);
    fw.Reset();
    bool transmit[7] = {};
    for (size_t i = 0; i < size; ++i) {
        const uint8_t b = data[i];
        if (b >= 1 && b <= 6) {
            transmit[b] = !transmit[b];
            fw.SetTransmit(b, transmit[b]);
        } else {
            fw.ReceiveChar(char(b));
        }
    }
    return 0;
}
