// An operator's "Antenna" message: turns the transmit and receive commands into a wanted
// transmit and receive antenna (sets of components for combined antennas, additive toggles,
// positions of the radio's relative antenna) and selects them with fallbacks.
#include <algorithm>
#include <optional>
#include <vector>

#include "server/log/CLog.h"
#include "server/model/CAntennaList.h"
#include "server/engine/EngineSeams.h"
#include "server/model/CAntenna.h"
#include "server/model/CAntennaSystemList.h"
#include "server/model/CRadio.h"
#include "server/model/CRelativeAntenna.h"

namespace {

/// Sorted sets of antenna indices without duplicates.
bool Has(const std::vector<int32_t>& set, int32_t v) { return std::binary_search(set.begin(), set.end(), v); }
void Insert(std::vector<int32_t>& set, int32_t v) {
    auto it = std::lower_bound(set.begin(), set.end(), v);
    if (it == set.end() || *it != v) set.insert(it, v);
}
void Erase(std::vector<int32_t>& set, int32_t v) {
    auto it = std::lower_bound(set.begin(), set.end(), v);
    if (it != set.end() && *it == v) set.erase(it);
}

void StartSet(const CAntenna* a, std::vector<int32_t>& set) {
    set.clear();
    if (!a) return;
    if (a->GetInUseCount() == 0) set.push_back(a->GetIndex());
    else for (int i = 0; i < a->GetInUseCount(); ++i) Insert(set, a->GetInUseAt(i));
}

void AddSelfOrComponents(const CAntenna* a, std::vector<int32_t>& set) {
    if (a->GetInUseCount() == 0) Insert(set, a->GetIndex());
    else for (int i = 0; i < a->GetInUseCount(); ++i) Insert(set, a->GetInUseAt(i));
}

/// Remove: every component with its alternates first, then the antenna's alternates and itself.
void RemoveWithAlternates(const CAntenna* a, std::vector<int32_t>& set) {
    auto removeOne = [&set](const CAntenna* x) {
        for (int i = 0; i < x->GetAlternateCount(); ++i) Erase(set, x->GetAlternateAt(i));
        Erase(set, x->GetIndex());
    };
    for (int i = 0; i < a->GetInUseCount(); ++i) removeOne(theAntennas.GetAt(a->GetInUseAt(i)));
    removeOne(a);
}

/// One side's working state.
struct Side {
    std::vector<int32_t> set;
    std::vector<int32_t> picks;
    CAntenna* wanted = nullptr;
    bool exclusive = false;
    bool setChanged = false;
};

/// Select or add of an antenna on one side; other is the opposite side (additive toggles look
/// at it).
void SelectOrAdd(CAntenna* a, int32_t code, Side& side, const Side& other) {
    if (code == ANTENNA_SELECT && a->IsInAdditiveSubsystem()) {
        Insert(side.picks, a->GetIndex());
        const bool chosen = Has(other.picks, a->GetIndex()) ? !Has(other.set, a->GetIndex())
                                                            : Has(side.set, a->GetIndex());
        if (chosen) {
            for (int i = 0; i < a->GetInUseCount(); ++i) Erase(side.set, a->GetInUseAt(i));
            Erase(side.set, a->GetIndex());
            side.setChanged = true;
            return;
        }
    }
    if (code == ANTENNA_SELECT || !a->IsAdditive()) theSystems.RemoveExcludedBy(*a, side.set);
    AddSelfOrComponents(a, side.set);
    if (!side.wanted) side.wanted = a;
    side.setChanged = true;
}

/// The antenna's button shows it available to the radio on both sides.
bool ShownOnBothSides(CAntenna& a, CRadio& radio) {
    int32_t tx = 0, rx = 0;
    a.GetAvailability(radio, tx, rx);
    return tx == 1 && rx == 1;
}

/// A transmit select or add and nothing else that picks: no receive command, no exclusive or
/// position command (what a selector's plain click on a button available for transmitting
/// only sends).
bool IsTransmitPick(const std::vector<CAntennaCommand>& commands) {
    bool pick = false;
    for (const CAntennaCommand& c : commands) {
        if (c.rx != ANTENNA_NONE) return false;
        if (c.tx == ANTENNA_SELECT || c.tx == ANTENNA_ADD) pick = true;
        else if (c.tx != ANTENNA_NONE) return false;
    }
    return pick;
}

}  // namespace

void CAntennaList::ApplyAntennaCommands(CRadio* r, const std::vector<CAntennaCommand>& commands,
                                        int32_t& cursorPosition, int32_t& cursorRange, bool plainClick) {
    if (!r || r->IsSameBandBlocked()) return;
    // (The press stands until the operation ends: what the switches and the clients are to see
    // is settled, after the press's own refresh, with the press still in force. The States go
    // out when the press is over, each cell worked out as its own press would find things.)
    const Press press(*this, r);
    const Acting acting(*this, r);
    CAntenna* const curTX = r->GetTXAntenna();
    CAntenna* const curRX = r->GetRXAntenna();
    Side tx, rx;
    StartSet(curTX, tx.set);
    StartSet(curRX, rx.set);
    bool rxFollowsTX = false;

    const CRelativeAntenna* rel = r->GetRelativeAntenna();
    if (rel) {
        const int found = rel->FindRange(r->GetFrequency());
        if (found != cursorRange) {
            cursorRange = found;
            cursorPosition = -1;
        }
    } else {
        cursorRange = cursorPosition = -1;
    }
    int32_t position = cursorPosition;
    const int32_t range = cursorRange;
    const int count = rel && range != -1 ? rel->GetAntennaCount(range) : 0;
    if (position >= count) position = -1;   // a cursor from a range that has since shrunk
    auto relAt = [&](int p) -> CAntenna* {
        const int32_t index = rel->GetAntennaAt(range, p);
        return index >= 0 && index < GetCount() ? GetAt(index) : nullptr;
    };
    auto lookUp = [this](int32_t id) {
        CAntenna* a = FindByID(id);
        if (!a) theLog.Print(CLog::kError, "Antenna command contained unknown antenna %d", id);
        return a;
    };
    // Next (+1) or previous (-1) position that can be selected for both sides.
    auto step = [&](int dir) {
        if (!rel || range == -1 || count <= 0) return;   // nothing to step through
        const int start = position == -1 ? (dir > 0 ? 0 : count - 1) : position;
        for (int k = 0; k < count; ++k) {
            const int p = ((start + dir * k) % count + count) % count;
            if (curTX && relAt(p) == curTX) {
                position = p;
                break;
            }
        }
        const int tries = position == -1 ? count : count - 1;
        for (int k = 0; k < tries; ++k) {
            const int p = position == -1 ? (dir > 0 ? k : count - 1 - k)
                                         : ((position + dir * (k + 1)) % count + count) % count;
            CAntenna* a = relAt(p);
            if (!a || a->IsRXOnly() || a->IsTXOnly()) continue;
            if (!Select(r, a, a, true, true, false, false, 0)) continue;
            tx.wanted = rx.wanted = a;
            tx.exclusive = rx.exclusive = true;
            position = p;
            return;
        }
    };

    for (const CAntennaCommand& c : commands) {
        switch (c.tx) {
            case ANTENNA_NONE: break;
            case ANTENNA_SELECT:
            case ANTENNA_ADD:
                if (tx.exclusive) break;
                if (CAntenna* a = lookUp(c.antenna); a && !a->IsRXOnly()) SelectOrAdd(a, c.tx, tx, rx);
                break;
            case ANTENNA_EXCLUSIVE:
                if (tx.exclusive) break;
                if (CAntenna* a = lookUp(c.antenna); a && !a->IsRXOnly()) {
                    tx.wanted = a;
                    tx.exclusive = true;
                }
                break;
            case ANTENNA_REMOVE:
                if (tx.exclusive) break;
                if (CAntenna* a = lookUp(c.antenna)) {
                    RemoveWithAlternates(a, tx.set);
                    tx.setChanged = true;
                }
                break;
            case ANTENNA_POSITION:
                if (rel && range != -1 && c.antenna >= 0 && c.antenna < count) {
                    position = c.antenna;
                    CAntenna* a = relAt(position);
                    if (a && !a->IsRXOnly()) {
                        tx.wanted = a;
                        tx.exclusive = true;
                    }
                }
                break;
            case ANTENNA_NEXT: step(+1); break;
            case ANTENNA_PREVIOUS: step(-1); break;
            default: theLog.Print(CLog::kError, "Unknown antenna command %d", c.tx); break;
        }
        switch (c.rx) {
            case ANTENNA_NONE:
            case ANTENNA_NEXT:
            case ANTENNA_PREVIOUS: break;
            case ANTENNA_SELECT:
            case ANTENNA_ADD:
                if (rx.exclusive) break;
                if (CAntenna* a = lookUp(c.antenna); a && !a->IsTXOnly()) SelectOrAdd(a, c.rx, rx, tx);
                break;
            case ANTENNA_EXCLUSIVE:
                if (rx.exclusive) break;
                if (CAntenna* a = lookUp(c.antenna); a && !a->IsTXOnly()) {
                    rx.wanted = a;
                    rx.exclusive = true;
                }
                break;
            case ANTENNA_REMOVE:
                if (rx.exclusive) break;
                if (CAntenna* a = lookUp(c.antenna)) {
                    RemoveWithAlternates(a, rx.set);
                    rx.setChanged = true;
                }
                break;
            case ANTENNA_POSITION:
                if (rel && range != -1 && c.antenna >= 0 && c.antenna < count) {
                    position = c.antenna;
                    CAntenna* a = relAt(position);
                    if (a && !a->IsTXOnly()) {
                        rx.wanted = a;
                        rx.exclusive = true;
                    }
                }
                break;
            case ANTENNA_RX_FOLLOWS_TX:
                rxFollowsTX = true;
                rx.exclusive = true;
                break;
            default: theLog.Print(CLog::kError, "Unknown antenna command %d", c.rx); break;
        }
    }

    // Decide and select.
    if (tx.wanted == curTX && rx.wanted == curRX) {
        cursorPosition = position;
        return;
    }
    CAntenna* newTX = tx.wanted ? tx.wanted : curTX;
    CAntenna* newRX = rx.wanted ? rx.wanted : curRX;
    // Asking again for what the radio already has (and changing no set) drives nothing either.
    if (newTX == curTX && (rxFollowsTX ? newTX : newRX) == curRX && !tx.setChanged && !rx.setChanged) {
        cursorPosition = position;
        return;
    }
    // A disabled antenna pressed is no part of a combination: the selection resolves it to what
    // stands in for it, as its button's trial does.
    auto combines = [](const Side& side) {
        return !side.exclusive && side.setChanged && !(side.wanted && !side.wanted->IsEnabled());
    };
    CAntenna* compTX = combines(tx) ? FindCombined(*r, tx.set) : nullptr;
    CAntenna* compRX = nullptr;
    bool rxExclusive = rx.exclusive;
    if (rxFollowsTX) {
        newRX = newTX;
        compRX = compTX;
        rxExclusive = tx.exclusive;
    } else {
        compRX = combines(rx) ? FindCombined(*r, rx.set) : nullptr;
    }
    if (tx.exclusive || !compTX) compTX = newTX;
    if (rxExclusive || !compRX) compRX = newRX;

    auto attempt = [&](CAntenna* t, CAntenna* x) { return Select(r, t, x, true, true, false, true, 0); };
    // Asked to transmit on an antenna that an equivalent it transmits on already stands for, and
    // to receive on it too where it may not beside that equivalent: the pair as asked. Put on
    // that equivalent for both sides, its transmit side would not move and its receive side
    // would land where its button, judged beside that transmit antenna, shows it unavailable.
    const bool asAsked = tx.wanted && rx.wanted && curTX && curTX != tx.wanted &&
                         IsPartOfSelection(tx.wanted->StandIn(*r), *curTX) &&
                         !Select(r, curTX, compRX, true, true, false, false, 0);
    auto first = [&] {
        std::optional<PairAsAsked> exact;
        if (asAsked) exact.emplace(*this, r);
        return attempt(compTX, compRX);
    };
    if (first()) {
        FinishPress(r);
        cursorPosition = position;
        cursorRange = range;
        engine::Clients().UpdateAll();
        return;
    }
    bool ok = false;
    if (newTX != compTX) {
        ok = attempt(newTX, compRX);
        if (!ok && newRX != compRX) ok = attempt(newTX, newRX);
    }
    if (!ok && newRX != compRX) ok = attempt(compTX, newRX);
    // A plain click on a button that shows the antenna available for transmitting only when it
    // receives on it too: it moves both sides.
    if (!ok && plainClick && tx.wanted && !tx.wanted->IsTXOnly() && IsTransmitPick(commands))
        ok = attempt(newTX, newTX);
    // Both sides of one button asked for, each shown available on its own, and refused together:
    // the radio takes both, its own receivers giving way; they choose again after it.
    if (!ok && tx.wanted && tx.wanted == rx.wanted && ShownOnBothSides(*tx.wanted, *r)) {
        {
            const ReceiversGiveWay yield(*this, r);
            ok = attempt(newTX, newRX);
        }
        for (CRadio* receiver : {r->GetSubReceiver(), r->GetAltReceiver()}) {
            CAntenna* const x = ok && receiver ? receiver->GetRXAntenna() : nullptr;
            if (x && !CanKeep(receiver, nullptr, x, false, false, receiver->GetFrequency()))
                AutoSelect(receiver, receiver->GetFrequency(), true);
        }
    }
    // Both sides asked for and refused together (a double click on an antenna that may
    // transmit but not receive here): each side on its own, as the buttons show them, the
    // transmit side first, unless the radio has no receive antenna to keep: the transmit side
    // alone would leave it transmitting with nothing to listen on.
    if (!ok && tx.wanted && (rx.wanted || rxFollowsTX)) {
        // (A receiver never transmits: its transmit side alone would only clear what it has.)
        const bool transmits = newTX != curTX && !r->IsSubReceiver() && !r->IsAltReceiver();
        const bool receiveFirst = !curRX && rx.wanted && newRX;
        if (receiveFirst) ok = attempt(curTX, newRX);
        if (!ok && transmits) ok = attempt(newTX, curRX);
        if (!ok && !receiveFirst && newRX != curRX) ok = attempt(curTX, newRX);
    }
    if (ok) {
        FinishPress(r);
        engine::Clients().UpdateAll();
    }
}
