// Test helper: long random runs of the antenna selection engine. A seed's station is either
// drawn from the whole station-file grammar (StationDraw.h) or built from one template that has
// every sharing rule in it (alternates, overrides, combined antennas, shared transmit
// antennas with every kind of inhibit, fast transitions, a sub-receiver and an alternate
// receiver, scenarios, a shared system turned by an electrical rotator and every operator
// function), antennas that serve only some radios or a second band. Each step is a frequency
// change (in a band, on a band edge or, often, outside every band of a radio; one radio of some
// runs never gets one), an antenna command, a function press, a turn of the electrical rotator
// or a press of a button in one of the forms a client sends; on a drawn station also position
// commands, remove presses, and function presses as a client makes them (the state its button
// shows); on a wide one frequencies mostly as a client's "Radio" message and presses mostly
// plain clicks. Check says what does not hold afterwards.
//
//   testsupport::EngineRandomRun run(seed, testsupport::EngineRandomRun::KindOf(seed));
//   for (int i = 0; i < 1000; ++i) { run.Step(); ASSERT_EQ(run.Check(), ""); }
//
// Loads the station into the global model and plugs its own fakes into the engine's seams
// (the scenarios and functions plug themselves in when loaded); one run at a time.
#pragma once

#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "server/testsupport/StationDraw.h"

class CAntenna;
class CRadio;

namespace testsupport {

class LogCapture;
class SwitchBox;

class EngineRandomRun {
public:
    /// Where a run's station comes from: the template (its steps and checks as they always
    /// were, so that a seed replays the same run), the station-file grammar (its frequencies
    /// each for one radio, as they were), or the grammar's wide stations (StationDraw.h), whose
    /// frequencies come mostly as a client's "Radio" message, which the receivers that follow
    /// a main radio take too.
    enum class Station { Template, Drawn, Wide };
    /// The kind of station a long run gives a seed: one seed in eight the template, one in four
    /// (1, 5, 9 …) the grammar as first drawn, the rest wide.
    static Station KindOf(unsigned seed) {
        return seed % 8 == 0 ? Station::Template : seed % 4 == 1 ? Station::Drawn : Station::Wide;
    }

    /// With offerSwitch, a share of the drawn stations puts its main radios on a switch box
    /// (StationDraw.h), driven by the server's switch driver; what the driver writes goes to
    /// the Emulator's firmware after every step, and Check adds what the box breaks
    /// (SwitchBox.h). The engine's steps are those of the same seed without the offer.
    EngineRandomRun(unsigned seed, Station kind, bool offerSwitch = false);
    ~EngineRandomRun();
    EngineRandomRun(const EngineRandomRun&) = delete;
    EngineRandomRun& operator=(const EngineRandomRun&) = delete;

    /// The station loaded without a configuration error; otherwise the load's log.
    bool Loaded() const { return m_loaded; }
    const std::string& LoadLog() const { return m_loadLog; }

    /// One random step; returns what it did, for failure messages.
    std::string Step();
    /// What does not hold after the last step, one line each, "kind: what" with a short fixed
    /// label for the kind of promise broken; empty when everything holds:
    /// client updates released, no shared-system hold left, no radio kept off a band nobody
    /// transmits on, every radio's antennas serve it
    /// and may be used together (the "Fast" lists), no two radios on conflicting antennas (in
    /// band or not), the buttons of a radio show what a selection would do, a press by any
    /// radio (out of band, a sub-receiver or an alternate receiver too) takes effect on each
    /// side its button shows available, and a press that picks a side shown 0 alone leaves that
    /// side as it was (outside shared systems), and on top the promises of FindSafetyFaults and,
    /// after a press of RXTX shown available, receiving on the transmit antenna.
    std::string Check();

    /// Every radio's state, one line each (frequency, antennas by ID, out of band, blocked), for
    /// tracing a fault.
    static std::string Radios();

    /// The run's station has a switch box.
    bool HasSwitch() const { return m_box != nullptr; }
    /// Antenna commands the box has been given.
    long SwitchCommands() const;
    /// Clicks of both sides of a button, each side shown available, where the radio could hold
    /// the two sides only apart (the antenna transmits only through one equivalent and receives
    /// only through another, never together) and the click took the receive side. A button shows
    /// each side alone, so both cells tell the truth for a press of that side; such a click is
    /// counted here, not judged a fault.
    long HeldApart() const { return m_heldApart; }

    /// The configuration text of a seed's station.
    static std::string StationText(unsigned seed, Station kind, bool withSwitch = false);

private:
    struct Seams;
    std::unique_ptr<Seams> m_seams;
    std::mt19937 m_rng;
    Station m_kind;
    bool m_loaded = false;
    uint64_t m_safetyMoves = 0;   // the engine's last-check moves counted so far
    uint64_t m_safetyDifferences = 0;   // its looks that differed from the whole scan, so far
    std::unique_ptr<LogCapture> m_log;   // the engine's error lines since the last check
    std::string m_loadLog;
    int m_withoutFrequency;     // a radio (index) never given a frequency, or -1
    std::vector<Band> m_bands;  // a drawn station's bands
    std::vector<int32_t> m_outside;  // frequencies outside all of them
    int m_electrical = -1;      // the electrical rotator's ID, or -1
    std::vector<std::pair<int32_t, int32_t>> m_cursors;  // each radio's relative-antenna cursor
    std::vector<std::pair<int, int32_t>> m_firstFrequencies;  // the first steps, last first: radio, kHz
    std::string m_stepFault;    // what the last step did not do that its button showed, for Check
    long m_heldApart = 0;       // clicks of both sides held only apart, so far
    std::unique_ptr<SwitchBox> m_box;  // the switch box, when the station has one
    std::string m_boxFaults;    // what the box broke since the last check
    int Pick(int n);
    std::string StepTemplate();
    std::string StepDrawn();
    std::string Frequency(CRadio* radio);
    /// The radio to f: alone (as a logger's frequency), or as the server takes a client's
    /// "Radio" message (with the receivers that follow the radio).
    std::string Tune(CRadio* radio, int32_t f, bool asClient);
    std::string Commands(CRadio* radio);
    std::string PositionCommand(CRadio* radio);
    std::string PressFunction(CRadio* radio);
    std::string PressButton();
};

/// What a radio has on a side is a combined antenna with the antenna, or one of its
/// alternates, among its parts: the combination search lets an equivalent stand in for a member
/// of the set asked, the antenna pressed too, so a press that lands there did what its button
/// showed. False for a side or an antenna that is none.
bool CombinedThrough(const CAntenna* side, const CAntenna* antenna);

}  // namespace testsupport
