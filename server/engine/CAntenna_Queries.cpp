// The questions the engine, the operator functions, the switch driver and the client sessions
// ask of an antenna at run time: does it serve a radio at a frequency, through which range,
// may an alternate stand in for it, which member of a shared system must a radio use, and is it
// available to a radio right now. None of them changes anything.
#include <algorithm>
#include <cstdlib>

#include "server/log/CLog.h"
#include "server/model/CAntennaList.h"
#include "server/model/CAntenna.h"
#include "server/model/CAntennaSystem.h"
#include "server/model/CRadio.h"
#include "server/model/CRadioList.h"

namespace {

int64_t Distance(int32_t a, int32_t b) { return std::llabs(int64_t(a) - int64_t(b)); }

/// Is a the antenna b, a component of b, an alternate of b or a component of an alternate of b.
bool IsPartOfSelection(const CAntenna& a, const CAntenna& b) { return theAntennas.IsPartOfSelection(a, b); }

/// Distance from f to the nearer edge of [lower, upper].
int64_t NearerEdgeDistance(int32_t lower, int32_t upper, int32_t f) {
    const int64_t dl = Distance(lower, f);
    const int64_t du = Distance(upper, f);
    return dl < du ? dl : du;
}

}  // namespace

bool CAntenna::Serves(const CRadio& radio, int range) const {
    const int32_t index = radio.GetIndex();
    if (m_maskWords == 0 || index < 0 || index >= m_maskWords * 64) return RangeServesRadio(radio, range);
    if (range < 0 || range >= GetControlCount()) return false;
    return (m_servedMask[static_cast<size_t>(range) * m_maskWords + index / 64] >> (index % 64)) & 1;
}

bool CAntenna::ServesRadio(const CRadio& radio, int32_t f) const {
    if (!IsEnabled()) return false;
    const int32_t index = radio.GetIndex();
    if (f == 0 && m_maskWords > 0 && index >= 0 && index < m_maskWords * 64)
        return (m_servedMask[m_controls.size() * m_maskWords + index / 64] >> (index % 64)) & 1;
    for (int i = 0; i < GetControlCount(); ++i) {
        if (!Serves(radio, i)) continue;
        if (f == 0 || (m_controls[i].lower <= f && f <= m_controls[i].upper)) return true;
    }
    return false;
}

int CAntenna::FindServingRange(const CRadio& radio, int32_t f) const {
    for (int i = 0; i < GetControlCount(); ++i)
        if (m_controls[i].lower <= f && f <= m_controls[i].upper && Serves(radio, i)) return i;
    int best = -1;
    int64_t bestDistance = 0;
    for (int i = 0; i < GetControlCount(); ++i) {
        if (!Serves(radio, i)) continue;
        const int64_t d = NearerEdgeDistance(m_controls[i].lower, m_controls[i].upper, f);
        if (best < 0 || d < bestDistance) {
            best = i;
            bestDistance = d;
        }
    }
    return best;
}

void CAntenna::GetBandLimits(const CRadio& radio, int32_t f, int32_t& lower, int32_t& upper) const {
    int last = -1;
    for (int i = 0; i < GetControlCount(); ++i)
        if (m_controls[i].lower <= f && f <= m_controls[i].upper && Serves(radio, i)) last = i;
    if (last < 0) {
        lower = upper = 0;
        return;
    }
    lower = m_controls[last].lower;
    upper = m_controls[last].upper;
    for (int i = 0; i < GetControlCount(); ++i) {
        const CAntennaControl& c = m_controls[i];
        if (!Serves(radio, i)) continue;
        if (c.lower > upper || c.upper < lower) continue;            // no overlap
        if (c.lower >= lower && c.upper <= upper) continue;          // inside already
        lower = std::min(lower, c.lower);
        upper = std::max(upper, c.upper);
    }
}

bool CAntenna::CoversRadio(const CRadio& radio) const {
    if (!IsEnabled()) return false;
    const int32_t f = radio.GetFrequency();
    for (int i = 0; i < GetControlCount(); ++i) {
        if (!Serves(radio, i)) continue;
        const CAntennaControl& c = m_controls[i];
        if (c.lower <= f && f <= c.upper) return true;
        if (c.lower <= radio.GetTXLower() && radio.GetTXUpper() <= c.upper) return true;
        if (c.lower <= radio.GetRXLower() && radio.GetRXUpper() <= c.upper) return true;
    }
    return false;
}

bool CAntenna::CoversFrequencyChange(const CRadio& radio, int32_t f1, int32_t f2) const {
    int s = -1, r = -1;
    for (int i = 0; i < GetControlCount(); ++i) {
        if (!Serves(radio, i)) continue;
        if (m_controls[i].lower <= f1 && f1 <= m_controls[i].upper) s = i;
        if (m_controls[i].lower <= f2 && f2 <= m_controls[i].upper) r = i;
    }
    if (r < 0) return false;
    if (s < 0) return true;
    return !(m_controls[s].upper < m_controls[r].lower || m_controls[r].upper < m_controls[s].lower);
}

bool CAntenna::HasComponent(int32_t index) const {
    return std::find(m_inUse.begin(), m_inUse.end(), index) != m_inUse.end();
}

bool CAntenna::HasSameInUse(const std::vector<int32_t>& indices) const {
    if (indices.size() == m_inUse.size() && !m_inUse.empty())
        return std::equal(indices.begin(), indices.end(), m_inUse.begin());
    return indices.size() == 1 && indices[0] == m_index;
}

void CAntenna::GetSelfAndComponents(std::vector<CAntenna*>& out) const {
    out.clear();
    out.push_back(const_cast<CAntenna*>(this));
    for (int32_t c : m_inUse) out.push_back(theAntennas.GetAt(c));
}

bool CAntenna::IsOverriding(int32_t index) const {
    return std::find(m_overrides.begin(), m_overrides.end(), index) != m_overrides.end();
}

bool CAntenna::IsAlternateOf(const CAntenna& other) const {
    if (this == &other) return true;
    for (int i = 0; i < other.GetAlternateCount(); ++i)
        if (other.GetAlternateAt(i) == m_index) return true;
    return false;
}

bool CAntenna::InSameSystem(const CAntenna& other) const {
    return m_system && m_system == other.m_system;
}

bool CAntenna::IsSystemShared() const { return m_system && m_system->IsShared(); }

bool CAntenna::IsShareable() const {
    bool systemInUse = false;
    for (int r = 0; r < theRadios.GetCount(); ++r) {
        const CRadio* radio = theRadios.GetAt(r);
        for (const CAntenna* x : {radio->GetTXAntenna(), radio->GetRXAntenna()}) {
            if (!x) continue;
            if (IsPartOfSelection(*this, *x)) return true;
            if (m_system && x->m_system == m_system) systemInUse = true;
        }
    }
    return !systemInUse;
}

CAntenna* CAntenna::CanStandIn(const CRadio& radio, CAntenna* candidate) const {
    if (!candidate || !candidate->IsEnabled()) return nullptr;
    if (candidate->ServesRadio(radio, radio.GetFrequency())) return candidate;
    int32_t lower = 0, upper = 0;
    if (radio.GetTXAntenna() == this) {
        lower = radio.GetTXLower();
        upper = radio.GetTXUpper();
    } else if (radio.GetRXAntenna() == this) {
        lower = radio.GetRXLower();
        upper = radio.GetRXUpper();
    } else {
        return nullptr;
    }
    for (int i = 0; i < candidate->GetControlCount(); ++i)
        if (candidate->Serves(radio, i) && candidate->m_controls[i].lower == lower &&
            candidate->m_controls[i].upper == upper)
            return candidate;
    return nullptr;
}

CAntenna* CAntenna::FindAlternateForRadio(const CRadio& radio, CAntenna* candidate) const {
    if (!candidate) return nullptr;
    if (CAntenna* found = CanStandIn(radio, candidate)) return found;
    for (int i = 0; i < candidate->GetAlternateCount(); ++i)
        if (CAntenna* found = CanStandIn(radio, theAntennas.GetAt(candidate->GetAlternateAt(i))))
            return found;
    return nullptr;
}

void CAntenna::CollectEquivalentAlternates(const CRadio& radio, int32_t f, std::vector<int32_t>& out) const {
    out.clear();
    if (f == 0) f = radio.GetFrequency();
    if (IsEnabled()) out.push_back(m_index);
    if (m_alternates.empty()) return;
    const int b = FindServingRange(radio, f);
    if (b < 0) return;
    for (int32_t altIndex : m_alternates) {
        const CAntenna* y = theAntennas.GetAt(altIndex);
        if (!y->IsEnabled()) continue;
        const int c = y->FindServingRange(radio, f);
        if (c < 0) continue;
        if (y->m_controls[c].lower == m_controls[b].lower && y->m_controls[c].upper == m_controls[b].upper)
            out.push_back(altIndex);
    }
}

const CAntenna& CAntenna::StandIn(const CRadio& radio) const {
    if (IsEnabled()) return *this;
    static std::vector<int32_t> equivalents;   // (worker thread only; kept to spare the allocation)
    CollectEquivalentAlternates(radio, 0, equivalents);
    return equivalents.empty() ? *this : *theAntennas.GetAt(equivalents.front());
}

CAntenna* CAntenna::ResolveForRadio(const CRadio& radio, int32_t f) {
    if (!IsSystemShared()) return this;
    const CAntenna* tx = radio.GetTXAntenna();
    const CAntenna* rx = radio.GetRXAntenna();
    if ((tx && tx->m_system == m_system) || (rx && rx->m_system == m_system)) return this;
    CAntenna* x = nullptr;
    for (int r = 0; r < theRadios.GetCount() && !x; ++r) {
        const CRadio* other = theRadios.GetAt(r);
        if (other == &radio) continue;
        if (other->GetTXAntenna() && other->GetTXAntenna()->m_system == m_system) x = other->GetTXAntenna();
        else if (other->GetRXAntenna() && other->GetRXAntenna()->m_system == m_system) x = other->GetRXAntenna();
    }
    if (!x) return this;
    if (f == 0) f = radio.GetFrequency();
    CAntenna* best = nullptr;
    int64_t bestDistance = 0;
    auto consider = [&](CAntenna* c) -> bool {   // true: covers f, take it
        if (!c->IsEnabled()) return false;
        const int range = c->FindServingRange(radio, f);
        if (range < 0) return false;
        const CAntennaControl& ctl = c->m_controls[range];
        if (ctl.lower <= f && f <= ctl.upper) return true;
        const int64_t d = NearerEdgeDistance(ctl.lower, ctl.upper, f);
        if (!best || d < bestDistance) {
            best = c;
            bestDistance = d;
        }
        return false;
    };
    if (consider(x)) return x;
    for (int32_t altIndex : x->m_alternates) {
        CAntenna* alt = theAntennas.GetAt(altIndex);
        if (consider(alt)) return alt;
    }
    if (!best)
        theLog.Print(CLog::kError, "No antenna in system %d for station %d radio %d", m_system->GetID(),
                     radio.GetStation(), radio.GetRadio());
    return best;
}

CAntenna* CAntenna::ReplaceInSystem(CAntenna* chosen, const CRadio& radio) {
    if (!chosen) return this;
    if (chosen->m_system && m_system == chosen->m_system) return chosen;
    if (m_inUse.empty()) return this;
    std::vector<int32_t> parts = m_inUse;
    bool replaced = false;
    for (int32_t& part : parts) {
        if (chosen->m_system && theAntennas.GetAt(part)->m_system == chosen->m_system) {
            part = chosen->m_index;
            replaced = true;
        }
    }
    if (!replaced) return this;
    std::sort(parts.begin(), parts.end());
    parts.erase(std::unique(parts.begin(), parts.end()), parts.end());
    CAntenna* found = theAntennas.FindCombined(radio, parts);
    return found ? found : this;
}

void CAntenna::GetAvailability(CRadio& radio, int32_t& tx, int32_t& rx) {
    tx = rx = 0;
    // Where a press never acts the buttons stay dark: a blocked radio, an alternate receiver
    // whose main radio has its alternates off.
    if (radio.IsSameBandBlocked()) return;
    if (radio.IsAltReceiver() && !radio.GetAltMainRadio()->IsAltActive()) return;
    // Buttons are asked for many at a time with nothing changing in between: the trials below
    // read who blocks what from an index that is worked out once for all of them.
    // A button shows what a press of its own would do: a press under way (whose update this may
    // be) takes no part in it.
    const CAntennaList::NoPress asShown(theAntennas);
    theAntennas.IndexBlockers();
    CAntenna* t = radio.GetTXAntenna();
    CAntenna* x = radio.GetRXAntenna();
    const bool shared = IsSystemShared();
    // A disabled antenna's press selects what stands in for it: the button shows that selected.
    const CAntenna& self = StandIn(radio);
    // A side the radio has no antenna on is worked out from none, as a press would find it; a
    // receiver of another radio never transmits. A press ignores a receive-only antenna for
    // transmitting (and a transmit-only one for receiving), whatever stands in for it.
    if (!radio.IsSubReceiver() && !radio.IsAltReceiver()) {
        tx = m_rxOnly ? 0 : t && IsPartOfSelection(self, *t) ? 2 : 1;
        if (tx == 1 && shared && (!t || t->m_system != m_system) && (m_rxOnly || !IsShareable())) tx = 0;
        if (tx == 1 && !theAntennas.TryButton(&radio, this, x)) {
            if (m_txOnly || !theAntennas.TryButton(&radio, this, this)) tx = 0;
        }
    }
    rx = m_txOnly ? 0 : x && IsPartOfSelection(self, *x) ? 2 : 1;
    if (rx == 1 && shared && (!x || x->m_system != m_system) && (m_txOnly || !IsShareable())) rx = 0;
    if (rx == 1 && !theAntennas.TryButton(&radio, t, this)) rx = 0;
    const bool receiver = radio.IsSubReceiver() || radio.IsAltReceiver();
    // (A disabled member has no such say: its press goes where what stands in for it goes.)
    if (shared && IsEnabled() && ((t && t->m_system == m_system) || (x && x->m_system == m_system)) &&
        (tx != 0 || rx != 0)) {
        // (A receiver never transmits: its transmit side stays dark.)
        if (tx == 0 && !m_rxOnly && !receiver) tx = 1;
        if (rx == 0 && !m_txOnly) rx = 1;
    }
}
