// One transceiver of the station, named by its station/radio pair: how it is wired to the
// switches, how it must be protected from the other radios, how it relates to them (partner,
// sub-receiver, alternate receiver) and which relays it drives by frequency. Built from one
// element of the "Radios" section on the user-interface thread and owned by theRadios for the
// whole run; after loading only the worker thread touches it.
#pragma once

#include <climits>
#include <cstdint>
#include <vector>

class JsonValue;
class CAntenna;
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
};
