#include "server/testsupport/EngineInvariant.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "server/model/CAntennaList.h"
#include "server/model/CAntenna.h"
#include "server/model/CRadio.h"
#include "server/model/CRadioList.h"

namespace testsupport {

namespace {

std::string Name(const CRadio& r) { return std::to_string(r.GetStation()) + "/" + std::to_string(r.GetRadio()); }

/// The other radio's antenna takes no part in the test because both use one shared system
/// (a selection holds the other users of the system while it moves).
bool Held(const CAntenna* b, const CRadio& r) {
    if (!b->IsInSharedSystem()) return false;
    for (const CAntenna* own : {r.GetTXAntenna(), r.GetRXAntenna()})
        if (own && own->IsInSharedSystem() && own->GetSystem() == b->GetSystem()) return true;
    return false;
}

/// Shared transmit antennas with a fast transition, between radios that inhibit each other
/// (as either of them sees it).
bool Exempt(const CAntenna* a, const CAntenna* b, const CRadio& r, const CRadio& h) {
    return a->IsSharedTX() && b->IsSharedTX() && theAntennas.IsFast(a->GetIndex(), b->GetIndex()) &&
           (r.IsInhibitedWith(h, 0) || h.IsInhibitedWith(r, 0));
}

/// Either antenna names the other in its own list of that kind ("Conflicts" or "Fast").
bool ListedEitherWay(const CAntenna* a, const CAntenna* b, const std::vector<int32_t>& (CAntenna::*list)() const) {
    auto names = [&](const CAntenna* x, const CAntenna* y) {
        const std::vector<int32_t>& entries = (x->*list)();
        return std::find(entries.begin(), entries.end(), y->GetIndex()) != entries.end();
    };
    return names(a, b) || names(b, a);
}

/// The station's own "Conflicts" lists, read both ways.
bool Conflict(const CAntenna* a, const CAntenna* b) {
    return a && b && ListedEitherWay(a, b, &CAntenna::GetConflicts);
}

/// The radio's antenna, its components, one of its alternates or a component of one.
bool IsPartOfSelection(const CAntenna& a, const CAntenna& b) {
    if (&a == &b || b.HasComponent(a.GetIndex())) return true;
    for (int i = 0; i < b.GetAlternateCount(); ++i) {
        const CAntenna* alt = theAntennas.GetAt(b.GetAlternateAt(i));
        if (alt == &a || alt->HasComponent(a.GetIndex())) return true;
    }
    return false;
}

}  // namespace

bool Fast(const CAntenna* a, const CAntenna* b) { return ListedEitherWay(a, b, &CAntenna::GetFast); }

namespace {

/// The antenna serves the radio in one of its control ranges, at any frequency.
bool Serves(const CAntenna& a, const CRadio& r) {
    for (int c = 0; c < a.GetControlCount(); ++c)
        if (a.Serves(r, c)) return true;
    return false;
}

std::string ID(const CAntenna* a) { return std::to_string(a->GetID()); }

/// The conflicts between radios, in the order FindConflict reports them.
void AddConflicts(std::vector<Fault>& faults) {
    for (int i = 0; i < theRadios.GetCount(); ++i) {
        const CRadio& r = *theRadios.GetAt(i);
        // A receiver has no transmit side.
        const CAntenna* const te = r.IsSubReceiver() || r.IsAltReceiver() ? nullptr : r.GetTXAntenna();
        const CAntenna* const x = r.GetRXAntenna();
        // Its receivers listen beside what it has, wherever it moved since they chose: the
        // sub-receiver apart from the transmit antenna only with a fast transition (or, kept,
        // on an antenna that does not conflict), the alternate receiver with a fast transition
        // from the receive antenna.
        if (const CRadio* sub = r.GetSubReceiver(); sub && te && sub->GetRXAntenna()) {
            const CAntenna* const sx = sub->GetRXAntenna();
            const bool persist = r.PersistsSubReceiver() || sub->PersistsSubReceiver();
            // (On the very antenna its radio transmits on there is no transition to make.)
            if (te != sx && (!persist || Conflict(te, sx)) && !Fast(te, sx))
                faults.push_back({"sub-rx-vs-main-tx", Name(r) + " tx " + ID(te) + " with its sub-receiver " + Name(*sub) +
                                                           " rx " + ID(sx) + " without a fast transition"});
        }
        if (const CRadio* alt = r.GetAltReceiver();
            alt && x && alt->GetRXAntenna() && x != alt->GetRXAntenna() && !Fast(x, alt->GetRXAntenna()))
            faults.push_back({"alt-rx-vs-main-rx", Name(r) + " rx " + ID(x) + " with its alternate receiver " +
                                                       Name(*alt) + " rx " + ID(alt->GetRXAntenna()) +
                                                       " without a fast transition"});
        for (int j = 0; j < theRadios.GetCount(); ++j) {
            const CRadio& h = *theRadios.GetAt(j);
            if (j == i) continue;
            const CAntenna* const ht = h.IsSubReceiver() || h.IsAltReceiver() ? nullptr : h.GetTXAntenna();
            const CAntenna* const hx = h.GetRXAntenna();
            auto report = [&](const char* side, const CAntenna* a, const char* otherSide, const CAntenna* b) {
                faults.push_back({"conflict", Name(r) + " " + side + " " + ID(a) + " with " + Name(h) + " " +
                                                  otherSide + " " + ID(b)});
            };
            // The receive side against the other's transmit antenna is the mirror of the second
            // test, seen from the other radio.
            if (Conflict(te, ht) && !Held(ht, r) && !Exempt(te, ht, r, h)) report("tx", te, "tx", ht);
            if (Conflict(te, hx) && !Held(hx, r) && &h != r.GetSubReceiver() && !Exempt(te, hx, r, h))
                report("tx", te, "rx", hx);
            if (Conflict(x, hx) && !Held(hx, r)) report("rx", x, "rx", hx);
        }
    }
}

}  // namespace

std::string FindConflict() {
    std::vector<Fault> faults;
    AddConflicts(faults);
    return faults.empty() ? "" : faults.front().text;
}

std::vector<Fault> FindSafetyFaults() {
    std::vector<Fault> faults;
    for (int i = 0; i < theRadios.GetCount(); ++i) {
        const CRadio& r = *theRadios.GetAt(i);
        const CAntenna* const t = r.GetTXAntenna();
        const CAntenna* const x = r.GetRXAntenna();
        auto add = [&](const char* kind, const std::string& what) { faults.push_back({kind, Name(r) + " " + what}); };
        if (t && (r.IsSubReceiver() || r.IsAltReceiver())) add("receiver-has-tx", "a receiver, transmits on " + ID(t));
        if (t && t->IsRXOnly()) add("tx-on-rxonly", "transmits on receive-only " + ID(t));
        if (x && x->IsTXOnly()) add("rx-on-txonly", "receives on transmit-only " + ID(x));
        if (t && !Serves(*t, r)) add("not-served", "transmits on " + ID(t) + ", which does not serve it");
        if (x && !Serves(*x, r)) add("not-served", "receives on " + ID(x) + ", which does not serve it");
        if (t && x && t != x && !Fast(t, x))
            add("tx-rx-not-fast", "transmits on " + ID(t) + " and receives on " + ID(x) + " without a fast transition");
    }
    AddConflicts(faults);
    return faults;
}

void ReferenceAvailability(CAntenna& a, CRadio& radio, int32_t& tx, int32_t& rx) {
    tx = rx = 0;
    if (radio.IsSameBandBlocked()) return;
    // Every conflict test scans every radio, as before the engine kept an index of them.
    theAntennas.SetBlockerIndex(false);
    struct IndexBackOn {
        ~IndexBackOn() { theAntennas.SetBlockerIndex(true); }
    } backOn;
    CAntenna* t = radio.GetTXAntenna();
    CAntenna* x = radio.GetRXAntenna();
    const bool shared = a.IsSystemShared();
    if (!radio.IsSubReceiver() && !radio.IsAltReceiver()) {
        tx = a.IsRXOnly() ? 0 : t && IsPartOfSelection(a.StandIn(radio), *t) ? 2 : 1;
        if (tx == 1 && shared && (!t || t->GetSystem() != a.GetSystem()) && (a.IsRXOnly() || !a.IsShareable())) tx = 0;
        if (tx == 1 && !theAntennas.Select(&radio, &a, x, true, true, false, false, 0)) {
            if (a.IsTXOnly() || !theAntennas.Select(&radio, &a, &a, true, true, false, false, 0)) tx = 0;
        }
    }
    if (!radio.IsAltReceiver() || radio.GetAltMainRadio()->IsAltActive()) {
        rx = a.IsTXOnly() ? 0 : x && IsPartOfSelection(a.StandIn(radio), *x) ? 2 : 1;
        if (rx == 1 && shared && (!x || x->GetSystem() != a.GetSystem()) && (a.IsTXOnly() || !a.IsShareable())) rx = 0;
        if (rx == 1 && !theAntennas.Select(&radio, t, &a, true, true, false, false, 0)) rx = 0;
    }
    if (shared && a.IsEnabled() && ((t && t->GetSystem() == a.GetSystem()) || (x && x->GetSystem() == a.GetSystem())) &&
        (tx != 0 || rx != 0)) {
        if (tx == 0 && !a.IsRXOnly() && !radio.IsSubReceiver() && !radio.IsAltReceiver()) tx = 1;
        if (rx == 0 && !a.IsTXOnly()) rx = 1;
    }
}

std::string FindButtonMismatch(CRadio& radio) {
    // The buttons of a radio are asked for together, as a State message does; the reference
    // afterwards.
    std::vector<std::pair<int32_t, int32_t>> shown(theAntennas.GetCount());
    for (int i = 0; i < theAntennas.GetCount(); ++i) theAntennas.GetAt(i)->GetAvailability(radio, shown[i].first, shown[i].second);
    for (int i = 0; i < theAntennas.GetCount(); ++i) {
        CAntenna& a = *theAntennas.GetAt(i);
        const int32_t tx = shown[i].first, rx = shown[i].second;
        int32_t refTX = -1, refRX = -1;
        ReferenceAvailability(a, radio, refTX, refRX);
        if (tx != refTX || rx != refRX)
            return Name(radio) + " antenna " + std::to_string(a.GetID()) + ": " + std::to_string(tx) + "/" +
                   std::to_string(rx) + ", a selection says " + std::to_string(refTX) + "/" + std::to_string(refRX);
    }
    return "";
}

}  // namespace testsupport
