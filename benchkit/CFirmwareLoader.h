// Loads new firmware into the switch box's controller (Tarnel) through its bootloader: reads
// an Intel HEX file into a 32 KB image with every check, then, on the COM port at 76800 8N1,
// checks the bootloader's version, writes the image page by page (128 bytes, each page
// acknowledged), reads every page back and compares it, and ends with '0'. Every message goes
// to the log, except for a file that cannot be opened (a message box). No wx here.
//
// Threads: runs on the caller's thread with blocking port calls (1-second read time-out); the
// switch link must be closed first.
#pragma once

#include "benchkit/CLogList.h"
#include "platform/SerialPort.h"

#include <cstdint>
#include <functional>
#include <istream>
#include <string>

namespace benchkit {

class CFirmwareLoader {
public:
    static constexpr int kImageSize = 0x8000;
    static constexpr int kPageSize = 128;
    static constexpr int kReadTimeoutMs = 1000;
    static constexpr char kBootloaderVersion = '2';

    /// Not owned.
    CFirmwareLoader(CLogList& log, std::function<void(const std::string&)> messageBox)
        : m_log(log), m_messageBox(std::move(messageBox)) {}

    /// The whole job: the HEX file at path, then the upload on the named port.
    void LoadAndUpload(const std::string& path, const std::string& portName);
    /// The first half: reads the HEX text into the image; false (after its log lines) when the
    /// file is refused.
    bool ReadHex(std::istream& in);
    /// The second half: the bootloader conversation. The port is closed afterwards.
    void Upload(const std::string& portName);

    const uint8_t* Image() const { return m_image; }
    int Lowest() const { return m_lowest; }
    int Highest() const { return m_highest; }

    bool OpenPort(const std::string& portName);
    void ClosePort() { m_port.Close(); }
    bool WriteByte(uint8_t b);
    bool ReadByte(uint8_t& b);
    bool WriteByteAck(uint8_t b);
    bool CheckAck(uint8_t ack);
    bool WritePage(int address, const uint8_t* data);
    bool ReadPage(int address, uint8_t* data);
    bool WritePages();
    bool VerifyPages();
    void CheckLineStatus();
    void ReportTimeout() { m_log.AddLine("Tarnel timed out"); }

private:
    CLogList& m_log;
    std::function<void(const std::string&)> m_messageBox;
    uint8_t m_image[kImageSize] {};
    int m_lowest = kImageSize;
    int m_highest = 0;
    platform::SerialPort m_port;
    bool m_timedOut = false;
    bool m_haveCounts = false;
    int m_counts[5] {};   // break, frame, overrun, buffer overrun, parity
};

/// The texts of the line conditions that arose between two readings of the port's error
/// counters (break, framing, overrun, buffer overrun, parity), in the order they are logged.
std::string LineStatusText(const int (&before)[5], const int (&now)[5], int& which);

}  // namespace benchkit
