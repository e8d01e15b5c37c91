// Bytes from a switch box through Benchkit's reply parser, with a register dump running when
// the first byte is odd (so that the dump answers are parsed too).
#include "benchkit/CSwitchLink.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    benchkit::CLogList log;
    log.SetEcho(false);
    benchkit::CSwitchLink link;
    link.SetLog(&log);
    if (size > 0 && (data[0] & 1)) link.StartDump(0, 31, "");
    for (size_t i = 0; i < size; ++i) link.ParseReply(0, int(static_cast<signed char>(data[i])));
    link.CheckDumpTimeout(-1);
    return 0;
}
