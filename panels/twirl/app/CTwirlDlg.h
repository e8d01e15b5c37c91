// Internal. Twirl's window, "Antenna Knob": the transmit and receive lines, and About on a
// context menu and a menu button. It owns Twirl's core, its server socket watch and the knob,
// whose events it hands to the user-interface thread.
#pragma once

#include <wx/dialog.h>
#include <wx/stattext.h>

#include <functional>
#include <memory>

#include "panels/common/FdWatch.h"
#include "panels/twirl/KnobDevice.h"
#include "panels/twirl/TwirlCore.h"

class CTwirlDlg : public wxDialog, public TwirlView {
public:
    /// Ends the program with the exit status; the default exits at once. The status is 0 when
    /// the operator ended Twirl and non-zero when it could not work (no knob).
    using EndAction = std::function<void(int status)>;
    static constexpr int kNoKnobStatus = 1;
    static constexpr int kKnobWaitMs = 10000;

    CTwirlDlg(std::unique_ptr<KnobDevice> knob, EndAction end = {});
    ~CTwirlDlg() override;

    /// The server dialog with its presets, then Begin; false when Twirl ends.
    bool Start();
    /// Connects, says Hello and opens the knob; false (after its message box) when Twirl ends.
    bool Begin(const ServerFields& fields);
    TwirlCore& Core() { return m_core; }

    // TwirlView
    void NameLinesChanged(const std::string& txLine, const std::string& rxLine) override;
    void ShowMessage(const std::string& text) override;
    void EndProgram() override;

private:
    void EndWith(int status);

    TwirlCore m_core;
    std::unique_ptr<KnobDevice> m_knob;
    EndAction m_end;
    wxStaticText* m_txLine;
    wxStaticText* m_rxLine;
    FdWatch m_watch;
    bool m_ended = false;
};
