// The handlers of the operator functions: one CUFunc object per function definition, created
// by name after loading (CFunction::CreateHandler) and owned by that definition for the whole
// run. The constructors take the definition's integer and string parameters, look up what they
// name and log what they cannot use; a handler whose parameters were refused stays inert.
// Pressing a button (Execute) and the state shown for it (GetState) run on the worker thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class CAntenna;
class CAntennaSystem;
class CRadio;
class CScenario;

/// Function states: what a button shows, and what a client's "Function" message carries.
enum MsgFunctionChange : int32_t {
    FUNCTION_UNAVAILABLE = 0,   ///< the function cannot act now
    FUNCTION_OFF = 1,           ///< available and off
    FUNCTION_ON = 2,            ///< on
};

using IntParams = std::vector<int32_t>;
using StringParams = std::vector<std::string>;

class CUFunc {
public:
    virtual ~CUFunc() = default;
    /// The kind name as the configuration writes it under "Name".
    virtual const char* GetName() const = 0;
    /// The button toggles between off and on.
    virtual bool IsAlternate() const { return false; }
    /// The button acts once per press.
    virtual bool IsMomentary() const { return false; }
    /// Carries out a press with the state the button showed and the sender's station/radio
    /// (-1 when absent).
    virtual void Execute(int32_t state, int32_t station, int32_t radio) {}
    /// The state to show to a station/radio.
    virtual void GetState(CRadio* radio, int32_t& state) { state = FUNCTION_UNAVAILABLE; }
    /// Told after the engine committed selections: a handler whose state query switches
    /// something (a relay bound to a radio's antennas) runs it here, so that the switching does
    /// not wait for a client to ask.
    virtual void OnSelectionsCommitted() {}
};

/// "AntennaSwap": exchanges the antennas of two station/radios.
class CUFuncSwap : public CUFunc {
public:
    CUFuncSwap(const IntParams& ints, const StringParams& strings);
    const char* GetName() const override { return "AntennaSwap"; }
    bool IsMomentary() const override { return true; }
    void Execute(int32_t state, int32_t station, int32_t radio) override;
    void GetState(CRadio* radio, int32_t& state) override;

private:
    CRadio* m_a = nullptr;
    CRadio* m_b = nullptr;
};

/// "RXTX": receive on the transmit antenna.
class CUFuncRXTX : public CUFunc {
public:
    CUFuncRXTX(const IntParams&, const StringParams&) {}
    const char* GetName() const override { return "RXTX"; }
    bool IsMomentary() const override { return true; }
    void Execute(int32_t state, int32_t station, int32_t radio) override;
    void GetState(CRadio* radio, int32_t& state) override;
};

/// "Store": keeps a radio's antenna pair.
class CUFuncStore : public CUFunc {
public:
    CUFuncStore(const IntParams&, const StringParams&) {}
    const char* GetName() const override { return "Store"; }
    bool IsMomentary() const override { return true; }
    void Execute(int32_t state, int32_t station, int32_t radio) override;
    void GetState(CRadio* radio, int32_t& state) override;
};

/// "Recall": restores the stored pair.
class CUFuncRecall : public CUFunc {
public:
    CUFuncRecall(const IntParams&, const StringParams&) {}
    const char* GetName() const override { return "Recall"; }
    bool IsMomentary() const override { return true; }
    void Execute(int32_t state, int32_t station, int32_t radio) override;
    void GetState(CRadio* radio, int32_t& state) override;
};

/// "Share": switches an antenna system between shared and split.
class CUFuncShare : public CUFunc {
public:
    CUFuncShare(const IntParams& ints, const StringParams& strings);
    const char* GetName() const override { return "Share"; }
    void Execute(int32_t state, int32_t station, int32_t radio) override;
    void GetState(CRadio* radio, int32_t& state) override;

private:
    CAntennaSystem* m_system = nullptr;
    /// Advances counter (start at -1) to the next split candidate that covers the radio: the
    /// split antennas, the system's additive, then exclusive antennas, then every antenna.
    CAntenna* NextCandidate(CRadio& radio, int& counter) const;
    void Share(CRadio* user, CAntenna* reference);
    void Split(CRadio* reference, const std::vector<CRadio*>& users);
    void SetMembersShared(bool shared);

    std::vector<int32_t> m_splitAntennas;   // antenna IDs
};

/// "Relay": switches a common relay, optionally bound to a radio's antennas.
class CUFuncRelay : public CUFunc {
public:
    CUFuncRelay(const IntParams& ints, const StringParams& strings);
    const char* GetName() const override { return "Relay"; }
    bool IsAlternate() const override { return true; }
    void Execute(int32_t state, int32_t station, int32_t radio) override;
    void GetState(CRadio* radio, int32_t& state) override;
    void OnSelectionsCommitted() override;

private:
    int32_t m_relay = -1;
    CRadio* m_radio = nullptr;
    std::vector<CAntenna*> m_antennas;
    bool m_dropped = false;
    bool m_matchTX = false;
    bool m_matchRX = false;
    bool m_setAgain = false;
};

/// "Extra": adds an extra relay to a radio, optionally transferring between two radios.
class CUFuncExtra : public CUFunc {
public:
    CUFuncExtra(const IntParams& ints, const StringParams& strings);
    const char* GetName() const override { return "Extra"; }
    bool IsAlternate() const override { return true; }
    void Execute(int32_t state, int32_t station, int32_t radio) override;
    void GetState(CRadio* radio, int32_t& state) override;
    void OnSelectionsCommitted() override;

private:
    bool TransferPossible() const;

    CRadio* m_radio = nullptr;
    CRadio* m_transferRadio = nullptr;
    int32_t m_relay = -1;
    bool m_transfer = false;
};

/// "Inhibit": adds an inhibit buss to a radio.
class CUFuncInhibit : public CUFunc {
public:
    CUFuncInhibit(const IntParams& ints, const StringParams& strings);
    const char* GetName() const override { return "Inhibit"; }
    bool IsAlternate() const override { return true; }
    void Execute(int32_t state, int32_t station, int32_t radio) override;
    void GetState(CRadio* radio, int32_t& state) override;

private:
    CRadio* m_radio = nullptr;
    int32_t m_buss = -1;
};

/// "Partner": pairs two radios.
class CUFuncPartner : public CUFunc {
public:
    CUFuncPartner(const IntParams& ints, const StringParams& strings);
    const char* GetName() const override { return "Partner"; }
    bool IsAlternate() const override { return true; }
    void Execute(int32_t state, int32_t station, int32_t radio) override;
    void GetState(CRadio* radio, int32_t& state) override;

private:
    CRadio* m_a = nullptr;
    CRadio* m_b = nullptr;
};

/// "AltActive": activates alternate receivers of a main radio.
class CUFuncAltActive : public CUFunc {
public:
    CUFuncAltActive(const IntParams& ints, const StringParams& strings);
    const char* GetName() const override { return "AltActive"; }
    bool IsAlternate() const override { return true; }
    void Execute(int32_t state, int32_t station, int32_t radio) override;
    void GetState(CRadio* radio, int32_t& state) override;

private:
    CRadio* m_main = nullptr;
    std::vector<CRadio*> m_receivers;
};

/// "Scenario": switches scenarios by hand; a toggle over exactly two scenarios, a step
/// through more than two.
class CUFuncScenario : public CUFunc {
public:
    CUFuncScenario(const IntParams& ints, const StringParams& strings);
    const char* GetName() const override { return "Scenario"; }
    bool IsAlternate() const override { return m_scenarios.size() == 2; }
    bool IsMomentary() const override { return m_scenarios.size() > 2; }
    void Execute(int32_t state, int32_t station, int32_t radio) override;
    void GetState(CRadio* radio, int32_t& state) override;

private:
    /// Enables the scenario by hand: its conflicts go off, then the antennas follow.
    void Enable(CScenario& scenario);

    std::vector<CScenario*> m_scenarios;
};
