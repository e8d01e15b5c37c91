// The client's byte stream through the line framer into the command parser and the rotators.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "rotator/LineFramer.h"
#include "rotator/RotatorMgr.h"
#include "rotator/fuzz/FuzzHost.h"

namespace {
struct ToParser : LineFramer::Sink {
    explicit ToParser(RotatorMgr& m) : mgr(m) {}
    RotatorMgr& mgr;
    void OnLine(const std::string& line) override { mgr.Parse(line); }
    void OnLineTooLong() override {}
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzHost host;
    RotatorMgr mgr(host);
    LineFramer framer;
    ToParser sink(mgr);
    // Two pieces, split where the first byte says, so that framing across reads is covered.
    const size_t cut = size ? data[0] % (size + 1) : 0;
    framer.Feed(reinterpret_cast<const char*>(data), cut, sink);
    framer.Feed(reinterpret_cast<const char*>(data) + cut, size - cut, sink);
    if (framer.Pending() > LineFramer::kMaxLine) std::abort();   // the framer must stay bounded
    // Whatever was configured also takes its timers and some bytes.
    for (size_t i = 0; i < mgr.Count(); ++i) {
        mgr.OnTimer(Rotator::kTimerIdBase + static_cast<int>(i));
        for (size_t j = 0; j < size && j < 64; ++j) {
            mgr.OnSerial(Rotator::kSerialIdBase + static_cast<int>(i), kSerialByte,
                         static_cast<signed char>(data[j]));
        }
    }
    return 0;
}
