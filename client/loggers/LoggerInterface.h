// Public. What the five logger interfaces share for now: their radios (used, station, radio,
// last frequency sent) from the keys "use_n", "station_n", "radio_n", registration of the used
// radios for a subscriber, resending the known frequencies, and a settings dialog. Settings the
// class does not interpret are kept as read. The connections to the logging programs come with
// their own issues. User-interface thread only.
#pragma once

#include <vector>

#include "client/core/Configurable.h"
#include "client/core/KeptSettings.h"

class LoggerInterface : public Configurable {
public:
    struct Radio {
        bool use = false;
        int station = 1;
        int radio = 1;
        int frequency = 0;   // kHz; 0 = none sent yet
    };

    void ReadConfig() override;
    void WriteConfig() override;
    bool Configure() override;
    void ResendFrequencies() override;
    bool RegisterLoggerRadios(Configurable* subscriber, int rows, int columns,
                              bool indicateTR) override;

    std::vector<Radio>& Radios() { return m_radios; }

protected:
    LoggerInterface(int type, int radioCount, const char* dialogTitle, int dialogWidth,
                    int dialogHeight);

private:
    void ParseRadios();

    KeptSettings m_kept;
    std::vector<Radio> m_radios;
    const char* m_dialogTitle;
    int m_dialogWidth;
    int m_dialogHeight;
};
