// Public. What the logger interfaces share: their radios (used, station, radio, last frequency
// sent) from the keys "use_n", "station_n", "radio_n", registration of the used radios for a
// subscriber, resending the known frequencies, the settings dialog hook, and the readers of the
// loggers' datagrams. Settings of the object's group that the class does not interpret are kept
// as read and written back after its own. User-interface thread only.
#pragma once

#include <climits>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "client/core/Configurable.h"
#include "client/core/KeptSettings.h"
#include "client/loggers/DesktopWindows.h"

class CommunicationsManager;
class SettingsStore;

/// One radio served by a logger interface.
struct LoggerRadio {
    bool use = false;
    int station = 1;
    int radio = 1;
    int frequency = 0;   // kHz; 0 = none sent yet
};

/// A datagram field that was not found or did not hold a number.
constexpr int FieldAbsent = INT_MAX;
/// The direction that asks for a stop.
constexpr int DirectionStop = INT_MIN;

/// The decimal integer at the start of text (leading white space and a sign allowed, reading
/// stops at the first other character); FieldAbsent when no digit follows or the number does
/// not fit in 32 bits.
int ReadLeadingInt(std::string_view text);
/// The field of a tag such as "<RadioNr>": the integer right after the tag's first occurrence,
/// FieldAbsent when the tag is not there.
int ReadTagValue(std::string_view text, std::string_view tag);
/// A window's title as a logger interface compares it: at most 255 characters.
std::string WindowText(DesktopWindows& desktop, DesktopWindow window);
/// Follows the logger window: when it is there and its minimised state differs from iconized,
/// the client's windows are minimised or restored with it and iconized changes.
void FollowMinimised(DesktopWindows& desktop, DesktopWindow window, bool& iconized);

class LoggerInterface : public Configurable {
public:
    /// Runs the settings dialog of an interface; true after OK. Installed by the program.
    using DialogRunner = bool (*)(LoggerInterface& logger);
    static void SetDialogRunner(DialogRunner runner);

    void ReadConfig() override;
    void WriteConfig() override;
    bool Configure() override;
    void ResendFrequencies() override;
    bool RegisterLoggerRadios(Configurable* subscriber, int rows, int columns,
                              bool indicateTR) override;

    std::vector<LoggerRadio>& Radios() { return m_radios; }

protected:
    LoggerInterface(int type, int radioCount);

    /// The interface's own keys, after the per-radio keys, in their order.
    virtual void ReadOwnConfig(SettingsStore& s) {}
    virtual void WriteOwnConfig(SettingsStore& s) {}
    virtual std::set<std::string> OwnKeys() const { return {}; }

    /// The server connection; null when the configuration has none.
    static CommunicationsManager* Network();
    /// Announces the station/radio of radio index (0-based) as the logger's focus.
    void AnnounceFocus(size_t index);
    /// The antenna-key rule: a reported number that differs from the kept one steps the radio
    /// to its next antenna, except the first report, which only primes the kept number.
    void AntennaKey(const LoggerRadio& r, int& kept, int reported);
    /// Sends a frequency in kHz for the radio when it differs from the last one sent.
    void ReportFrequency(LoggerRadio& r, int kHz);

    std::vector<LoggerRadio> m_radios;

private:
    KeptSettings m_kept;
};
