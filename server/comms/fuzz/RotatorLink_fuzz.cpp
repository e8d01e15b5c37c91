// The rotator link reads whatever bytes the rotator program sends: position reports, version
// lines and anything else must end in a log line or be ignored, never a crash or a hang, and
// the kept line never grows past its bound.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "server/log/CLog.h"
#include "server/comms/CRotatorLink.h"
#include "server/model/CRotorList.h"
#include "server/testsupport/ConfigFixture.h"

namespace {

CTCPRotator* Link() {
    static CRotatorLink link;
    static CTCPRotator* rotator = [] {
        theLog.SetLevel(CLog::kError);
        testsupport::LoadConfigText(R"({"StartZEVORotator": false, "Radios": [{"Station": 1, "Radio": 1}],
            "Rotators": [{"ID": 3, "Control": "Serial", "Model": "Yaesu", "CommPort": "COM3", "CCWLimit": 90},
                         {"ID": 4, "Control": "Serial", "Model": "DCU1", "CommPort": "COM4"}]})",
                                    CLog::kError);
        link.AddRotator(3, "127.0.0.1", "COM3", 4, 1000);
        link.AddRotator(4, "127.0.0.1", "COM4", 1, 1000);
        return link.GetLink(0);
    }();
    return rotator;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CTCPRotator* rotator = Link();
    if (!rotator) return 0;
    rotator->ParseInput(data, size);
    for (int i = 0; i < theRotors.GetCount(); ++i) {
        const int32_t p = theRotors.GetAt(i)->GetPosition();
        if (p != CRotor::kUnknownPosition && (p < 0 || p > 359)) std::abort();
    }
    return 0;
}
