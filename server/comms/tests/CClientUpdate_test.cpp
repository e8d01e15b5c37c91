// Updates of many clients share grids and message texts: the same scenario run twice, once
// with every client updated on its own and once through the client list's shared update, must
// give every client the same bytes.
#include "server/comms/CClientUpdate.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "server/comms/CClient.h"
#include "server/comms/CClientList.h"
#include "server/model/CAntennaList.h"
#include "server/engine/CFunction.h"
#include "server/engine/CFunctionList.h"
#include "server/engine/EngineSeams.h"
#include "server/model/CRadio.h"
#include "server/model/CLayoutList.h"
#include "server/model/CRadioList.h"
#include "server/testsupport/ConfigFixture.h"

namespace {

// Four antennas on two bands for three radios, two functions, and two layouts of different
// sizes that every radio can use, each with a 20 m and a 40 m matrix.
const char* const kStation = R"({
  "StartZEVORotator": false,
  "Antennas": [
    {"ID": 1, "ShortName": "YAGI", "LongName": "20m Yagi", "Conflicts": [2], "Control": [{"LowerFrequency": 14000,
     "UpperFrequency": 14175, "Stations": [{"Station": 1, "Radio": 1}, {"Station": 1, "Radio": 2}, {"Station": 2, "Radio": 1}]},
     {"LowerFrequency": 14176, "UpperFrequency": 14350, "Stations": [{"Station": 1, "Radio": 1}, {"Station": 2, "Radio": 1}]}]},
    {"ID": 2, "ShortName": "DIP", "Conflicts": [1], "Control": [{"LowerFrequency": 14000, "UpperFrequency": 14350,
     "Stations": [{"Station": 1, "Radio": 1}, {"Station": 1, "Radio": 2}, {"Station": 2, "Radio": 1}]}]},
    {"ID": 3, "ShortName": "40M", "Control": [{"LowerFrequency": 7000, "UpperFrequency": 7300,
     "Stations": [{"Station": 1, "Radio": 1}, {"Station": 1, "Radio": 2}, {"Station": 2, "Radio": 1}]}]},
    {"ID": 4, "ShortName": "VERT", "Control": [{"LowerFrequency": 7000, "UpperFrequency": 14350,
     "Stations": [{"Station": 1, "Radio": 1}, {"Station": 1, "Radio": 2}, {"Station": 2, "Radio": 1}]}]}
  ],
  "Radios": [{"Station": 1, "Radio": 1}, {"Station": 1, "Radio": 2}, {"Station": 2, "Radio": 1}],
  "Functions": [{"ID": 5, "Name": "Store", "ShortName": "ST"}, {"ID": 6, "Name": "Recall", "ShortName": "RC"}],
  "Layout": [
    {"Rows": 2, "Columns": 3, "Matrix": [
     {"LowerFrequency": 14000, "UpperFrequency": 14350, "Buttons": [
        {"Row": 0, "Column": 0, "Type": "Antenna", "ID": 1}, {"Row": 0, "Column": 1, "Type": "Antenna", "ID": 2},
        {"Row": 0, "Column": 2, "Type": "Antenna", "ID": 4}]},
     {"LowerFrequency": 7000, "UpperFrequency": 7300, "Buttons": [
        {"Row": 0, "Column": 0, "Type": "Antenna", "ID": 3}, {"Row": 1, "Column": 0, "Type": "Antenna", "ID": 4}]},
     {"Buttons": [{"Row": 1, "Column": 1, "Type": "Function", "ID": 5}, {"Row": 1, "Column": 2, "Type": "Function", "ID": 6}]}]},
    {"Rows": 1, "Columns": 4, "Matrix": [
     {"LowerFrequency": 14000, "UpperFrequency": 14350, "Buttons": [
        {"Row": 0, "Column": 3, "Type": "Antenna", "ID": 2}, {"Row": 0, "Column": 1, "Type": "Antenna", "ID": 1}]},
     {"LowerFrequency": 7000, "UpperFrequency": 7300, "Buttons": [{"Row": 0, "Column": 2, "Type": "Antenna", "ID": 3}]},
     {"Buttons": [{"Row": 0, "Column": 0, "Type": "Function", "ID": 6}]}]}]
})";

struct ClientSpec {
    const char* radios;   // the Hello's "Radios"
    int rows, columns;
    bool tr;
};

// Clients of one radio and of two, of both layout sizes, with and without TR, and twins that
// show exactly the same.
const ClientSpec kClients[] = {
    {R"([{"Station": 1, "Radio": 1}])", 2, 3, true},
    {R"([{"Station": 1, "Radio": 1}])", 2, 3, true},
    {R"([{"Station": 1, "Radio": 1}])", 1, 4, false},
    {R"([{"Station": 1, "Radio": 2}])", 2, 3, false},
    {R"([{"Station": 1, "Radio": 2}, {"Station": 1, "Radio": 1}])", 1, 4, true},
    {R"([{"Station": 2, "Radio": 1}, {"Station": 1, "Radio": 2}])", 2, 3, true},
    {R"([{"Station": 2, "Radio": 1}])", 1, 4, false},
    {R"([{"Station": 1, "Radio": 1}, {"Station": 1, "Radio": 1}])", 2, 3, false},
};

class Recording : public IClientOutput {
public:
    void Send(const std::string& text) override { sent += text; }
    size_t Queued() const override { return 0; }
    void Close() override {}
    std::string sent;
};

std::string Hello(const ClientSpec& c) {
    return std::string(R"({ "Message" : "Hello", "Sequence" : 1, "Version" : 1, "Parameters" : {
        "Protocol" : "PLIX", "Bidirectional" : true, "IndicateTR" : )") +
           (c.tr ? "true" : "false") + R"(, "Radios" : )" + c.radios + R"(, "Rows" : )" + std::to_string(c.rows) +
           R"(, "Columns" : )" + std::to_string(c.columns) + " } }";
}

CRadio* R(int station, int radio) { return theRadios.Find(station, radio); }
CAntenna* A(int id) { return theAntennas.FindByID(id); }

// The steps of the scenario: each changes the station without telling the clients.
const std::vector<std::function<void()>> kSteps = {
    [] { theAntennas.OnFrequencyChange(R(1, 1), 14100); },
    [] { theAntennas.OnFrequencyChange(R(1, 2), 14050); },
    [] { theAntennas.OnFrequencyChange(R(2, 1), 7100); },
    [] { theAntennas.SelectDirect(R(1, 1), A(2), A(2)); },
    [] { theAntennas.SelectDirect(R(1, 2), A(1), A(4)); },
    [] {},                                                      // nothing changed
    [] { theAntennas.OnFrequencyChange(R(1, 1), 14200); },      // another control range of antenna 1
    [] { R(1, 1)->SetTRState(3); },
    [] { theAntennas.OnFrequencyChange(R(1, 2), 7050); },       // another matrix
    [] { theAntennas.OnFrequencyChange(R(2, 1), 14300); },
    [] { theFunctions.Find(5)->Execute(1, 1, 1); },
    [] { theAntennas.SelectDirect(R(2, 1), A(4), A(4)); },
};

// Runs the scenario and returns what every client received.
std::vector<std::string> RunScenario(bool shared) {
    const testsupport::LoadResult r = testsupport::LoadConfigText(kStation, CLog::kError);
    EXPECT_EQ(0, r.errors) << r.Dump();
    engine::SetClients(nullptr);   // the test decides when the clients are updated
    std::vector<std::unique_ptr<Recording>> outputs;
    std::vector<std::unique_ptr<CClient>> clients;
    for (const ClientSpec& spec : kClients) {
        outputs.push_back(std::make_unique<Recording>());
        clients.push_back(std::make_unique<CClient>(outputs.back().get()));
        const std::string hello = Hello(spec);
        clients.back()->Receive(reinterpret_cast<const uint8_t*>(hello.data()), hello.size());
    }
    EXPECT_EQ(theClients.GetCount(), int(std::size(kClients)));
    for (const auto& step : kSteps) {
        step();
        if (shared) {
            theClients.UpdateAll();
        } else {
            for (auto& c : clients) c->Update();
        }
    }
    std::vector<std::string> received;
    for (auto& o : outputs) received.push_back(o->sent);
    clients.clear();
    testsupport::ResetModel();
    return received;
}

TEST(CClientUpdate, SharedUpdatesChangeNoByteAnyClientReceives) {
    const std::vector<std::string> own = RunScenario(false);
    const std::vector<std::string> shared = RunScenario(true);
    ASSERT_EQ(own.size(), shared.size());
    for (size_t i = 0; i < own.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(own[i], shared[i]);
        // Every client got more than its opening: the scenario reached all of them.
        EXPECT_GT(std::count(own[i].begin(), own[i].end(), '\n'), 40);
    }
    // Twins got the same, and the clients of one radio through two layouts did not.
    EXPECT_EQ(shared[0], shared[1]);
    EXPECT_NE(shared[0], shared[2]);
}

TEST(CClientUpdate, OneGridPerRadioLayoutAndMatrix) {
    const testsupport::LoadResult r = testsupport::LoadConfigText(kStation, CLog::kError);
    ASSERT_EQ(0, r.errors) << r.Dump();
    theAntennas.OnFrequencyChange(R(1, 1), 14100);
    CClientUpdate update;
    const CLayout* big = theLayouts.GetAt(0);
    const CLayout* small = theLayouts.GetAt(1);
    CClientView& first = update.Find(*R(1, 1), *big, 0);
    EXPECT_EQ(&update.Find(*R(1, 1), *big, 0), &first);
    EXPECT_EQ(update.Find(*R(1, 1), *big, 0).grid, first.grid);
    EXPECT_NE(update.Find(*R(1, 1), *small, 0).grid, first.grid);
    EXPECT_NE(update.Find(*R(1, 2), *big, 0).grid, first.grid);
    EXPECT_EQ(first.grid->size(), 6u);
    EXPECT_EQ(update.Find(*R(1, 1), *small, 0).grid->size(), 4u);
    // A message text is built once, with the Sequence left out.
    int built = 0;
    update.Build(first.state, "State", [&](JsonWriter& w) { ++built; w.AddInt("Station", 1); });
    update.Build(first.state, "State", [&](JsonWriter& w) { ++built; w.AddInt("Station", 2); });
    EXPECT_EQ(built, 1);
    EXPECT_EQ(std::string(first.state.Head()) + "17" + std::string(first.state.Tail()),
              "{\n    \"Message\" : \"State\",\n    \"Sequence\" : 17,\n    \"Version\" : 1,\n    \"Parameters\" : {\n"
              "        \"Station\" : 1\n    }\n}");
    testsupport::ResetModel();
}

}  // namespace
