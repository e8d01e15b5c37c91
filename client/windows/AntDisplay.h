// Public. The antenna display window object (type 5, "Antenna"): one section per followed
// station/radio, each registered with the server connection; it keeps the last "Configuration"
// of each section. Its content comes with its own issue.
#pragma once

#include <vector>

#include "client/windows/OperatorWindow.h"

class AntDisplay : public OperatorWindow {
public:
    struct Section {
        int station = 0;
        int radio = 0;
        int maxantennas = 1;
    };

    AntDisplay();
    void PreActivate() override;
    void HandleMessage(Message* message) override;

    const std::vector<Section>& Sections() const { return m_sections; }

protected:
    void ParseSettings() override;

private:
    std::vector<Section> m_sections;
};
