// Any file through Benchkit's Intel HEX reader.
#include "benchkit/CFirmwareLoader.h"

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

// Wraps the raw bytes, zero bytes included, in a stream for ReadHex, with the log's echo turned
// off.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    benchkit::CLogList log;
    log.SetEcho(false);
    benchkit::CFirmwareLoader loader(log, nullptr);
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    loader.ReadHex(in);
    return 0;
}
