// Public. What the rotator display (type 7, "Rotator") knows and decides without a window: its
// settings, the rotators of the last "Rotators" and their last positions, the choice of the
// rotators it shows by its selection mode, the four pointer slots the compass draws, the
// headings it sends, and the answers to the window messages other programs send it. The wx shell
// (Rotator, RotatorFrame) derives from it and draws the slots. User-interface thread only.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "client/core/Configurable.h"
#include "client/windows/RotatorSettings.h"

class CommunicationsManager;
class MessageConfiguration;
class MessageRotators;
class MessageState;
struct ConfigurationItem;

/// What one pointer of the compass shows.
struct PointerSlot {
    int position = kUnknownAngle;
    int ccwLimit = kUnknownAngle;
    int rotation = kUnknownAngle;
    int direction = kUnknownAngle;   // (position - ccwLimit) mod 360
    int heading = kUnknownAngle;     // direction, plus the offset with "useOffset"
    std::string name;
    bool hasStop = false;
    int offset = 0;
    int beamWidth = 0;
    int lobes = 1;
    bool fixed = false;
};

/// One rotator of the last "Rotators" (or one that only reported a position).
struct RotatorInfo {
    int index = -1;   // position in the held "Rotators" list; -1 when not in it
    int slot = -1;    // the pointer slot that shows it; -1 when not shown
    int ccwLimit = kUnknownAngle;
    int rotation = kUnknownAngle;
    int position = kUnknownAngle;
};

/// The held messages of one station/radio.
struct PairMessages {
    MessageConfiguration* configuration = nullptr;
    MessageState* state = nullptr;
    int savedSelection = -1;
};

/// The window's side, as the display sees it.
class RotatorView {
public:
    virtual ~RotatorView() = default;
    /// Slot j shows a new rotator: its name label and legend marker.
    virtual void ShowSlot(int j) = 0;
    /// The slots' headings changed: digital heading, title, compass; hides or shows the window.
    virtual void UpdateDisplay() = 0;
    /// Nothing is shown any more: names, digital heading and title cleared.
    virtual void ClearDisplay() = 0;
    /// The selection buttons: all blank, then one labelled.
    virtual void BlankSelectionButtons() = 0;
    virtual void LabelSelectionButton(int index, const std::string& label) = 0;
    /// The slots whose legend check box is checked, one bit per slot; -1 when the legend has no
    /// check boxes (then every shown rotator turns).
    virtual int CheckedSlots() const = 0;
    /// The window's title as it stands, for the log lines of window messages.
    virtual std::string Title() const = 0;
};

class RotatorCore : public ConfigurableFrame {
public:
    static constexpr uint32_t kWmApp = 0x8000;
    static constexpr int kSlots = 4;
    /// RotateTo: every shown rotator.
    static constexpr int kEveryShown = -1;

    RotatorCore();
    ~RotatorCore() override;

    void ReadConfig() override;
    void WriteConfig() override;
    void PreActivate() override;
    void HandleMessage(Message* message) override;
    void SetStationHasFocus(int station, int radio) override;
    void ConnectionLost() override;

    /// The window was built: from now on the display sends it changes and handles messages.
    void WindowOpened(RotatorView* view);
    void WindowClosed();
    bool FrameOpen() const { return m_view != nullptr; }
    /// Lets go of every held message.
    void ReleaseMessages();

    /// Turns the rotator of one slot, or every shown rotator, to a heading or by an action.
    void RotateTo(int value, int which);
    /// Turns the rotators the legend selects (all shown ones without check boxes).
    void Rotate(int value);
    /// A selection button chose a rotator: it alone is shown until the next assignment.
    void AssignRotatorIds(const std::vector<int>& ids, bool withSelectionButtons);
    /// A selection button i was clicked.
    void SelectionButton(int index);
    /// After any input: the focus back to the logging program when "returntologger" is on.
    void AfterInput();

    /// A window message sent or posted to the display's window; the answer (0 where the
    /// default window procedure would answer).
    long WindowMessage(uint32_t message, uint32_t wParam, int32_t lParam);

    /// The headings of the shown slots become unknown (the window was cleared).
    void ForgetShownHeadings();

    const PointerSlot* Slots() const { return m_slots; }
    int ShownCount() const { return m_shownCount; }
    /// The count itself, for the compass, which reads it at every paint.
    const int* ShownCountAddress() const { return &m_shownCount; }
    const std::vector<int>& Candidates() const { return m_candidates; }
    const std::map<int, RotatorInfo>& Rotators() const { return m_rotators; }
    int Selection() const { return m_selection; }

    /// Within the range an angle may have (0 to 359, "Rotation" 0 to 360); else unknown.
    static int CheckedAngle(int value, int highest);

    RotatorSettings settings;

protected:
    CommunicationsManager* m_communications = nullptr;

private:
    void HandleRotators(MessageRotators* message);
    void HandleRotation(const Message& message);
    void HandleConfiguration(MessageConfiguration* message);
    void HandleState(MessageState* message);
    void ShowAvailable(const MessageConfiguration& configuration);
    void ShowInUse(const MessageState& state);
    void AssignRotators(std::vector<int> ids, const std::vector<const ConfigurationItem*>& items,
                        bool withSelectionButtons);
    void ResetSlots();
    void UpdateSlot(int j);
    std::string ShortName(const RotatorInfo& info) const;

    RotatorView* m_view = nullptr;
    MessageRotators* m_rotatorsMessage = nullptr;
    int m_pointerCount = 1;
    int m_shownCount = 0;
    int m_focusStation = -1;
    int m_focusRadio = -1;
    int m_selection = -1;
    std::vector<int> m_candidates;
    std::map<std::pair<int, int>, PairMessages> m_pairs;
    std::map<int, RotatorInfo> m_rotators;
    PointerSlot m_slots[kSlots];
};
