// One transceiver of the station, named by its station/radio pair: how it is wired to the
// switches, how it must be protected from the other radios, how it relates to them (partner,
// sub-receiver, alternate receiver) and which relays it drives by frequency. Built from one
// element of the "Radios" section on the user-interface thread and owned by theRadios for the
// whole run; after loading only the worker thread touches it.
#pragma once

#include <climits>
#include <cstdint>
#include <vector>

#include "server/model/CAntennaSlot.h"

class JsonValue;
class CAntenna;
class CAntennaSystem;
class CRelativeAntenna;

/// A reference to a station/radio as the configuration writes it.
class CStationRadio {
public:
    /// Reads "Station" and "Radio"; any other key logs unknownFormat (a format with one %s).
    CStationRadio(const JsonValue* object, const char* unknownFormat);
    CStationRadio(int32_t station, int32_t radio) : m_station(station), m_radio(radio) {}

    int32_t GetStation() const { return m_station; }
    int32_t GetRadio() const { return m_radio; }

private:
    int32_t m_station = -1;
    int32_t m_radio = -1;
};

/// One connection of the radio to a switch port.
class CSwitchPort {
public:
    explicit CSwitchPort(const JsonValue* object);

    int32_t GetSwitch() const { return m_switch; }
    int32_t GetPort() const { return m_port; }

private:
    int32_t m_switch = -1;
    int32_t m_port = -1;        // "Port" or "Radio"
};

/// One alternate-antenna rule.
class CRadioAlternate {
public:
    explicit CRadioAlternate(const JsonValue* object);

    int32_t GetUpper() const { return m_upper; }
    int32_t GetLower() const { return m_lower; }
    const std::vector<int32_t>& GetOtherAntennas() const { return m_otherAntennas; }
    const std::vector<int32_t>& GetThisAntennas() const { return m_thisAntennas; }
    int32_t GetAntennaID() const { return m_antennaID; }
    CAntenna* GetAntenna() const { return m_antenna; }
    void SetAntenna(CAntenna* antenna) { m_antenna = antenna; }

private:
    int32_t m_upper = -1;
    int32_t m_lower = -1;
    std::vector<int32_t> m_otherAntennas;   // antenna IDs
    std::vector<int32_t> m_thisAntennas;    // antenna IDs
    int32_t m_antennaID = -1;
    CAntenna* m_antenna = nullptr;
};

/// One frequency-dependent relay entry.
class CRadioRelays {
public:
    explicit CRadioRelays(const JsonValue* object);

    int32_t GetUpper() const { return m_upper; }
    int32_t GetLower() const { return m_lower; }
    bool Covers(int32_t frequency) const { return m_lower <= frequency && frequency <= m_upper; }
    const std::vector<int32_t>& GetSet() const { return m_set; }
    const std::vector<int32_t>& GetReset() const { return m_reset; }
    const std::vector<int32_t>& GetExtra() const { return m_extra; }

private:
    int32_t m_upper = INT32_MAX;
    int32_t m_lower = -1;
    std::vector<int32_t> m_set;
    std::vector<int32_t> m_reset;
    std::vector<int32_t> m_extra;
};

class CRadio {
public:
    static constexpr int32_t kNone = INT32_MIN;   ///< no sub-receiver / alternate receiver

    /// A record filled from an object node; null, a non-object or an empty object gives all
    /// defaults (station 1, radio 1).
    explicit CRadio(const JsonValue* object);
    CRadio(const CRadio&) = delete;
    CRadio& operator=(const CRadio&) = delete;

    bool Matches(int32_t station, int32_t radio) const {
        return m_station == station && m_radio == radio;
    }

    /// Post-load check of this record: resolves every reference, binds sub-receiver and
    /// alternate receiver, checks the alternate rules and the relays. Logs every fault; false
    /// when any failed.
    bool Resolve();
    /// Makes partnerships mutual; false (logged) when a radio would get two partners.
    bool ResolvePartners();

    /// Whether this radio and another inhibit each other; frequency 0 means this radio's own.
    bool IsInhibitedWith(const CRadio& other, int32_t frequency) const;
    /// The buss number is among the radio's inhibit busses.
    bool HasInhibitBuss(int32_t buss) const;
    /// The frequency is not 0, the transmit serving range is known and holds it.
    bool TXRangeContains(int32_t frequency) const;

    // Configuration.
    int32_t GetStation() const { return m_station; }
    int32_t GetRadio() const { return m_radio; }
    bool IsInterrupt() const { return m_interrupt; }
    bool UsesMainFrequency() const { return m_useMainFreq; }
    bool PersistsSubReceiver() const { return m_persistSubReceiver; }
    bool IsOutOfBandInhibit() const { return m_outOfBand; }
    int32_t GetReceiveDelay() const { return m_receiveDelay; }
    bool IsInhibitOnlyOnTransmit() const { return m_inhibitOnlyOnTransmit; }
    int GetSwitchPortCount() const { return static_cast<int>(m_switchPorts.size()); }
    int32_t GetSwitchAt(int i) const { return m_switchPorts[i].GetSwitch(); }
    int32_t GetSwitchPortAt(int i) const { return m_switchPorts[i].GetPort(); }
    int GetInhibitBussCount() const { return static_cast<int>(m_inhibitBusses.size()); }
    int32_t GetInhibitBussAt(int i) const { return m_inhibitBusses[i]; }
    /// How many times the operator functions changed the inhibit busses since the start.
    uint32_t GetInhibitBussChanges() const { return m_inhibitBussChanges; }
    int GetAlternateRuleCount() const { return static_cast<int>(m_alternates.size()); }
    const CRadioAlternate& GetAlternateRuleAt(int i) const { return m_alternates[i]; }
    int GetRelaysCount() const { return static_cast<int>(m_relays.size()); }
    const CRadioRelays& GetRelaysAt(int i) const { return m_relays[i]; }

    // Resolved after loading.
    int32_t GetIndex() const { return m_index; }
    void SetIndex(int32_t index) { m_index = index; }
    int GetAlwaysCount() const { return static_cast<int>(m_resolvedAlways.size()); }
    CRadio* GetAlwaysAt(int i) const { return m_resolvedAlways[i]; }
    int GetSameBandCount() const { return static_cast<int>(m_resolvedSameBand.size()); }
    CRadio* GetSameBandAt(int i) const { return m_resolvedSameBand[i]; }
    int GetPartnerCount() const { return static_cast<int>(m_resolvedPartners.size()); }
    CRadio* GetPartnerAt(int i) const { return m_resolvedPartners[i]; }
    int GetAltActiveCount() const { return static_cast<int>(m_resolvedAltActives.size()); }
    CRadio* GetAltActiveAt(int i) const { return m_resolvedAltActives[i]; }
    CRadio* GetSubReceiver() const { return m_subReceiver; }
    CRadio* GetAltReceiver() const { return m_altReceiver; }
    CRadio* GetMainRadio() const { return m_mainRadio; }
    CRadio* GetAltMainRadio() const { return m_altMainRadio; }
    bool IsSubReceiver() const { return m_mainRadio != nullptr; }
    bool IsAltReceiver() const { return m_altMainRadio != nullptr; }
    CRelativeAntenna* GetRelativeAntenna() const { return m_relativeAntenna; }
    int32_t GetRelaysWindowLower() const { return m_relaysWindowLower; }
    int32_t GetRelaysWindowUpper() const { return m_relaysWindowUpper; }

    // Run-time state the engine keeps (the engine's own operations come with it).
    int32_t GetFrequency() const { return m_frequency; }
    void SetFrequency(int32_t frequency) { m_frequency = frequency; }
    int32_t GetTXLower() const { return m_txLower; }
    int32_t GetTXUpper() const { return m_txUpper; }
    /// The serving range of the transmit antenna; 0, 0 while there is none.
    void SetTXRange(int32_t lower, int32_t upper) { m_txLower = lower; m_txUpper = upper; }


    // --- Engine run-time state (worker thread only) ---

    /// The part of the run-time state that a trial selection may change and must put back: the
    /// three slots, previous antennas, flags and the band segment. A plain value.
    struct RunState {
        CAntennaSlot tx, rx, alt;
        CAntenna* previousTX = nullptr;
        CAntenna* previousRX = nullptr;
        CAntenna* lastRXWithoutTX = nullptr;   ///< RX antenna chosen while there was no TX
        CAntenna* lastAltRX = nullptr;         ///< last RX antenna of an alternate receiver
        bool sameBandBlocked = false;
        bool outOfBand = false;
        bool outOfBandChanged = false;
        bool hideAlt = false;
        int32_t segmentLower = 0;
        int32_t segmentUpper = 0;
        int32_t frequency = 0;
        bool txConflict = false, rxConflict = false;
        bool previousTXConflict = false, previousRXConflict = false;
    };
    /// A full copy of the run state, and putting one back (trial moves of other radios).
    RunState SaveRunState() const;
    void RestoreRunState(const RunState& state);

    CAntenna* GetTXAntenna() const { return m_run.tx.antenna; }
    CAntenna* GetRXAntenna() const { return m_run.rx.antenna; }
    CAntenna* GetAltAntenna() const { return m_run.alt.antenna; }
    int32_t GetRXLower() const { return m_run.rx.lower; }
    int32_t GetRXUpper() const { return m_run.rx.upper; }
    int32_t GetAltLower() const { return m_run.alt.lower; }
    int32_t GetAltUpper() const { return m_run.alt.upper; }
    int32_t GetTXControlIndex() const { return m_run.tx.controlIndex; }
    int32_t GetRXControlIndex() const { return m_run.rx.controlIndex; }
    int32_t GetAltControlIndex() const { return m_run.alt.controlIndex; }
    /// Antenna indices of the slots, -1 for none.
    int32_t GetTXIndex() const;
    int32_t GetRXIndex() const;
    bool IsTXChanged() const { return m_run.tx.changed; }
    bool IsRXChanged() const { return m_run.rx.changed; }
    bool IsAltChanged() const { return m_run.alt.changed; }
    void ClearSelectionChanged() { m_run.tx.changed = m_run.rx.changed = false; }
    void ClearAltChanged() { m_run.alt.changed = false; m_inhibitsChanged = false; }
    bool HidesAltAntenna() const { return m_run.hideAlt; }
    /// Direct writes of the slot antennas only (no range, history or change flag): the swap
    /// function clears them so two radios do not block each other.
    void SetTXAntenna(CAntenna* antenna) {
        m_run.tx.antenna = antenna;
        ++s_selectionEpoch;
    }
    void SetRXAntenna(CAntenna* antenna) {
        m_run.rx.antenna = antenna;
        ++s_selectionEpoch;
    }
    /// Counts every change of any radio's transmit or receive antenna, shared-system holds and
    /// out-of-band flag (and every radio made): what the engine works out from the selections
    /// of all radios stays valid while it is the same.
    static uint64_t GetSelectionEpoch() { return s_selectionEpoch; }
    CAntenna* GetPreviousTX() const { return m_run.previousTX; }
    CAntenna* GetPreviousRX() const { return m_run.previousRX; }
    CAntenna* GetLastRXWithoutTX() const { return m_run.lastRXWithoutTX; }
    CAntenna* GetLastAltRX() const { return m_run.lastAltRX; }
    void SetLastAltRX(CAntenna* antenna) { m_run.lastAltRX = antenna; }
    void Store() { m_run.tx.stored = m_run.tx.antenna; m_run.rx.stored = m_run.rx.antenna; }
    CAntenna* GetStoredTX() const { return m_run.tx.stored; }
    CAntenna* GetStoredRX() const { return m_run.rx.stored; }
    /// No antenna in the slot, or its shared system is held for a pending move.
    bool IsTXHeld() const { return !m_run.tx.antenna || m_run.tx.heldSystem; }
    bool IsRXHeld() const { return !m_run.rx.antenna || m_run.rx.heldSystem; }

    bool IsSameBandBlocked() const { return m_run.sameBandBlocked; }
    void SetSameBandBlocked(bool on) { m_run.sameBandBlocked = on; }
    bool IsOutOfBand() const { return m_run.outOfBand; }
    bool IsOutOfBandChanged() const { return m_run.outOfBandChanged; }
    void SetOutOfBand(bool on);
    void ClearOutOfBandChanged() { m_run.outOfBandChanged = false; }
    /// Out of band and the frequency lies outside the TX slot's range.
    bool IsOutsideTXRange() const;
    int32_t GetSegmentLower() const { return m_run.segmentLower; }
    int32_t GetSegmentUpper() const { return m_run.segmentUpper; }
    void SetSegmentLower(int32_t f) { m_run.segmentLower = f; }
    void SetSegmentUpper(int32_t f) { m_run.segmentUpper = f; }

    /// The other's TX serving range contains this radio's frequency.
    bool IsOnSameBandAs(const CRadio& other) const { return other.TXRangeContains(m_frequency); }
    /// The main radio has active alternate receivers (its resolved alternate actives).
    bool IsAltActive() const { return !m_resolvedAltActives.empty(); }

    // Shared-TX conflict marks.
    void SaveConflicts();
    void MarkTXConflict() { m_run.txConflict = true; }
    void MarkRXConflict() { m_run.rxConflict = true; }
    bool GetTXConflictMark() const { return m_run.txConflict; }
    bool GetRXConflictMark() const { return m_run.rxConflict; }
    bool IsTXConflictMarkChanged() const { return m_run.txConflict != m_run.previousTXConflict; }
    bool IsRXConflictMarkChanged() const { return m_run.rxConflict != m_run.previousRXConflict; }

    // Inhibit lists, relays, TR state.
    const std::vector<CRadio*>& GetAppliedInhibits() const { return m_appliedInhibits; }
    const std::vector<CRadio*>& GetPendingInhibits() const { return m_pendingInhibits; }
    void AddPendingInhibit(CRadio* radio) { m_pendingInhibits.push_back(radio); }
    bool IsInhibitListChanged() const { return m_inhibitsChanged; }
    bool AreRelaysChanged() const { return m_relaysChanged; }
    void ClearRelaysChanged() { m_relaysChanged = false; }
    const CRadioRelays* GetCurrentRelays() const { return m_currentRelays; }
    const std::vector<int32_t>* GetSetRelays() const { return m_currentRelays ? &m_currentRelays->GetSet() : nullptr; }
    const std::vector<int32_t>* GetResetRelays() const { return m_currentRelays ? &m_currentRelays->GetReset() : nullptr; }
    const std::vector<int32_t>* GetExtraRelays() const { return m_currentRelays ? &m_currentRelays->GetExtra() : nullptr; }
    const std::vector<int32_t>& GetFunctionExtraRelays() const { return m_extraRelays; }
    bool HasExtraRelay(int32_t relay) const;
    void AddExtraRelay(int32_t relay);
    void RemoveExtraRelay(int32_t relay);
    int32_t GetTRState() const { return m_trState; }
    /// Stores a new state and tells every client; the same state again does nothing.
    void SetTRState(int32_t state);

    // The operations of the engine on this record.
    /// Records a new selection at the stored frequency (slots, ranges, previous antennas, change
    /// flags). Rotator users are worked out by the engine from the committed selections.
    void SetSelection(CAntenna* tx, CAntenna* rx);
    /// Chooses the relays entry for a new frequency and drives the switches when it changes.
    void UpdateRelaysForFrequency(int32_t frequency);
    void AddAltActive(const std::vector<CRadio*>& radios);
    void RemoveAltActive(const std::vector<CRadio*>& radios);
    /// The alternate-antenna rules, evaluated before every switch update.
    void UpdateAlternates();
    /// The pending inhibit list becomes the applied one; the partner fall-back.
    void ApplyPendingChanges();
    /// InhibitBuss and partner lists changed by the operator functions.
    void AddInhibitBuss(int32_t buss);
    void RemoveInhibitBuss(int32_t buss);
    void AddPartner(CRadio* radio);
    void RemovePartner(CRadio* radio);
    bool HoldSystem(CAntennaSystem* system, bool sharedMembersOnly = false);
    void ReleaseHeldSystem(CAntennaSystem* system);
    void ForgetSystem(CAntennaSystem* system);
    void ReselectInSystem(CAntennaSystem* system, bool moveTX, bool moveRX);

private:
    void ResolveRadios(const std::vector<CStationRadio>& entries, std::vector<CRadio*>& resolved,
                       const char* missingFormat, const char* selfFormat, bool& ok);
    void ResolveSubReceiver(bool& ok);
    void ResolveAltReceiver(bool& ok);
    void ResolveAlternates(bool& ok);
    void CheckRelays(bool& ok);

    // Configuration, in the order of the file's keys.
    int32_t m_station = 1;
    int32_t m_radio = 1;
    bool m_interrupt = false;
    std::vector<CStationRadio> m_always;
    std::vector<CStationRadio> m_sameBand;
    std::vector<CRadioAlternate> m_alternates;
    std::vector<CStationRadio> m_partners;
    int32_t m_subReceiverNumber = kNone;
    bool m_useMainFreq = false;
    bool m_persistSubReceiver = false;
    int32_t m_altReceiverNumber = kNone;
    std::vector<CStationRadio> m_altActives;
    std::vector<CRadioRelays> m_relays;
    bool m_outOfBand = false;
    std::vector<CSwitchPort> m_switchPorts;
    int32_t m_receiveDelay = -1;
    std::vector<int32_t> m_inhibitBusses;
    uint32_t m_inhibitBussChanges = 0;
    bool m_inhibitOnlyOnTransmit = false;

    // Resolved after loading.
    int32_t m_index = -1;
    std::vector<CRadio*> m_resolvedAlways;
    std::vector<CRadio*> m_resolvedSameBand;
    std::vector<CRadio*> m_resolvedPartners;
    std::vector<CRadio*> m_resolvedAltActives;
    CRadio* m_subReceiver = nullptr;
    CRadio* m_altReceiver = nullptr;
    CRadio* m_mainRadio = nullptr;
    CRadio* m_altMainRadio = nullptr;
    CRelativeAntenna* m_relativeAntenna = nullptr;
    int32_t m_relaysWindowLower = -1;
    int32_t m_relaysWindowUpper = INT32_MAX;

    // Run-time.
    int32_t m_frequency = 0;
    int32_t m_txLower = 0;
    int32_t m_txUpper = 0;
    RunState m_run;
    std::vector<CRadio*> m_appliedInhibits;
    std::vector<CRadio*> m_pendingInhibits;
    bool m_inhibitsChanged = false;
    const CRadioRelays* m_currentRelays = nullptr;
    std::vector<int32_t> m_extraRelays;       // ascending
    bool m_relaysChanged = false;
    int32_t m_trState = 0;
    static inline uint64_t s_selectionEpoch = 0;
};
