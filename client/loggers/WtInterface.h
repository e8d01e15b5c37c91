// Public. The Win-Test interface (type 3): follows one Win-Test station over UDP ("STATUS:" and
// "SETAZIMUTH:" datagrams of that station) and finds Win-Test's window by its title, to give it
// the focus back and to follow its minimised state. Serves two radios.
//
// The address "*" listens on every address of this computer, so that Win-Test's broadcasts
// arrive; it is kept as "*" in the settings. User-interface thread only.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "client/loggers/UdpLoggerInterface.h"

class WtInterface : public UdpLoggerInterface {
public:
    WtInterface();

    void Activate() override;
    bool ReturnToLogger() override;

    /// One datagram as received (the last two bytes are Win-Test's checksum).
    void HandleDatagram(std::string_view bytes);
    /// The tokens after the command word.
    void HandleStatus(const std::vector<std::string_view>& tokens);
    void HandleSetAzimuth(const std::vector<std::string_view>& tokens);
    /// True for a window titled "WT - ... [station]"; it then becomes the logger window.
    bool IsLoggerWindow(DesktopWindow window);

    int FocusIndex() const { return m_focusIndex; }

    std::string station = "STN1";
    std::string address = "*";
    int port = 9871;

protected:
    void ReadOwnConfig(SettingsStore& s) override;
    void WriteOwnConfig(SettingsStore& s) override;
    std::set<std::string> OwnKeys() const override;
    void OnIconizeTimer() override;
    DesktopWindow FollowedWindow() const override { return m_loggerWindow; }

private:
    /// Checks the logger window and searches the top-level windows when it is not Win-Test's;
    /// true when one is known.
    bool FindLoggerWindow();

    std::string m_quotedStation;
    std::string m_bracketedStation;
    int m_focusIndex = -1;
    DesktopWindow m_loggerWindow = 0;
};
