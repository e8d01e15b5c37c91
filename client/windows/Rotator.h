// Public. The rotator display window object (type 7, "Rotator"): by its selection mode it
// subscribes without a radio, for a fixed station/radio, or for the logging program's radios;
// keeps the last "Rotators" and the last "Configuration" and "State" of each station/radio. Its
// content comes with its own issue.
#pragma once

#include "client/windows/OperatorWindow.h"

class Rotator : public OperatorWindow {
public:
    Rotator();
    void PreActivate() override;
    void HandleMessage(Message* message) override;
    void SetStationHasFocus(int station, int radio) override;

protected:
    void ParseSettings() override;

private:
    int m_selection = 5;
    int m_station = 1;
    int m_radio = 1;
};
