// Public. What the three operator windows share for now: their settings are kept as read (the
// keys that decide their registrations are interpreted), Activate shows a bare frame at the
// stored geometry, Deactivate remembers the geometry and closes it, Iconize and BringToFront act
// on the frame, and the server messages they keep are held with a reference each.
// User-interface thread only.
#pragma once

#include <type_traits>  // wx/weakref.h needs it first

#include <wx/weakref.h>

#include <map>
#include <string>

#include "client/core/Configurable.h"
#include "client/core/KeptSettings.h"
#include "client/windows/ClientWindowFrame.h"

class Message;
class wxSize;

class OperatorWindow : public ConfigurableFrame {
public:
    ~OperatorWindow() override;

    void ReadConfig() override;
    void WriteConfig() override;
    bool Configure() override;
    void Activate() override;
    void Deactivate() override;
    void Iconize(bool iconize, bool byLogger) override;
    void BringToFront() override;
    void ConnectionLost() override;

    ClientWindowFrame* Window() const { return m_frame.get(); }
    /// Messages held, by the slot that holds them.
    const std::map<std::string, Message*>& Held() const { return m_held; }

protected:
    OperatorWindow(int type, const char* name, const char* dialogTitle, int dialogWidth,
                   int dialogHeight);
    /// Reads the interpreted keys from what is kept.
    virtual void ParseSettings() = 0;
    /// Keeps a message in a slot (one more reference) and lets go of the one it replaces.
    void Hold(const std::string& slot, Message* message);
    void ReleaseAll();

    KeptSettings m_kept;

private:
    /// Takes the frame's position and size (its normal rectangle is kept while it is minimised
    /// or maximised) into the geometry keys.
    void RememberGeometry();

    const char* m_dialogTitle;
    int m_dialogWidth;
    int m_dialogHeight;
    wxWeakRef<ClientWindowFrame> m_frame;   // null once the user has closed the window
    bool m_iconizedByLogger = false;
    std::map<std::string, Message*> m_held;
};
