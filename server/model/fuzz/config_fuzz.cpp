// The configuration loader takes whatever file the operator opens: every section reader and
// every post-load check must survive any text with a log line, never a crash or a hang.
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "server/log/CLog.h"
#include "server/comms/CConfiguration.h"
#include "server/testsupport/ConfigFixture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = [] {
        theLog.SetLevel(CLog::kError);
        return true;
    }();
    (void)quiet;
    std::FILE* file = fmemopen(const_cast<uint8_t*>(data), size, "r");
    if (!file) return 0;
    testsupport::ResetModel();
    CConfiguration configuration(false);
    configuration.ReadConfiguration(file);
    std::fclose(file);
    testsupport::ResetModel();
    return 0;
}
