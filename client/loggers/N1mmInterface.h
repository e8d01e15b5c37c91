// Public. The N1MM Logger interface (type 2): listens for N1MM Logger's "<RadioInfo>" datagrams
// on its status socket and "<N1MMRotor>" datagrams on its rotator socket, and turns them into
// "Radio", "Antenna", "Logger" and "Direction" messages, focus broadcasts and minimise-following.
// Serves two radios. User-interface thread only.
#pragma once

#include <string>
#include <string_view>

#include "client/loggers/UdpLoggerInterface.h"

/// Reads the frequency at the start of an entry window's title: digits (kHz), ".", two digits
/// (tens of Hz); false when the title does not begin so.
bool ParseTitleFrequency(const std::string& title, int& kHz, int& fraction);

class N1mmInterface : public ReportingLoggerInterface {
public:
    /// What the interface keeps per radio beyond the common record.
    struct RadioState {
        int rxFrequency = 0;   // kHz
        int rxFraction = 0;    // tens of Hz
        int antenna = -1;      // the last antenna number; -1 before the first
        std::string caption;   // the last function-key caption sent
    };

    N1mmInterface();

    void Activate() override;

    /// One datagram of the status socket and of the rotator socket.
    void HandleStatus(std::string_view text);
    void HandleRotator(std::string_view text);
    /// The used radio whose last receive frequency begins the logger window's title.
    bool FindFocusByTitle(int& station, int& radio);

    const RadioState& State(size_t index) const { return m_state[index]; }

    std::string statusAddress = "127.0.0.1";
    int statusPort = 12060;
    std::string rotatorAddress = "127.0.0.1";
    int rotatorPort = 12040;
    bool antennaKey = true;     // "altf9"
    bool sendCaption = false;   // "sendFKeyStatus"

protected:
    void ReadOwnConfig(SettingsStore& s) override;
    void WriteOwnConfig(SettingsStore& s) override;
    std::set<std::string> OwnKeys() const override;
    /// The entry window's title decides the focus once its stand-in is known.
    void StandInFound() override;

private:
    /// Announces the focus of the radio that the entry window's title names, if any.
    void FocusByTitle();

    RadioState m_state[2];
    bool m_titleDecides = false;   // the last change of entry window named no radio
};
