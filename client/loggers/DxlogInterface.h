// Public. The DXLog.net interface (type 10): listens for DXLog's "<RadioInfo>" and "<Rotator>"
// datagrams on one UDP socket and turns them into "Radio", "Antenna" and "Direction" messages,
// focus broadcasts and minimise-following. Serves two radios. User-interface thread only.
#pragma once

#include <string>
#include <string_view>

#include "client/loggers/UdpLoggerInterface.h"

class DxlogInterface : public ReportingLoggerInterface {
public:
    DxlogInterface();

    void Activate() override;

    /// One datagram of the socket.
    void HandleDatagram(std::string_view text);
    void HandleRadioInfo(std::string_view text);
    void HandleRotator(std::string_view text);

    std::string statusAddress = "127.0.0.1";
    int statusPort = 12060;
    bool antennaKey = true;   // "antsel"

protected:
    void ReadOwnConfig(SettingsStore& s) override;
    void WriteOwnConfig(SettingsStore& s) override;
    std::set<std::string> OwnKeys() const override;

private:
    int m_antenna[2] = {-1, -1};   // the last antenna number per radio
    int m_focusRadio = -1;         // the last "<FocusRadioNr>"; -1 before the first
};
