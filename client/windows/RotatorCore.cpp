/*
 * Turns incoming messages into up to four compass pointer slots, and turns user input and window
 * messages into rotator headings. PreActivate registers for messages according to the selection
 * mode. HandleMessage then routes Rotators, Rotation, Configuration and State messages;
 * Configuration and State are held per station/radio in m_pairs, with one reference each. Every
 * choice of rotators ends in AssignRotators, which fills the slots from the held Rotators list and
 * from antenna descriptions, and falls back to a fixed antenna when nothing is shown. UpdateSlot
 * derives each slot's direction and heading, and RotateTo and WindowMessage read them back.
 */
#include "client/windows/RotatorCore.h"

#include <algorithm>
#include <climits>
#include <cstdint>

#include "client/core/ClientLog.h"
#include "client/core/CommunicationsManager.h"
#include "client/core/ConfigManager.h"
#include "client/core/Message.h"

namespace {

// Window message numbers just above kWmApp, both handled in WindowMessage: kQuery answers the
// shown count or one slot's heading, and kTurn turns rotators.
enum : uint32_t {
    kQuery = RotatorCore::kWmApp + 1,
    kTurn = RotatorCore::kWmApp + 2,
};

// a mod 360, made non-negative.
int Degrees(int64_t a) { return static_cast<int>((a % 360 + 360) % 360); }

// Any angle below kUnknownAngle counts as known, so kUnknownAngle must lie above every valid
// angle, 360 included; CheckedAngle maps out-of-range values to it.
bool Known(int angle) { return angle < kUnknownAngle; }

// Takes one more reference on a message and lets go of the one it replaces.
template <typename M>
void Hold(M*& holder, M* message) {
    // The reference is added before the old one is released, so holding the same message again
    // cannot drop its last reference in between.
    message->AddRef();
    if (holder) holder->Release();
    holder = message;
}

// Clears the holder after releasing, so a second Drop or a later Hold does not release the same
// reference again.
template <typename M>
void Drop(M*& holder) {
    if (holder) holder->Release();
    holder = nullptr;
}

// The rotators of every description of the items that hang on one.
std::vector<int> RotatorIds(const std::vector<const ConfigurationItem*>& items) {
    // Duplicates are kept here because AssignRotators sorts and dedupes. A description whose
    // rotator is -1 has no rotator; only the fixed-antenna fallback looks at those.
    std::vector<int> ids;
    for (const ConfigurationItem* item : items) {
        for (const DescriptionEntry& d : item->descriptions) {
            if (d.rotator != -1) ids.push_back(d.rotator);
        }
    }
    return ids;
}

}  // namespace

RotatorCore::RotatorCore() : ConfigurableFrame(CONFIGURABLE_ROTATOR, "Rotator") {}

// Releases the held Rotators message and every pair's messages, so none of them outlives the
// display.
RotatorCore::~RotatorCore() { ReleaseMessages(); }

// The range is inclusive: CheckedAngle(360, 360) stays 360 for a full-turn rotation, while
// CheckedAngle(360, 359) and any negative value become kUnknownAngle.
int RotatorCore::CheckedAngle(int value, int highest) {
    return value >= 0 && value <= highest ? value : kUnknownAngle;
}

void RotatorCore::ReadConfig() {
    ReadFrameConfig();
    settings.Read();
}

void RotatorCore::WriteConfig() {
    WriteFrameConfig();
    settings.Write();
}

void RotatorCore::PreActivate() {
    // Without a compass only one pointer is used; with one, compassnumber pointers are used, later
    // capped at kSlots in AssignRotators.
    m_pointerCount = settings.compass != 0 ? settings.compassnumber : 1;
    m_communications = ConfigManager::GetCommunicationsManager();
    // Modes 0 and 1 register with zero station and radio, and modes 2 and 3 with the configured
    // station and radio. Modes 4 and 5 register through the logger's radios. A missing
    // communications manager leaves modes 0 to 3 unregistered.
    switch (settings.rotatorselection) {
    case 0:
    case 1:
        if (m_communications) m_communications->Register(0, 0, 0, 0, false, this);
        break;
    case 2:
    case 3:
        if (m_communications) {
            m_communications->Register(0, 0, settings.station, settings.radio, false, this);
        }
        break;
    case 4:
    case 5:
        if (!ConfigManager::RegisterLoggerRadios(this, 0, 0, false)) {
            ClientLog(CLIENT_LOG_MESSAGE, "Rotator display cannot find logging program interface.");
        }
        break;
    default:
        break;
    }
}

void RotatorCore::WindowOpened(RotatorView* view) {
    // From here HandleMessage accepts messages, and the shown slots' headings stay unknown until
    // UpdateSlot recomputes them.
    m_view = view;
    ForgetShownHeadings();
}

// After this, HandleMessage ignores new messages, but the held ones stay until ReleaseMessages.
void RotatorCore::WindowClosed() { m_view = nullptr; }

// The pair map is emptied as well, so each pair's saved selection is lost along with its messages.
void RotatorCore::ReleaseMessages() {
    for (auto& [pair, p] : m_pairs) {
        Drop(p.configuration);
        Drop(p.state);
    }
    m_pairs.clear();
    Drop(m_rotatorsMessage);
}

void RotatorCore::HandleMessage(Message* message) {
    // Until WindowOpened sets the view, messages are dropped rather than held, both before the
    // window exists and after it closes.
    if (!FrameOpen()) return;
    switch (message->m_type) {
    case MESSAGE_CONFIGURATION: HandleConfiguration(static_cast<MessageConfiguration*>(message)); break;
    case MESSAGE_STATE: HandleState(static_cast<MessageState*>(message)); break;
    case MESSAGE_ROTATORS: HandleRotators(static_cast<MessageRotators*>(message)); break;
    case MESSAGE_ROTATION: HandleRotation(*message); break;
    default: break;
    }
}

void RotatorCore::HandleRotators(MessageRotators* message) {
    // The message is kept because each RotatorInfo::index points into its list, and ShortName and
    // AssignRotators read names and stops from it.
    Hold(m_rotatorsMessage, message);
    // Angles from earlier Rotation messages go with the old map. When an id repeats, emplace keeps
    // its first index: ids 5, 7, 5 give 5→0 and 7→1.
    m_rotators.clear();
    for (size_t i = 0; i < message->rotators.size(); ++i) {
        RotatorInfo info;
        info.index = static_cast<int>(i);
        m_rotators.emplace(message->rotators[i].rotator, info);   // a repeated id keeps the first
    }
    std::vector<int> candidates;
    // Only modes 0 and 1 assign from this message; the antenna modes wait for Configuration or
    // State. In mode 1, every rotator with the matching short name becomes a candidate.
    if (settings.rotatorselection == 0) {
        for (const RotatorEntry& r : message->rotators) candidates.push_back(r.rotator);
        AssignRotatorIds(candidates, true);
    } else if (settings.rotatorselection == 1) {
        for (const RotatorEntry& r : message->rotators) {
            if (r.shortName == settings.rotatorname) candidates.push_back(r.rotator);
        }
        if (candidates.empty()) {
            ClientLog(CLIENT_LOG_MESSAGE, "Cannot find rotator %s.", settings.rotatorname.c_str());
        } else {
            AssignRotatorIds(candidates, true);
        }
    }
}

void RotatorCore::HandleRotation(const Message& message) {
    const auto& m = static_cast<const MessageRotation&>(message);
    // A Rotation for an id missing from the Rotators list still gets an entry, with index -1, so
    // its angles are stored. AssignRotators never places such an entry's name or angles in a slot.
    auto [it, inserted] = m_rotators.try_emplace(m.rotator);
    RotatorInfo& info = it->second;
    // Out-of-range values become kUnknownAngle, and the slot's direction and heading stay unknown
    // until all three angles are known.
    info.ccwLimit = CheckedAngle(m.ccwLimit, 359);
    info.rotation = CheckedAngle(m.rotation, 360);
    info.position = CheckedAngle(m.position, 359);
    // Only a rotator that currently has a slot updates the display; any other rotator just stores
    // its angles for a later assignment.
    if (info.slot < 0 || info.slot >= kSlots) return;
    PointerSlot& slot = m_slots[info.slot];
    slot.position = info.position;
    slot.ccwLimit = info.ccwLimit;
    slot.rotation = info.rotation;
    UpdateSlot(info.slot);
    if (m_view) m_view->UpdateDisplay();
}

void RotatorCore::HandleConfiguration(MessageConfiguration* message) {
    const int mode = settings.rotatorselection;
    // Only the antenna modes 2 to 5 use Configuration. Modes 2 and 3 keep just the configured
    // pair, while modes 4 and 5 keep every pair so that a focus change can show one at once.
    if (mode < 2 || mode > 5) return;
    const std::pair<int, int> pair(message->station, message->radio);
    if ((mode == 2 || mode == 3) && pair != std::make_pair(settings.station, settings.radio)) {
        return;
    }
    // m_pairs[pair] creates the pair's entry here; HandleState and SetStationHasFocus act only on
    // pairs that already have one.
    Hold(m_pairs[pair].configuration, message);
    // Mode 2 shows the configured pair's antennas at once, and mode 4 only those of the pair with
    // focus. Modes 3 and 5 wait for a State message.
    if (mode == 2 || (mode == 4 && pair == std::make_pair(m_focusStation, m_focusRadio))) {
        ShowAvailable(*message);
    }
}

void RotatorCore::HandleState(MessageState* message) {
    const int mode = settings.rotatorselection;
    // State matters only in the in-use modes 3 and 5, and only for a pair already created by a
    // Configuration, since ShowInUse needs that pair's antenna list.
    if (mode != 3 && mode != 5) return;
    const std::pair<int, int> pair(message->station, message->radio);
    auto it = m_pairs.find(pair);
    if (it == m_pairs.end()) return;
    Hold(it->second.state, message);
    const std::pair<int, int> wanted = mode == 3 ? std::make_pair(settings.station, settings.radio)
                                                 : std::make_pair(m_focusStation, m_focusRadio);
    if (pair == wanted) ShowInUse(*message);
}

void RotatorCore::SetStationHasFocus(int station, int radio) {
    const int mode = settings.rotatorselection;
    if (mode != 4 && mode != 5) return;
    auto old = m_pairs.find({m_focusStation, m_focusRadio});
    // The selection made for the pair losing focus is saved with it, and the new pair's saved one
    // (-1 if none) is restored below.
    if (old != m_pairs.end()) old->second.savedSelection = m_selection;
    m_focusStation = station;
    m_focusRadio = radio;
    auto now = m_pairs.find({station, radio});
    // For a pair with no messages yet, m_selection is left as it was and nothing is redrawn until
    // its Configuration arrives.
    if (now == m_pairs.end()) return;
    m_selection = now->second.savedSelection;
    // Focus and selection are tracked even while the window is closed; only the redraw is skipped.
    if (!FrameOpen()) return;
    if (mode == 4 && now->second.configuration) ShowAvailable(*now->second.configuration);
    if (mode == 5 && now->second.state) ShowInUse(*now->second.state);
}

void RotatorCore::ShowAvailable(const MessageConfiguration& configuration) {
    std::vector<const ConfigurationItem*> items;
    // Every antenna of the configuration counts as available.
    for (const ConfigurationItem& item : configuration.antennas) items.push_back(&item);
    AssignRotators(RotatorIds(items), items, true);
}

void RotatorCore::ShowInUse(const MessageState& state) {
    auto it = m_pairs.find({state.station, state.radio});
    if (it == m_pairs.end() || !it->second.configuration) return;
    std::vector<const ConfigurationItem*> items;
    for (const ConfigurationItem& item : it->second.configuration->antennas) {
        // An antenna counts as in use when the state lists its id with a tx or rx value of 2; only
        // the rotators of those antennas are shown.
        const bool inUse = std::any_of(state.antennas.begin(), state.antennas.end(),
                                       [&](const StateAntenna& a) {
                                           return a.antenna == item.id && (a.tx == 2 || a.rx == 2);
                                       });
        if (inUse) items.push_back(&item);
    }
    AssignRotators(RotatorIds(items), items, true);
}

void RotatorCore::AssignRotatorIds(const std::vector<int>& ids, bool withSelectionButtons) {
    // No antenna items are passed, so offsets, beam widths and lobes keep their reset values, and
    // no fixed antenna can be shown.
    AssignRotators(ids, {}, withSelectionButtons);
}

std::string RotatorCore::ShortName(const RotatorInfo& info) const {
    // Returns an empty name when no Rotators message is held or the index lies outside its list,
    // for example for an entry created only by a Rotation.
    if (!m_rotatorsMessage || info.index < 0 ||
        static_cast<size_t>(info.index) >= m_rotatorsMessage->rotators.size()) {
        return std::string();
    }
    return m_rotatorsMessage->rotators[info.index].shortName;
}

void RotatorCore::AssignRotators(std::vector<int> ids,
                                 const std::vector<const ConfigurationItem*>& items,
                                 bool withSelectionButtons) {
    // Sorting and deduplicating make slot order and button order follow ascending rotator id: 7,
    // 3, 7 becomes 3, 7.
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());

    // With selection buttons, each candidate gets a button, up to rows*columns, but only one
    // rotator goes on to the slots. SelectionButton calls back with false to show the clicked
    // rotator without redoing the buttons.
    if (settings.selectionbuttons && withSelectionButtons) {
        if (m_view) {
            m_view->BlankSelectionButtons();
            const size_t buttons = static_cast<size_t>(RotatorSettings::ButtonCount(
                settings.selectionrows, settings.selectioncolumns, "selection buttons"));
            // Buttons beyond the candidate count stay blank, and so does the button of an id that
            // has no entry in the Rotators list.
            for (size_t k = 0; k < std::min(buttons, ids.size()); ++k) {
                auto it = m_rotators.find(ids[k]);
                if (it != m_rotators.end() && it->second.index != -1) {
                    m_view->LabelSelectionButton(static_cast<int>(k), ShortName(it->second));
                }
            }
        }
        // The remembered rotator while it is still offered, else the first one.
        const bool keep = m_selection != -1 &&
                          std::find(ids.begin(), ids.end(), m_selection) != ids.end();
        m_candidates = ids;
        if (!ids.empty()) ids.assign(1, keep ? m_selection : m_candidates.front());
    }

    // A rotator setting N above 1 skips the first N-1 ids. With ids 3, 5, 9 and rotator 2, the
    // slots start at 5; with rotator 4, nothing is left.
    if (settings.rotator > 1) {
        const size_t skip = static_cast<size_t>(settings.rotator) - 1;
        if (ids.size() <= skip) {
            ids.clear();
        } else {
            ids.erase(ids.begin(), ids.begin() + static_cast<long>(skip));
        }
    }

    // All slot links are cut before the new ids are placed, so a rotator dropped from the list
    // stops updating a slot in HandleRotation.
    for (auto& [id, info] : m_rotators) info.slot = -1;
    ResetSlots();
    // The shown count is the smallest of the pointer count, the id count and kSlots: two pointers
    // with three ids show two.
    m_shownCount = static_cast<int>(
        std::min<size_t>({static_cast<size_t>(std::max(m_pointerCount, 0)), ids.size(),
                          static_cast<size_t>(kSlots)}));

    for (int j = 0; j < m_shownCount; ++j) {
        const int id = ids[static_cast<size_t>(j)];
        RotatorInfo& info = m_rotators[id];
        PointerSlot& slot = m_slots[j];
        // An id not in the Rotators list still takes slot j and counts as shown, but with no name
        // and unknown angles.
        if (info.index != -1) {
            info.slot = j;
            // The antenna data of the lowest antenna on this rotator (its last description).
            const DescriptionEntry* found = nullptr;
            // Example: if items 4 and 2 both describe rotator 5, item 2 supplies the offset, beam
            // width and lobes.
            int foundId = INT_MAX;
            for (const ConfigurationItem* item : items) {
                for (const DescriptionEntry& d : item->descriptions) {
                    if (d.rotator != id) continue;
                    if (!found || item->id <= foundId) {   // on equal ids the later one wins
                        found = &d;
                        foundId = item->id;
                    }
                }
            }
            // Without a matching description, as with AssignRotatorIds, the slot keeps offset 0,
            // beam width 0 and one lobe.
            if (found) {
                slot.offset = settings.useOffset ? found->heading : 0;
                slot.beamWidth = settings.compassshowbeamwidth ? found->beamWidth : 0;
                slot.lobes = settings.compassshowlobes ? found->lobes : 1;
            }
            const RotatorEntry& entry = m_rotatorsMessage->rotators[info.index];
            slot.name = entry.longName;
            slot.hasStop = entry.hasStop;
            if (m_view) m_view->ShowSlot(j);
            // Angles already reported for this rotator are copied, so a newly assigned slot shows
            // its heading without waiting for the next Rotation.
            if (Known(info.ccwLimit)) slot.ccwLimit = info.ccwLimit;
            if (Known(info.rotation)) slot.rotation = info.rotation;
            if (Known(info.position)) slot.position = info.position;
        }
        slot.fixed = false;
        UpdateSlot(j);
    }

    // With nothing shown and showfixed on, the lowest-id item that has a rotator-less description
    // with a heading other than INT_MAX and a beam width under 360 becomes a fixed pointer in slot
    // 0.
    if (m_shownCount == 0 && settings.showfixed) {
        int lowest = INT_MAX;
        bool any = false;
        for (const ConfigurationItem* item : items) {
            for (const DescriptionEntry& d : item->descriptions) {
                if (d.rotator == -1 && d.heading != INT_MAX && d.beamWidth < 360 &&
                    (!any || item->id < lowest)) {
                    lowest = item->id;
                    any = true;
                }
            }
        }
        if (any) {
            PointerSlot& slot = m_slots[0];
            for (const ConfigurationItem* item : items) {
                if (item->id != lowest) continue;
                for (const DescriptionEntry& d : item->descriptions) {
                    if (d.rotator != -1) continue;
                    slot.name = settings.fixed;
                    // Limit 0 with rotation 360 makes UpdateSlot's direction equal the stored
                    // heading; a heading out of range stays unknown.
                    slot.ccwLimit = 0;
                    slot.rotation = 360;
                    slot.position = CheckedAngle(d.heading, 359);
                    slot.beamWidth = settings.compassshowbeamwidth ? d.beamWidth : 0;
                    slot.lobes = settings.compassshowlobes ? d.lobes : 1;
                    slot.fixed = true;
                }
            }
            if (m_view) m_view->ShowSlot(0);
            UpdateSlot(0);
            // The fixed slot is counted as shown, so kQuery reports it. RotateTo sends nothing for
            // it, because no rotator has a slot at this point.
            m_shownCount = 1;
        }
    }
    if (m_view) m_view->UpdateDisplay();
}

void RotatorCore::ResetSlots() {
    for (PointerSlot& slot : m_slots) {
        // Unknown angles make UpdateSlot report an unknown direction and heading until new angles
        // arrive.
        slot.position = slot.ccwLimit = slot.rotation = kUnknownAngle;
        slot.name.clear();
        slot.hasStop = false;
        slot.offset = 0;
        slot.beamWidth = 0;
        slot.lobes = 1;
        slot.fixed = false;
    }
    if (m_view) {
        ForgetShownHeadings();
        m_view->ClearDisplay();
    }
}

void RotatorCore::ForgetShownHeadings() {
    // Only the first m_shownCount slots are touched, capped at kSlots.
    for (int j = 0; j < std::min(m_shownCount, kSlots); ++j) m_slots[j].heading = kUnknownAngle;
}

void RotatorCore::UpdateSlot(int j) {
    PointerSlot& slot = m_slots[j];
    if (Known(slot.position) && Known(slot.ccwLimit) && Known(slot.rotation)) {
        // Direction is the position measured from the counter-clockwise limit. Position 30 with
        // limit 350 gives (30-350) mod 360 = 40; with useOffset and offset 90, the heading is 130.
        // The 64-bit arithmetic keeps the sum from overflowing.
        slot.direction = Degrees(static_cast<int64_t>(slot.position) - slot.ccwLimit);
        slot.heading = settings.useOffset
                           ? Degrees(static_cast<int64_t>(slot.direction) + slot.offset)
                           : slot.direction;
    } else {
        slot.direction = kUnknownAngle;
        slot.heading = kUnknownAngle;
    }
}

// Only the slots are cleared. m_rotators keeps its angles and slot links, so a later Rotation for
// a linked rotator fills its slot again.
void RotatorCore::ConnectionLost() { ResetSlots(); }

void RotatorCore::RotateTo(int value, int which) {
    // Nothing is sent without a communications manager. A rotator is considered only if its slot
    // lies below the shown count, and which picks one slot or kEveryShown.
    if (!m_communications) return;
    for (const auto& [id, info] : m_rotators) {
        if (info.slot < 0 || info.slot >= m_shownCount) continue;
        if (which != kEveryShown && which != info.slot) continue;
        const PointerSlot& slot = m_slots[info.slot];
        const bool limitsKnown = Known(info.ccwLimit) && Known(info.rotation);
        switch (value) {
        case kTurnCcw:
            // Both turn actions need a rotator with a stop and a known limit and rotation.
            // Counter-clockwise goes to the limit itself.
            if (slot.hasStop && limitsKnown) {
                m_communications->SendRotatorDirection(id, info.ccwLimit);
            }
            break;
        case kTurnCw:
            if (slot.hasStop && limitsKnown) {
                // Clockwise goes to limit plus rotation: limit 350 with rotation 180 gives 170. A
                // rotation of 360 lands back on the limit, so one degree short is sent instead
                // (limit 0 gives 359, limit 90 gives 89).
                int c = Degrees(static_cast<int64_t>(info.ccwLimit) + info.rotation);
                if (c == info.ccwLimit) c = c == 0 ? 359 : c - 1;
                m_communications->SendRotatorDirection(id, c);
            }
            break;
        case kStopTurning:
            if (slot.hasStop) {
                m_communications->SendRotatorDirection(id, CommunicationsManager::kRotatorStop);
            }
            break;
        default:
            // A plain heading is turned back into a rotator direction by subtracting the slot's
            // offset: heading 10 with offset 90 sends 280.
            m_communications->SendRotatorDirection(
                id, settings.useOffset ? Degrees(static_cast<int64_t>(value) - slot.offset) : value);
            break;
        }
    }
}

void RotatorCore::Rotate(int value) {
    // Bit i of the legend's answer selects slot i, so 0b101 turns slots 0 and 2. Without a view,
    // or without check boxes, every shown rotator turns.
    const int checked = m_view ? m_view->CheckedSlots() : -1;
    if (checked < 0) {
        RotateTo(value, kEveryShown);
        return;
    }
    for (int i = 0; i < m_shownCount; ++i) {
        if (checked & (1 << i)) RotateTo(value, i);
    }
}

void RotatorCore::SelectionButton(int index) {
    // An index beyond the candidates of the last assignment, such as a blank button, is ignored.
    // The chosen id stays remembered for later assignments.
    if (index < 0 || static_cast<size_t>(index) >= m_candidates.size()) return;
    m_selection = m_candidates[static_cast<size_t>(index)];
    // Passing false leaves the buttons and the candidate list as they are; the single id goes
    // straight to the slots.
    AssignRotatorIds({m_selection}, false);
}

void RotatorCore::AfterInput() {
    if (settings.returntologger) ConfigManager::ReturnToLogger();
}

long RotatorCore::WindowMessage(uint32_t message, uint32_t wParam, int32_t lParam) {
    // The string lives through the whole switch because the log calls use its c_str pointer.
    const std::string shown = m_view ? m_view->Title() : settings.name;
    const char* title = shown.c_str();
    switch (message) {
    // kWmApp on its own only returns the focus to the logging program.
    case kWmApp:
        ConfigManager::ReturnToLogger();
        return 0;
    case kQuery:
        // wParam 0 asks for the shown count. wParam 1 asks for slot lParam's heading and answers
        // -1 for a slot number outside 0 to kSlots-1, or -2 for a slot that is not shown or has no
        // known heading.
        if (wParam == 0) return m_shownCount;
        if (wParam == 1) {
            if (lParam < 0 || lParam >= kSlots) {
                ClientLog(CLIENT_LOG_MESSAGE, "Invalid rotator number in SendMessage to rotator \"%s\"",
                          title);
                return -1;
            }
            if (lParam >= m_shownCount || !Known(m_slots[lParam].heading)) return -2;
            return m_slots[lParam].heading;
        }
        ClientLog(CLIENT_LOG_MESSAGE, "Invalid operation in SendMessage to rotator \"%s\"", title);
        return -1;
    case kTurn:
        // A heading from 0 to 360 or one of the three actions; anything else would collide with
        // the unknown angle (which stands for a stop) or overflow once the offset is applied.
        if (wParam > 360 && wParam != kTurnCcw && wParam != kTurnCw && wParam != kStopTurning) {
            ClientLog(CLIENT_LOG_MESSAGE, "Invalid heading %u in PostMessage to rotator \"%s\"",
                      static_cast<unsigned>(wParam), title);
            return 0;
        }
        // The value goes to the legend-selected rotators, and the focus may then return to the
        // logger as with any other input.
        Rotate(static_cast<int>(wParam));
        AfterInput();
        return 0;
    default:
        return 0;
    }
}
