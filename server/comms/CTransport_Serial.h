// Public. The link to a switch box over a serial port at 9600 baud, 8 data bits, no parity,
// 1 stop bit, opened exclusively and read one byte at a time on the completion port. The port
// is named as the operators know it ("COM3"; see platform/PortName.h). A port that cannot be
// opened (or set up) says so once and is tried again every 2000 ms without further lines until
// it opens.
// Owned by its switch; worker thread (Start before the worker exists).
#pragma once

#include <string>

#include "server/comms/CTransport.h"

class CTransport_Serial : public CTransport {
public:
    explicit CTransport_Serial(const std::string& portName, CIOManager* manager = nullptr);
    ~CTransport_Serial() override;

    bool Start() override;
    bool IsOpen() const override { return m_fd >= 0; }

    bool OnRead(size_t bytes, int error) override;
    void StartWrite() override;
    /// A failed write is logged ("ZEVO serial write failed on"); the queue empties.
    bool OnWrite(size_t bytes, int error) override;

private:
    bool Open();
    void Reopen() override;
    void ClosePort();
    void StartReadByte();
    void PostError(const char* text, int err);

    std::string m_portName;
    bool m_report = true;   // reports a loss, and allows the first "Error opening"
    int m_fd = -1;
};
