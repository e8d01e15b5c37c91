// Test helper: long random runs of the antenna selection engine on a generated station that
// has every sharing rule in it (alternates, overrides, combined antennas, shared transmit
// antennas with every kind of inhibit, fast transitions, a sub-receiver and an alternate
// receiver, scenarios, a shared system turned by an electrical rotator and every operator
// function), antennas that serve only some radios or a second band. Each step is a frequency
// change (in a band, on a band edge or, often, outside every band of a radio; one radio of some
// runs never gets one), an antenna command, a function press, a turn of the electrical rotator
// or a press of a button in one of the forms a client sends; Check says what does not hold
// afterwards.
//
//   testsupport::EngineRandomRun run(seed);
//   for (int i = 0; i < 1000; ++i) { run.Step(); ASSERT_EQ(run.Check(), ""); }
//
// Loads the station into the global model and plugs its own fakes into the engine's seams
// (the scenarios and functions plug themselves in when loaded); one run at a time.
#pragma once

#include <memory>
#include <random>
#include <string>

namespace testsupport {

class EngineRandomRun {
public:
    explicit EngineRandomRun(unsigned seed);
    ~EngineRandomRun();
    EngineRandomRun(const EngineRandomRun&) = delete;
    EngineRandomRun& operator=(const EngineRandomRun&) = delete;

    /// The station loaded without a configuration error; otherwise the load's log.
    bool Loaded() const { return m_loaded; }
    const std::string& LoadLog() const { return m_loadLog; }

    /// One random step; returns what it did, for failure messages.
    std::string Step();
    /// What does not hold after the last step, one line each; empty when everything holds:
    /// client updates released, no shared-system hold left, no radio kept off a band nobody
    /// transmits on, every radio's antennas serve it
    /// and may be used together (the "Fast" lists), no two radios on conflicting antennas (in
    /// band or not), the buttons of a radio show what a selection would do, a press by any
    /// radio (out of band, a sub-receiver or an alternate receiver too) takes effect on each
    /// side its button shows available, and a press that picks a side shown 0 alone leaves that
    /// side as it was (outside shared systems).
    std::string Check();

    /// Every radio's state, one line each (frequency, antennas by ID, out of band, blocked), for
    /// tracing a fault.
    static std::string Radios();

    /// The generated configuration text of a seed.
    static std::string StationText(unsigned seed);

private:
    struct Seams;
    std::unique_ptr<Seams> m_seams;
    std::mt19937 m_rng;
    bool m_loaded = false;
    std::string m_loadLog;
    int m_withoutFrequency;     // a radio (index) never given a frequency, or -1
    std::string m_pressFault;   // a press that did not do what its button showed, for Check
    int Pick(int n);
    std::string PressButton();
};

}  // namespace testsupport
