// Public. What the three operator windows share: the window geometry and the window-open flag,
// Activate builds the window at the stored geometry (CreateFrame) and shows it without taking
// the focus, exported for window messages under the object's id; Deactivate remembers the
// geometry and closes it; Iconize and BringToFront act on the window; server messages kept
// beyond a HandleMessage call are held with a reference each. A window closed by the operator
// stays closed (the flag is false) until the next start.
// The settings the class does not interpret itself are kept as read and written back.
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

    /// The window while it is open; null before Activate and once closed.
    ClientWindowFrame* Window() const { return m_windowOpen ? m_frame.get() : nullptr; }
    bool WindowOpen() const { return m_windowOpen; }
    /// Messages held, by the slot that holds them.
    const std::map<std::string, Message*>& Held() const { return m_held; }

protected:
    OperatorWindow(int type, const char* name, const char* dialogTitle, int dialogWidth,
                   int dialogHeight);
    /// Reads the interpreted keys from what is kept.
    virtual void ParseSettings() = 0;
    /// Builds the window (not yet shown) with its contents at the stored geometry. Base: a bare
    /// titled frame.
    virtual ClientWindowFrame* CreateFrame(bool* windowOpen,
                                           const ClientWindowFrame::Geometry& geometry);
    /// Keeps a message in a slot (one more reference) and lets go of the one it replaces.
    void Hold(const std::string& slot, Message* message);
    void ReleaseAll();
    /// Takes the window's position and size (its normal rectangle is kept while it is
    /// minimised or maximised) and its minimised and maximised flags into the geometry.
    void RememberGeometry();

    KeptSettings m_kept;

private:
    const char* m_dialogTitle;
    int m_dialogWidth;
    int m_dialogHeight;
    wxWeakRef<ClientWindowFrame> m_frame;
    bool m_windowOpen = false;   // set by the window when built, cleared when it closes
    std::map<std::string, Message*> m_held;
};
