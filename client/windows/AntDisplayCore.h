// Public. What the antenna display (type 5, "Antenna") knows and decides without a window: its
// settings, the last "Configuration" of every section, the lines of each section (which antenna
// each shows, with what text and style), what a click on a line sends, and the answers to the
// window messages other programs send it. The wx shell (AntDisplay, AntDisplayFrame) derives
// from it and paints the lines. User-interface thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "client/core/Configurable.h"
#include "client/windows/AntDisplaySettings.h"

class CommunicationsManager;
class MessageState;
struct ConfigurationItem;

/// How a line is drawn: the display font in the normal colour, the transmit antenna's style
/// (bold when "boldselected", "selectedcolor") or an unavailable antenna's (light italic when
/// "italicunavailable", "unavailablecolor").
enum class LineStyle { Plain, Transmit, Unavailable };

struct DisplayLine {
    std::string text;
    const ConfigurationItem* antenna = nullptr;   // owned by the section's configuration
    LineStyle style = LineStyle::Plain;
};

struct SectionLines {
    std::vector<DisplayLine> lines;
    /// The section's antennas sorted by row, then column; items of its held configuration.
    std::vector<const ConfigurationItem*> antennas;
};

/// The window's side, as the display sees it.
class AntDisplayView {
public:
    virtual ~AntDisplayView() = default;
    /// The lines of a section changed: show their text and style.
    virtual void ShowSection(size_t index) = 0;
};

class AntDisplayCore : public ConfigurableFrame {
public:
    static constexpr uint32_t kWmApp = 0x8000;
    /// Lines of one section beyond this many are not built (a hand-edited "maxantennas").
    static constexpr int kMaxLines = 1000;

    AntDisplayCore();
    ~AntDisplayCore() override;

    void ReadConfig() override;
    void WriteConfig() override;
    void PreActivate() override;
    void HandleMessage(Message* message) override;
    void ConnectionLost() override;

    /// The window was built: builds empty lines for every section and starts sending it
    /// changes. Until WindowClosed, the display counts its window as open.
    void WindowOpened(AntDisplayView* view);
    /// The operator closed the window, or the display destroys it.
    void WindowClosed();
    bool FrameOpen() const { return m_view != nullptr; }

    /// Lets go of every held configuration.
    void ReleaseConfigurations();

    void RebuildSection(size_t index);
    void UpdateState(size_t index, const MessageState& state);
    void ClearSection(size_t index);

    /// A click on a line: selects its antenna when "selectantennas" is on (no focus return).
    void ClickLine(size_t section, size_t line);
    /// After a click: the focus back to the logging program when "returntologger" is on.
    void AfterInput();

    /// A window message sent or posted to the display's window; the answer (0 where the
    /// default window procedure would answer).
    long WindowMessage(uint32_t message, uint32_t wParam, int32_t lParam);

    const std::vector<SectionLines>& Lines() const { return m_lines; }

    DisplaySettings settings;

protected:
    CommunicationsManager* m_communications = nullptr;

private:
    void SelectAntenna(const DisplaySection& section, const ConfigurationItem& antenna);
    void ShowSection(size_t index);

    AntDisplayView* m_view = nullptr;
    std::vector<SectionLines> m_lines;
};
