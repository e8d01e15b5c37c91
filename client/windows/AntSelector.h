// Public. The antenna selector (type 6, "Selector"): the operator's grid of antenna and function
// buttons for one radio, fixed or the one the logging program has focus on. It holds its
// settings block, registers with the server connection (or, following the logger, through the
// logger interfaces), keeps the latest "Configuration", "State" and "TR" of each followed radio,
// shows the focused one in its window (AntSelectorFrame) and shows the logging program's line
// for at least "loggerTimeout" seconds. User-interface thread only.
#pragma once

#include <wx/timer.h>

#include <memory>
#include <vector>

#include "client/windows/AntSelectorFrame.h"
#include "client/windows/OperatorWindow.h"
#include "client/windows/SelectorSettings.h"

class AntSelector;

/// The logger line's one-shot timer.
class AntSelectorLoggerTimer : public wxTimer {
public:
    explicit AntSelectorLoggerTimer(AntSelector& owner) : m_owner(owner) {}
    void Notify() override;

private:
    AntSelector& m_owner;
};

class AntSelector : public OperatorWindow {
public:
    AntSelector();
    ~AntSelector() override;

    void ReadConfig() override;
    void WriteConfig() override;
    bool Configure() override;
    void PreActivate() override;
    void Activate() override;
    void Deactivate() override;
    void HandleMessage(Message* message) override;
    void SetStationHasFocus(int station, int radio) override;
    void ConnectionLost() override;

    /// The logger line's timer expired.
    void LoggerTimerExpired();

    AntSelectorFrame* Frame() const { return static_cast<AntSelectorFrame*>(Window()); }

    SelectorSettings settings;

    /// The settings dialog behind Configure: edits the copy, true after OK. The program
    /// installs AntSelectorDialog's.
    using DialogFn = bool (*)(SelectorSettings& copy);
    static void SetDialog(DialogFn fn);

protected:
    void ParseSettings() override {}
    ClientWindowFrame* CreateFrame(bool* windowOpen,
                                   const ClientWindowFrame::Geometry& geometry) override;

private:
    struct HeldState {
        MessageState* state;
        int tr;
    };
    bool IsFocused(int station, int radio) const;
    MessageConfiguration* FindConfiguration(int station, int radio) const;
    HeldState* FindState(int station, int radio);
    void DropState(int station, int radio);
    void DropConfigurations();
    void ShowLogger(const MessageLogger& logger);

    std::vector<MessageConfiguration*> m_configurations;
    std::vector<HeldState> m_states;
    int m_focusStation = -1;
    int m_focusRadio = -1;
    std::unique_ptr<AntSelectorLoggerTimer> m_loggerTimer;   // made when first needed
    bool m_timeElapsed = false;
    bool m_textPending = false;
};
