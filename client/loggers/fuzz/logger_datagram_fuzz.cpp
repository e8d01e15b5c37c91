// Bytes from a logging program or a rigctld: the first byte picks the reader (N1MM Logger's
// status and rotator sockets, DXLog, Win-Test, a rigctld reply line), the rest is the datagram.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "client/core/ClientLog.h"
#include "client/loggers/DxlogInterface.h"
#include "client/loggers/N1mmInterface.h"
#include "client/loggers/RigctldSource.h"
#include "client/loggers/WtInterface.h"

namespace {

void Quiet(void*, int, const std::string&) {}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static N1mmInterface n1mm;
    static DxlogInterface dxlog;
    static WtInterface winTest;
    static const bool once = [] {
        SetClientLogSink(&Quiet, nullptr);
        winTest.Activate();   // no platform: the socket does not open, the station texts are made
        return true;
    }();
    (void)once;
    if (size == 0) return 0;
    const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    switch (data[0] % 5) {
    case 0: n1mm.HandleStatus(bytes); break;
    case 1: n1mm.HandleRotator(bytes); break;
    case 2: dxlog.HandleDatagram(bytes); break;
    case 3: winTest.HandleDatagram(bytes); break;
    default: {
        int64_t hz = 0;
        RigctldSource::ParseFrequency(std::string(bytes), hz);
        break;
    }
    }
    return 0;
}
