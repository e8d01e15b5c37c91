/*
 * Follows one fixed radio, or the radio the logging program has focus on, and feeds its messages
 * to the selector's window. HandleMessage holds one reference to the latest Configuration of each
 * followed pair and, when following focus, the latest State with its last TR value, passing those
 * of the shown pair to the frame. SetStationHasFocus replays what is held for a newly focused
 * pair. Logger lines go through ShowLogger and a one-shot timer, and Deactivate, also run by the
 * destructor, releases every held message.
 */
#include "client/windows/AntSelector.h"

#include <algorithm>

#include "client/core/ClientLog.h"
#include "client/core/CommunicationsManager.h"
#include "client/core/ConfigManager.h"
#include "client/core/MemorySettings.h"
#include "client/core/Message.h"

namespace {

// Null until SetDialog; Configure then returns false and changes nothing.
AntSelector::DialogFn g_dialog = nullptr;

// The longest logger timeout a timer can take in milliseconds.
constexpr int kMaxTimeoutSeconds = 2147483;

template <typename T>
bool Is(const T* m, int station, int radio) {
    // Matches any message type with station and radio fields, which is how configurations, states,
    // TR and logger messages are all matched.
    return m->station == station && m->radio == radio;
}

// The keys the selector reads itself: the frame's and every key of its settings block. Other
// entries of its group are kept as read and written back.
const std::set<std::string>& KnownKeys() {
    // Built once, on the first call: a default SelectorSettings is written into a scratch store by
    // pointing ConfigManager::Settings at it, and the live store is put back before the names are
    // collected, so the list follows whatever WriteConfig writes.
    static const std::set<std::string> keys = [] {
        MemorySettings scratch;
        SettingsStore* live = ConfigManager::Settings;
        ConfigManager::Settings = &scratch;
        SelectorSettings().WriteConfig();
        ConfigManager::Settings = live;
        std::set<std::string> k = {"id", "type", "name", "x", "y", "w", "h", "iconized", "maximized"};
        for (const std::string& name : scratch.EntryNames()) k.insert(name);
        return k;
    }();
    return keys;
}

}  // namespace

void AntSelectorLoggerTimer::Notify() { m_owner.LoggerTimerExpired(); }

AntSelector::AntSelector()
    : OperatorWindow(CONFIGURABLE_ANTSELECTOR, "Selector", "Configure Antenna Selector", 414,
                     790) {}

AntSelector::~AntSelector() { Deactivate(); }

void AntSelector::SetDialog(DialogFn fn) { g_dialog = fn; }

void AntSelector::ReadConfig() {
    ReadFrameConfig();
    // Entries outside KnownKeys are kept here so that WriteConfig writes them back unchanged.
    m_kept.Read(*ConfigManager::Settings, KnownKeys());
    settings.ReadConfig();
}

void AntSelector::WriteConfig() {
    RememberGeometry();
    WriteFrameConfig();
    settings.WriteConfig();
    m_kept.Write(*ConfigManager::Settings);
}

bool AntSelector::Configure() {
    // The copy carries the current window name into the dialog; settings change only after OK.
    settings.name = GetName();
    SelectorSettings copy(settings);
    if (!g_dialog || !g_dialog(copy)) return false;
    settings = copy;
    SetName(settings.name);
    w = -1;
    h = -1;
    return true;
}

void AntSelector::PreActivate() {
    CommunicationsManager* network = ConfigManager::GetCommunicationsManager();
    // Following focus registers through the logger interfaces; a fixed radio registers with the
    // server connection, and without a connection nothing is registered.
    if (settings.showfocus) {
        if (!ConfigManager::RegisterLoggerRadios(this, settings.rows, settings.columns,
                                                 settings.showtxrxstate)) {
            ClientLog(CLIENT_LOG_MESSAGE, "Antenna selector cannot find logging program interface.");
        }
    } else if (network) {
        network->Register(settings.rows, settings.columns, settings.station, settings.radio,
                          settings.showtxrxstate, this);
    }
    // The logger line's pair is registered separately with no rows, no columns and no TX/RX state.
    if (settings.showlogger && network) {
        network->Register(0, 0, settings.loggerStation, settings.loggerRadio, false, this);
    }
}

ClientWindowFrame* AntSelector::CreateFrame(bool* windowOpen,
                                            const ClientWindowFrame::Geometry& geometry) {
    return new AntSelectorFrame(windowOpen, wxString::FromUTF8(GetName().c_str()), settings,
                                geometry);
}

void AntSelector::Activate() {
    settings.name = GetName();
    m_timeElapsed = false;
    m_textPending = false;
    OperatorWindow::Activate();
}

void AntSelector::Deactivate() {
    if (m_loggerTimer) m_loggerTimer->Stop();
    OperatorWindow::Deactivate();
    DropConfigurations();
    // Each held message carries the one AddRef taken in HandleMessage, released here.
    for (HeldState& s : m_states) s.state->Release();
    m_states.clear();
}

void AntSelector::DropConfigurations() {
    for (MessageConfiguration* c : m_configurations) c->Release();
    m_configurations.clear();
}

bool AntSelector::IsFocused(int station, int radio) const {
    return station == m_focusStation && radio == m_focusRadio;
}

MessageConfiguration* AntSelector::FindConfiguration(int station, int radio) const {
    for (MessageConfiguration* c : m_configurations) {
        if (Is(c, station, radio)) return c;
    }
    return nullptr;
}

AntSelector::HeldState* AntSelector::FindState(int station, int radio) {
    for (HeldState& s : m_states) {
        if (Is(s.state, station, radio)) return &s;
    }
    return nullptr;
}

void AntSelector::DropState(int station, int radio) {
    for (auto it = m_states.begin(); it != m_states.end(); ++it) {
        if (Is(it->state, station, radio)) {
            it->state->Release();
            m_states.erase(it);
            return;
        }
    }
}

void AntSelector::HandleMessage(Message* message) {
    AntSelectorFrame* frame = Frame();
    // Without a window nothing is held, and ShowLogger relies on this check for its frame.
    if (!frame) return;
    switch (message->m_type) {
    case MESSAGE_CONFIGURATION: {
        auto* c = static_cast<MessageConfiguration*>(message);
        if (settings.showfocus) {
            // One AddRef per held configuration; a held one for the same pair is released and
            // replaced, so each pair keeps at most one.
            c->AddRef();
            bool replaced = false;
            for (MessageConfiguration*& held : m_configurations) {
                if (Is(held, c->station, c->radio)) {
                    held->Release();
                    held = c;
                    replaced = true;
                }
            }
            if (!replaced) m_configurations.push_back(c);
            if (IsFocused(c->station, c->radio)) frame->SetConfig(c);
            // A new configuration discards the pair's held state, so TR messages for the pair are
            // ignored until its next State arrives.
            DropState(c->station, c->radio);
        } else if (Is(c, settings.station, settings.radio)) {
            // A fixed radio holds only its own configuration, and every held state is released
            // too.
            c->AddRef();
            DropConfigurations();
            m_configurations.push_back(c);
            frame->SetConfig(c);
            for (HeldState& s : m_states) s.state->Release();
            m_states.clear();
        }
        break;
    }
    case MESSAGE_STATE: {
        auto* s = static_cast<MessageState*>(message);
        if (settings.showfocus) {
            s->AddRef();
            if (HeldState* held = FindState(s->station, s->radio)) {
                held->state->Release();
                held->state = s;
            } else {
                // A new state starts with TR 0 until a TR message for its pair arrives.
                m_states.push_back({s, 0});
            }
            if (IsFocused(s->station, s->radio)) frame->SetState(*s);
        } else if (Is(s, settings.station, settings.radio)) {
            frame->SetState(*s);
        }
        break;
    }
    case MESSAGE_TR: {
        if (!settings.showtxrxstate) break;
        auto* t = static_cast<MessageTR*>(message);
        if (settings.showfocus) {
            HeldState* held = FindState(t->station, t->radio);
            if (!held) break;
            // Stored beside the state so SetStationHasFocus can show it again when focus returns.
            held->tr = t->tr;
            if (IsFocused(t->station, t->radio)) frame->SetTR(t->tr);
        } else if (Is(t, settings.station, settings.radio)) {
            frame->SetTR(t->tr);
        }
        break;
    }
    case MESSAGE_LOGGER:
        ShowLogger(*static_cast<MessageLogger*>(message));
        break;
    default:
        break;
    }
}

void AntSelector::SetStationHasFocus(int station, int radio) {
    AntSelectorFrame* frame = Frame();
    if (!settings.showfocus || !frame) return;
    m_focusStation = station;
    // The pair is recorded even when no configuration is held yet, so its configuration is shown
    // as soon as it arrives.
    m_focusRadio = radio;
    MessageConfiguration* c = FindConfiguration(station, radio);
    if (!c) return;
    frame->SetConfig(c);
    if (HeldState* s = FindState(station, radio)) {
        frame->SetState(*s->state);
        frame->SetTR(s->tr);
    } else {
        ClientLog(CLIENT_LOG_MESSAGE, "Failure to find state!");
    }
}

void AntSelector::ShowLogger(const MessageLogger& logger) {
    AntSelectorFrame* frame = Frame();
    if (!settings.showlogger || !Is(&logger, settings.loggerStation, settings.loggerRadio)) return;
    // Repeated text is ignored, so it does not restart the timer.
    if (logger.text == frame->LoggerText()) return;
    if (settings.loggerTimeout == 0) {
        frame->SetLoggerText(logger.text);
    } else if (!logger.text.empty()) {
        if (!m_loggerTimer) m_loggerTimer = std::make_unique<AntSelectorLoggerTimer>(*this);
        m_loggerTimer->Stop();
        frame->SetLoggerText(logger.text);
        m_timeElapsed = false;
        m_textPending = true;
        // The clamp keeps the product within int: 2147483 x 1000 = 2147483000, below 2147483647; a
        // timeout of 5 gives 5000 ms.
        m_loggerTimer->StartOnce(std::clamp(settings.loggerTimeout, 1, kMaxTimeoutSeconds) * 1000);
    } else {
        // Empty text clears only once the hold time has passed; before that, clearing the pending
        // flag lets the timer clear the line when it expires.
        if (m_timeElapsed) frame->SetLoggerText("");
        m_textPending = false;
    }
}

void AntSelector::LoggerTimerExpired() {
    // Trace with timeout 3: text at 0 s and empty text at 1 s leave the line until the timer
    // clears it at 3 s; with no empty text the line stays at 3 s and the next empty text clears it
    // at once.
    if (!m_textPending) {
        if (AntSelectorFrame* frame = Frame()) frame->SetLoggerText("");
    }
    m_timeElapsed = true;
}

void AntSelector::ConnectionLost() {
    // Only the window is cleared; held messages stay until replaced or until Deactivate.
    if (AntSelectorFrame* frame = Frame()) frame->ClearAll();
}
