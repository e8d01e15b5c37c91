// Test harness of the antenna selection engine: loads a configuration text, plugs recording
// fakes into the engine's seams, feeds frequency changes and "Antenna" commands, and reads back
// each radio's antennas, its button availabilities and what the fakes recorded.
//
//   EngineHarness h(Station({Ant(1, "", {{14000, 14350, {{1, 1}, {1, 2}}}})}, 2));
//   h.Freq(1, 1, 14100);
//   EXPECT_EQ(h.TX(1, 1), 1);
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "server/model/CAntennaList.h"
#include "server/engine/CFunction.h"
#include "server/engine/CFunctionList.h"
#include "server/engine/EngineSeams.h"
#include "server/model/CAntenna.h"
#include "server/model/CRadio.h"
#include "server/model/CRadioList.h"
#include "server/model/CRotor.h"
#include "server/model/CRotorList.h"
#include "server/testsupport/ConfigFixture.h"

namespace enginetest {

struct StationRadio {
    int station;
    int radio;
};

/// One control range of an antenna: limits and the station/radios it serves.
struct Range {
    int lower;
    int upper;
    std::vector<StationRadio> radios;
};

/// An antenna entry: ID, further members as JSON text (",\"Conflicts\": [3]"…), ranges.
inline std::string Ant(int id, const std::string& extra, const std::vector<Range>& ranges) {
    std::string s = "{\"ID\": " + std::to_string(id) + extra + ", \"Control\": [";
    for (size_t i = 0; i < ranges.size(); ++i) {
        const Range& r = ranges[i];
        s += (i ? ", " : "") + std::string("{\"LowerFrequency\": ") + std::to_string(r.lower) +
             ", \"UpperFrequency\": " + std::to_string(r.upper) + ", \"Stations\": [";
        for (size_t j = 0; j < r.radios.size(); ++j)
            s += (j ? ", " : "") + std::string("{\"Station\": ") + std::to_string(r.radios[j].station) +
                 ", \"Radio\": " + std::to_string(r.radios[j].radio) + "}";
        s += "]}";
    }
    return s + "]}";
}

/// A radio entry with further members as JSON text.
inline std::string Radio(int station, int radio, const std::string& extra = "") {
    return "{\"Station\": " + std::to_string(station) + ", \"Radio\": " + std::to_string(radio) + extra + "}";
}

/// A whole configuration: antennas, radios and further top-level members.
inline std::string Station(const std::vector<std::string>& antennas, const std::vector<std::string>& radios,
                           const std::string& extra = "") {
    std::string s = "{\"StartZEVORotator\": false" + extra + ", \"Antennas\": [";
    for (size_t i = 0; i < antennas.size(); ++i) s += (i ? ", " : "") + antennas[i];
    s += "], \"Radios\": [";
    for (size_t i = 0; i < radios.size(); ++i) s += (i ? ", " : "") + radios[i];
    return s + "]}";
}

/// Radios 1/1 .. 1/n (one station), the usual case.
inline std::vector<std::string> Radios(int n) {
    std::vector<std::string> list;
    for (int i = 1; i <= n; ++i) list.push_back(Radio(1, i));
    return list;
}

/// Records every call the engine makes through its seams.
struct RecordingSeams : IEngineSwitches, IEngineClients, IEngineRotators, IEngineCommitHook {
    int applyChanges = 0;
    int updates = 0;         // UpdateAll calls that reached the clients (not deferred)
    int deferDepth = 0;
    bool pending = false;
    int commits = 0;         // OnSelectionsCommitted
    int trBroadcasts = 0;
    std::vector<std::pair<int, int>> rotatorUsers;   // (rotator index, users) as reported
    /// Called where an update reaches the clients, as the client list would work out its States.
    std::function<void()> onUpdate;

    void ApplyChanges() override { ++applyChanges; }
    void Defer() override { ++deferDepth; }
    void Release() override {
        if (--deferDepth == 0 && pending) {
            pending = false;
            Sent();
        }
    }
    void UpdateAll() override {
        if (deferDepth) pending = true;
        else Sent();
    }
    void Sent() {
        ++updates;
        if (onUpdate) onUpdate();
    }
    void BroadcastTR(CRadio&) override { ++trBroadcasts; }
    void OnUsersChanged(int32_t rotator, int32_t users, CAntenna*) override { rotatorUsers.push_back({rotator, users}); }
    void OnSelectionsCommitted() override { ++commits; }
    void Reset() {
        applyChanges = updates = commits = trBroadcasts = 0;
        rotatorUsers.clear();
    }
};

class EngineHarness {
public:
    explicit EngineHarness(const std::string& config) {
        result = testsupport::LoadConfigText(config, CLog::kDebug);
        EXPECT_TRUE(result.running) << result.Dump();
        m_log = std::make_unique<testsupport::LogCapture>(CLog::kDebug);   // after the load's own
        engine::SetSwitches(&seams);
        engine::SetClients(&seams);
        engine::SetRotators(&seams);
        engine::SetCommitHook(&seams);
    }
    ~EngineHarness() {
        engine::SetSwitches(nullptr);
        engine::SetClients(nullptr);
        engine::SetRotators(nullptr);
        engine::SetCommitHook(nullptr);
    }
    EngineHarness(const EngineHarness&) = delete;
    EngineHarness& operator=(const EngineHarness&) = delete;

    CRadio* R(int station, int radio) const {
        CRadio* r = theRadios.Find(station, radio);
        EXPECT_NE(r, nullptr) << "no station " << station << " radio " << radio;
        return r;
    }
    void Freq(int station, int radio, int f) { theAntennas.OnFrequencyChange(R(station, radio), f); }
    void Cmd(int station, int radio, std::initializer_list<CAntennaCommand> commands) {
        Cursor& c = CursorOf(station, radio);
        theAntennas.ApplyAntennaCommands(R(station, radio), std::vector<CAntennaCommand>(commands), c.position,
                                         c.range);
    }
    /// A press of a function button as a "Function" message carries it (the state its button
    /// showed, station and radio); false when no function has that ID.
    bool Press(int id, int state, int station, int radio) {
        CFunction* f = theFunctions.Find(id);
        if (f) f->Execute(state, station, radio);
        return f != nullptr;
    }
    /// The state a function's button shows to a radio.
    int FunctionState(int id, int station, int radio) const {
        int32_t state = -1;
        if (const CFunction* f = theFunctions.Find(id)) f->GetState(R(station, radio), state);
        return state;
    }
    /// A selector's plain click on a button available for transmitting only: the transmit code
    /// (select or add), marked as a plain click.
    void Click(int station, int radio, int code, int id) {
        Cursor& c = CursorOf(station, radio);
        theAntennas.ApplyAntennaCommands(R(station, radio), {{code, 0, id}}, c.position, c.range, true);
    }
    /// Transmit on exactly this antenna (TX 2), receive on it too (RX 2).
    void Pick(int station, int radio, int id) { Cmd(station, radio, {{2, 2, id}}); }
    int TX(int station, int radio) const { return Id(R(station, radio)->GetTXAntenna()); }
    int RX(int station, int radio) const { return Id(R(station, radio)->GetRXAntenna()); }
    std::pair<int, int> Pair(int station, int radio) const { return {TX(station, radio), RX(station, radio)}; }
    /// Availability of an antenna's button for a radio: (TX, RX), each 0, 1 or 2.
    std::pair<int, int> Avail(int station, int radio, int id) const {
        CAntenna* a = theAntennas.FindByID(id);
        EXPECT_NE(a, nullptr);
        int32_t tx = -1, rx = -1;
        a->GetAvailability(*R(station, radio), tx, rx);
        return {tx, rx};
    }
    /// Everything the engine keeps per radio, as text, to compare before and after.
    std::string Snapshot() const {
        std::string s;
        for (int i = 0; i < theRadios.GetCount(); ++i) {
            const CRadio* r = theRadios.GetAt(i);
            s += std::to_string(r->GetStation()) + "/" + std::to_string(r->GetRadio()) + " f" +
                 std::to_string(r->GetFrequency()) + " tx" + std::to_string(Id(r->GetTXAntenna())) + "[" +
                 std::to_string(r->GetTXLower()) + "-" + std::to_string(r->GetTXUpper()) + "] rx" +
                 std::to_string(Id(r->GetRXAntenna())) + "[" + std::to_string(r->GetRXLower()) + "-" +
                 std::to_string(r->GetRXUpper()) + "] prev" + std::to_string(Id(r->GetPreviousTX())) + "," +
                 std::to_string(Id(r->GetPreviousRX())) + " ch" + std::to_string(r->IsTXChanged()) +
                 std::to_string(r->IsRXChanged()) + " oob" + std::to_string(r->IsOutOfBand()) + " blk" +
                 std::to_string(r->IsSameBandBlocked()) + " held" + std::to_string(r->IsTXHeld()) +
                 std::to_string(r->IsRXHeld()) + "\n";
        }
        return s;
    }
    /// The switch driver cleared the change flags after sending.
    void ClearChanged() {
        for (int i = 0; i < theRadios.GetCount(); ++i) theRadios.GetAt(i)->ClearSelectionChanged();
    }

    static int Id(const CAntenna* a) { return a ? a->GetID() : -1; }

    testsupport::LoadResult result;
    RecordingSeams seams;
    const std::vector<std::string>& Lines() const { return m_log->Lines(); }

private:
    struct Cursor {
        int station, radio;
        int32_t position = -1, range = -1;
    };
    Cursor& CursorOf(int station, int radio) {
        for (Cursor& c : m_cursors)
            if (c.station == station && c.radio == radio) return c;
        m_cursors.push_back({station, radio});
        return m_cursors.back();
    }
    std::vector<Cursor> m_cursors;
    std::unique_ptr<testsupport::LogCapture> m_log;
};

/// One step of a scenario: 'F' frequency a for station/radio; 'C' antenna command (TX code a,
/// RX code b, antenna c); 'K' a plain click (TX code a, antenna c); 'T' one message that
/// transmits on antenna a and receives on b; 'P' press function a with state b (station/radio
/// of the message); 'D' turn rotator a to direction b; 'A' the alternates of station/radio on,
/// 'I' off again.
struct Op {
    char kind;
    int station, radio;
    int a, b = 0, c = -1;
};
/// A radio's antennas afterwards; prevTX/prevRX are its previous antennas (-2: not checked).
struct Expect {
    int station, radio;
    int tx, rx;
    int prevTX = -2, prevRX = -2;
};
/// A table row: a station, the steps and what each radio ends on.
struct Case {
    const char* name;
    std::string config;
    std::vector<Op> ops;
    std::vector<Expect> expect;
};

inline void RunOps(EngineHarness& h, const std::vector<Op>& ops) {
    for (const Op& op : ops) {
        switch (op.kind) {
            case 'F': h.Freq(op.station, op.radio, op.a); break;
            case 'C': h.Cmd(op.station, op.radio, {{op.a, op.b, op.c}}); break;
            case 'K': h.Click(op.station, op.radio, op.a, op.c); break;
            case 'T': h.Cmd(op.station, op.radio, {{2, 0, op.a}, {0, 2, op.b}}); break;
            case 'P': h.Press(op.a, op.b, op.station, op.radio); break;
            case 'A': h.R(op.station, op.radio)->AddAltActive({h.R(op.station, op.radio)}); break;
            case 'I': h.R(op.station, op.radio)->RemoveAltActive({h.R(op.station, op.radio)}); break;
            case 'D':
                if (CRotor* rotor = theRotors.Find(op.a)) rotor->Rotate(op.b, 0, false);
                else ADD_FAILURE() << "no rotator " << op.a;
                break;
            default: ADD_FAILURE() << "unknown step " << op.kind;
        }
    }
}

inline void CheckExpect(const EngineHarness& h, const std::vector<Expect>& expect) {
    for (const Expect& e : expect) {
        SCOPED_TRACE("station " + std::to_string(e.station) + " radio " + std::to_string(e.radio));
        EXPECT_EQ(h.Pair(e.station, e.radio), std::make_pair(e.tx, e.rx));
        const CRadio* r = h.R(e.station, e.radio);
        if (e.prevTX != -2) {
            EXPECT_EQ(EngineHarness::Id(r->GetPreviousTX()), e.prevTX);
        }
        if (e.prevRX != -2) {
            EXPECT_EQ(EngineHarness::Id(r->GetPreviousRX()), e.prevRX);
        }
    }
}

/// Log lines captured since the harness was made that equal the text.
inline int CountLines(const EngineHarness& h, const std::string& line) {
    int n = 0;
    for (const std::string& l : h.Lines())
        if (l == line) ++n;
    return n;
}

}  // namespace enginetest
