// Save Switch Data: the switch reads its box's memory one byte per request and writes its part
// of the dump file.
#include <cstdio>

#include "server/log/CLog.h"
#include "server/comms/CSwitch.h"
#include "server/comms/CSwitchList.h"

namespace {

// The box's memory is read in two ranges; addresses 0x020 to 0x0FF are neither asked for nor
// printed.
constexpr int kLowEnd = 0x01F;      // addresses 0x000..0x01F
constexpr int kHighStart = 0x100;   // then 0x100..0x7FF
constexpr int kLast = 0x7FF;

// -1 marks a character that is not a hex digit, which OnDumpReply treats as a bad reply.
int Hex(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

void CSwitch::BeginDataDump(std::FILE* file) {
    if (!file) return;
    m_dumpFile = file;
    m_dumpAddress = 0;
    // A switch that is not operational writes its "Unable" line and counts down at once.
    if (m_state == SS_OPERATIONAL) {
        theLog.Print(CLog::kInfo, "Starting data save for switch %d", m_id);
        Write("#0;");
    } else {
        FinishDataSave(false);
    }
}

void CSwitch::OnDumpReply(const std::string& line) {
    // A reply must be exactly five characters with hex digits at positions 3 and 4; for example,
    // "#0-4A" stores 0x4A, which is 74.
    const int hi = line.size() >= 5 ? Hex(line[3]) : -1;
    const int lo = line.size() >= 5 ? Hex(line[4]) : -1;
    if (hi < 0 || lo < 0 || line.size() != 5) {
        theLog.Print(CLog::kError, "Unexpected message from switch %d: %s", m_id, line.c_str());
        FinishDataSave(false);
        return;
    }
    m_dumpData[size_t(m_dumpAddress)] = static_cast<uint8_t>(hi * 16 + lo);
    if (m_dumpAddress >= kLast) {
        FinishDataSave(true);
        return;
    }
    // After 0x01F the next address asked is 0x100, sent in lowercase hex as "#100;".
    m_dumpAddress = m_dumpAddress == kLowEnd ? kHighStart : m_dumpAddress + 1;
    char cmd[16];
    std::snprintf(cmd, sizeof cmd, "#%x;", m_dumpAddress);
    Write(cmd);
}

// Sixteen bytes per line: the address, the hex values, then the printable characters with '.' for
// the others; the two ranges give 2 + 112 = 114 lines.
void CSwitch::WriteDumpPart() {
    std::FILE* f = m_dumpFile;
    std::fprintf(f, "Data for switch %d:\n\n", m_id);
    char text[17] = {};
    for (int a = 0; a <= kLast; ++a) {
        if (a > kLowEnd && a < kHighStart) continue;
        if (a % 16 == 0) std::fprintf(f, "%04x: ", a);
        const uint8_t b = m_dumpData[size_t(a)];
        std::fprintf(f, "%02x ", b);
        text[a & 15] = (b >= 0x20 && b <= 0x7E) ? char(b) : '.';
        if ((a & 15) == 15) std::fprintf(f, "    %s\n", text);
    }
}

void CSwitch::FinishDataSave(bool complete) {
    if (!m_dumpFile) return;
    if (complete) {
        WriteDumpPart();
        theLog.Print(CLog::kInfo, "Collected data for switch %d", m_id);
    } else {
        theLog.Print(CLog::kInfo, "Unable to collect data for switch %d", m_id);
        std::fprintf(m_dumpFile, "Unable to collect data for switch %d\n\n", m_id);
    }
    // Cleared before the count-down so that repeated calls from SetState or poll timeouts count
    // this switch only once.
    m_dumpFile = nullptr;
    theSwitches.DataSaveDone();
}
