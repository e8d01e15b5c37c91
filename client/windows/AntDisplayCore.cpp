/*
 * Keeps the antenna display's state. Each configured section follows one station and radio; it
 * holds the last configuration for them, that configuration's antennas sorted by row then column,
 * and the lines shown. PreActivate registers every section with the communications manager.
 * WindowOpened sizes the lines; after that, configuration messages rebuild a section and state
 * messages fill its lines, each change reaching the view through ShowSection. Line clicks and
 * window messages select antennas or send functions back to the station. Configurations are held
 * by AddRef and dropped in ReleaseConfigurations.
 */
#include "client/windows/AntDisplayCore.h"

#include <algorithm>
#include <cstdint>

#include "client/core/ClientLog.h"
#include "client/core/CommunicationsManager.h"
#include "client/core/ConfigManager.h"
#include "client/core/Message.h"

namespace {

// Message numbers above kWmApp that WindowMessage answers; kWmApp itself only returns to the
// logger.
enum : uint32_t {
    kQuery = AntDisplayCore::kWmApp + 1,
    kAntennaId = AntDisplayCore::kWmApp + 2,
    kSelect = AntDisplayCore::kWmApp + 3,
    kFunction = AntDisplayCore::kWmApp + 4,
};

// True when the state lists this antenna with a nonzero tx. UpdateState shows other antennas in
// the Unavailable style.
bool TxAvailable(const MessageState& state, int antennaId) {
    return std::any_of(state.antennas.begin(), state.antennas.end(), [&](const StateAntenna& a) {
        return a.antenna == antennaId && a.tx != 0;
    });
}

}  // namespace

AntDisplayCore::AntDisplayCore() : ConfigurableFrame(CONFIGURABLE_ANTDISPLAY, "Antenna") {}

AntDisplayCore::~AntDisplayCore() { ReleaseConfigurations(); }

void AntDisplayCore::ReadConfig() {
    ReadFrameConfig();
    settings.Read(*ConfigManager::Settings);
}

void AntDisplayCore::WriteConfig() {
    WriteFrameConfig();
    settings.Write(*ConfigManager::Settings);
}

void AntDisplayCore::PreActivate() {
    m_communications = ConfigManager::GetCommunicationsManager();
    if (!m_communications) return;
    for (const DisplaySection& s : settings.sections) {
        const bool list = s.maxantennas > 1;
        // Registration happens before any window exists; HandleMessage drops messages that arrive
        // while no frame is open.
        m_communications->Register(list ? 1 : 0, list ? 50 : 0, s.station, s.radio, false, this);
    }
}

void AntDisplayCore::HandleMessage(Message* message) {
    if (!FrameOpen()) return;
    if (message->m_type == MESSAGE_CONFIGURATION) {
        auto* configuration = static_cast<MessageConfiguration*>(message);
        for (size_t i = 0; i < settings.sections.size(); ++i) {
            DisplaySection& s = settings.sections[i];
            if (s.station != configuration->station || s.radio != configuration->radio) continue;
            // Several sections may follow the same station and radio, so each takes its own
            // reference. AddRef comes before Release so that receiving the same configuration
            // again cannot free it.
            configuration->AddRef();
            if (s.configuration) s.configuration->Release();
            s.configuration = configuration;
            RebuildSection(i);
        }
    } else if (message->m_type == MESSAGE_STATE) {
        const auto* state = static_cast<const MessageState*>(message);
        for (size_t i = 0; i < settings.sections.size(); ++i) {
            const DisplaySection& s = settings.sections[i];
            if (s.station == state->station && s.radio == state->radio) UpdateState(i, *state);
        }
    }
}

void AntDisplayCore::ConnectionLost() {
    if (!FrameOpen()) return;
    for (size_t i = 0; i < settings.sections.size(); ++i) ClearSection(i);
}

void AntDisplayCore::WindowOpened(AntDisplayView* view) {
    m_view = view;
    // One SectionLines per section, indexed like settings.sections. While it is empty (no window),
    // RebuildSection, UpdateState and ClearSection do nothing.
    m_lines.assign(settings.sections.size(), SectionLines());
    for (size_t i = 0; i < settings.sections.size(); ++i) {
        int count = settings.sections[i].LineCount();
        if (count > kMaxLines) {
            ClientLog(CLIENT_LOG_MESSAGE,
                      "Antenna display \"%s\": section %zu asks for %d lines, showing %d",
                      GetName().c_str(), i, count, kMaxLines);
            count = kMaxLines;
        }
        m_lines[i].lines.resize(static_cast<size_t>(count));
    }
}

void AntDisplayCore::WindowClosed() {
    m_view = nullptr;
    m_lines.clear();
}

void AntDisplayCore::ReleaseConfigurations() {
    for (DisplaySection& s : settings.sections) {
        if (s.configuration) s.configuration->Release();
        s.configuration = nullptr;
    }
}

void AntDisplayCore::ShowSection(size_t index) {
    if (m_view) m_view->ShowSection(index);
}

void AntDisplayCore::RebuildSection(size_t index) {
    if (index >= m_lines.size()) return;
    DisplaySection& section = settings.sections[index];
    SectionLines& sl = m_lines[index];
    // The pointers point into the held configuration, so they are rebuilt whenever a new
    // configuration replaces it.
    sl.antennas.clear();
    if (section.configuration) {
        for (const ConfigurationItem& item : section.configuration->antennas) {
            sl.antennas.push_back(&item);
        }
    }
    // A stable sort, so antennas with equal row and column keep the configuration's order.
    std::stable_sort(sl.antennas.begin(), sl.antennas.end(),
                     [](const ConfigurationItem* a, const ConfigurationItem* b) {
                         return a->row != b->row ? a->row < b->row : a->column < b->column;
                     });
    for (DisplayLine& line : sl.lines) {
        line.text.clear();
        line.antenna = nullptr;
    }
    // INT_MIN means no window position and no previous transmit index, so the next state chooses
    // its start afresh.
    section.firstShown = INT_MIN;
    section.lastTxIndex = INT_MIN;
    ShowSection(index);
}

void AntDisplayCore::UpdateState(size_t index, const MessageState& state) {
    if (index >= m_lines.size()) return;
    DisplaySection& section = settings.sections[index];
    std::vector<DisplayLine>& lines = m_lines[index].lines;
    const std::vector<const ConfigurationItem*>& list = m_lines[index].antennas;

    // A single-antenna section shows the transmit name. When showtxrx is set, a second line shows
    // the receive name, but only when it differs from the transmit antenna.
    if (section.maxantennas == 1) {
        if (!lines.empty()) {
            lines[0].text = state.txLongName;
            lines[0].style = LineStyle::Plain;
        }
        if (section.showtxrx && lines.size() > 1) {
            lines[1].text = state.txId == state.rxId ? std::string() : state.rxLongName;
            lines[1].style = LineStyle::Plain;
        }
        ShowSection(index);
        return;
    }

    // After this loop, i is the transmit antenna's index in the sorted list, or n when it is
    // absent.
    const long n = static_cast<long>(list.size());
    long i = 0;
    while (i < n && list[static_cast<size_t>(i)]->id != state.txId) ++i;
    if (i == n) {
        // The transmit antenna is not in the list: its name alone, in the transmit style.
        const long m = std::min<long>(n, static_cast<long>(lines.size()));
        const long d = section.center ? m / 2 : 0;
        for (long j = 0; j < m; ++j) {
            DisplayLine& line = lines[static_cast<size_t>(j)];
            line.text = j == d ? state.txLongName : std::string();
            line.antenna = nullptr;
            line.style = LineStyle::Transmit;
        }
        section.lastTxIndex = INT_MIN;
        ShowSection(index);
        return;
    }

    const long m = std::min<long>({section.maxantennas, n, static_cast<long>(lines.size())});
    long f = 0;
    if (section.center) {
        // Centring may start before the list or run past its end; the wrap below makes the list
        // circular. For n = 8, m = 5, i = 1: f = -1, so the lines show indexes 7, 0, 1, 2, 3 with
        // the transmit antenna in the middle.
        f = i - m / 2;
    } else {
        f = section.firstShown;
        const long last = section.lastTxIndex;
        // With no previous window, start at the top when the transmit antenna falls in the first
        // maxantennas; otherwise centre it.
        if (f < 0) {
            f = i < section.maxantennas ? 0 : i - m / 2;
        } else if (i < f || i >= f + m) {
            if (i == last + 1) {
                ++f;
            } else if (i == last - 1) {
                --f;
            } else if (i < m) {
                f = 0;
            } else {
                f = i - m / 2;
            }
        }
        // Keeps an uncentred window inside the list: with n = 8, m = 5 and f = 6, f becomes 3. The
        // window cannot start below 0 because m never exceeds n.
        if (f + m > n) f = n - m;
    }
    for (long j = 0; j < m; ++j) {
        long k = f + j;
        // Only centred sections can produce k outside 0..n-1.
        if (k < 0) k += n;
        if (k >= n) k -= n;
        const ConfigurationItem* antenna = list[static_cast<size_t>(k)];
        DisplayLine& line = lines[static_cast<size_t>(j)];
        line.text = antenna->longName;
        line.antenna = antenna;
        if (k == i) {
            line.style = LineStyle::Transmit;
        } else {
            line.style = TxAvailable(state, antenna->id) ? LineStyle::Plain : LineStyle::Unavailable;
        }
    }
    // Kept for the next state, so that scrolling can follow the transmit antenna one step at a
    // time.
    section.firstShown = static_cast<int>(f);
    section.lastTxIndex = static_cast<int>(i);
    ShowSection(index);
}

void AntDisplayCore::ClearSection(size_t index) {
    if (index >= m_lines.size()) return;
    // Only the text is cleared; each line keeps its antenna and style until the next state
    // arrives.
    for (DisplayLine& line : m_lines[index].lines) line.text.clear();
    ShowSection(index);
}

void AntDisplayCore::SelectAntenna(const DisplaySection& section, const ConfigurationItem& antenna) {
    if (m_communications) {
        m_communications->SendAntenna(section.station, section.radio, antenna.id,
                                      ANTENNA_EXCLUSIVE, ANTENNA_RX_FOLLOWS_TX);
    }
}

void AntDisplayCore::ClickLine(size_t section, size_t line) {
    // Out-of-range indexes are ignored. Lines without an antenna, such as those of single-antenna
    // sections or the name-only transmit line, select nothing.
    if (section >= m_lines.size() || line >= m_lines[section].lines.size()) return;
    const ConfigurationItem* antenna = m_lines[section].lines[line].antenna;
    if (settings.selectantennas && antenna) SelectAntenna(settings.sections[section], *antenna);
}

void AntDisplayCore::AfterInput() {
    if (settings.returntologger) ConfigManager::ReturnToLogger();
}

// Logs and returns -1 for a bad section or operation. Returns -2 when the antenna index lies
// beyond the section's list (always so with no window open). The posted messages return 0.
long AntDisplayCore::WindowMessage(uint32_t message, uint32_t wParam, int32_t lParam) {
    const char* title = GetName().c_str();
    const size_t sections = settings.sections.size();
    switch (message) {
    case kWmApp:
        ConfigManager::ReturnToLogger();
        return 0;
    case kQuery: {
        const uint32_t s = static_cast<uint32_t>(lParam);
        if (s >= sections) {
            ClientLog(CLIENT_LOG_MESSAGE, "Invalid section number in SendMessage to display \"%s\"",
                      title);
            return -1;
        }
        if (wParam > 6) {
            ClientLog(CLIENT_LOG_MESSAGE, "Invalid operation in SendMessage to display \"%s\"",
                      title);
            return -1;
        }
        const DisplaySection& section = settings.sections[s];
        const MessageConfiguration* c = section.configuration;
        // Operation 5 gives the lines actually sized while a window is open, otherwise the
        // configured LineCount. Operation 6 gives the number of antennas held.
        switch (wParam) {
        case 0: return static_cast<long>(sections);
        case 1: return section.station;
        case 2: return section.radio;
        case 3: return c ? c->lowerFrequency : 0;
        case 4: return c ? c->upperFrequency : 0;
        case 5: return s < m_lines.size() ? static_cast<long>(m_lines[s].lines.size())
                                          : section.LineCount();
        default: return s < m_lines.size() ? static_cast<long>(m_lines[s].antennas.size()) : 0;
        }
    }
    case kAntennaId: {
        if (wParam >= sections) {
            ClientLog(CLIENT_LOG_MESSAGE, "Invalid section number in SendMessage to display \"%s\"",
                      title);
            return -1;
        }
        const uint32_t a = static_cast<uint32_t>(lParam);
        if (wParam >= m_lines.size() || a >= m_lines[wParam].antennas.size()) return -2;
        return m_lines[wParam].antennas[a]->id;
    }
    case kSelect:
    case kFunction: {
        if (wParam >= sections) {
            ClientLog(CLIENT_LOG_MESSAGE, "Invalid section number in PostMessage to display \"%s\"",
                      title);
        } else if (message == kSelect) {
            const uint32_t a = static_cast<uint32_t>(lParam);
            if (wParam < m_lines.size() && a < m_lines[wParam].antennas.size()) {
                SelectAntenna(settings.sections[wParam], *m_lines[wParam].antennas[a]);
            }
        } else if (m_communications) {
            const DisplaySection& section = settings.sections[wParam];
            m_communications->SendFunction(section.station, section.radio, lParam, 1);
        }
        // Runs even after an invalid section was logged, so a posted message still returns to the
        // logger when returntologger is set.
        AfterInput();
        return 0;
    }
    default:
        return 0;
    }
}
