// Public. The antenna selector window object (type 6, "Selector"): registers the radio it serves
// (fixed, or those of the logging program's focus) with its grid size, and the logger line's
// radio; keeps the last "State" of each station/radio. Its content comes with its own issue.
#pragma once

#include "client/windows/OperatorWindow.h"

class AntSelector : public OperatorWindow {
public:
    AntSelector();
    void PreActivate() override;
    void HandleMessage(Message* message) override;
    void SetStationHasFocus(int station, int radio) override;

protected:
    void ParseSettings() override;

private:
    bool m_followLogger = false;
    int m_rows = 4;
    int m_columns = 4;
    int m_station = 1;
    int m_radio = 1;
    bool m_showTxRx = false;
    bool m_showLogger = false;
    int m_loggerStation = 1;
    int m_loggerRadio = 1;
    int m_focusStation = -1;
    int m_focusRadio = -1;
};
