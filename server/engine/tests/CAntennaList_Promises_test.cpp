// Stations and steps on which, once, a button lied about what its press would do, or a change
// left two radios on conflicting antennas: each row replays the steps as the clients and the
// loggers send them and judges the last press by what its button showed before it. Nothing
// here may need the engine's last safety check.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "server/engine/CUFunc.h"
#include "server/engine/tests/EngineHarness.h"
#include "server/testsupport/EngineRandomRun.h"

using namespace enginetest;

namespace {

/// One message: "F s/r kHz" a frequency (the radio's receivers that follow it too), "L s/r kHz"
/// a logging program's frequency (the radio alone), "A s/r tx:rx:id,... [plain]" an Antenna
/// message, "P s/r id state" a function press.
struct Message {
    char kind = 0;
    int station = 0, radio = 0;
    int value = 0, state = 0;
    std::vector<CAntennaCommand> commands;
    bool plain = false;
};

std::vector<Message> Parse(const std::string& text) {
    std::vector<Message> out;
    std::istringstream all(text);
    std::string one;
    while (std::getline(all, one, ';')) {
        std::istringstream in(one);
        Message m;
        char slash = 0;
        in >> m.kind >> m.station >> slash >> m.radio;
        if (m.kind == 'F' || m.kind == 'L') {
            in >> m.value;
        } else if (m.kind == 'P') {
            in >> m.value >> m.state;
        } else if (m.kind == 'A') {
            std::string list, flag;
            in >> list >> flag;
            m.plain = flag == "plain";
            std::istringstream entries(list);
            std::string entry;
            while (std::getline(entries, entry, ',')) {
                CAntennaCommand c;
                char colon = 0;
                std::istringstream e(entry);
                e >> c.tx >> colon >> c.rx >> colon >> c.antenna;
                m.commands.push_back(c);
            }
        }
        if (m.kind) out.push_back(m);
    }
    return out;
}

void Send(EngineHarness& h, const Message& m) {
    CRadio* const r = h.R(m.station, m.radio);
    switch (m.kind) {
        case 'F': {
            const CAntennaList::Acting acting(theAntennas, r);
            theAntennas.OnFrequencyChange(r, m.value);
            if (r->GetSubReceiver() && r->UsesMainFrequency()) theAntennas.OnFrequencyChange(r->GetSubReceiver(), m.value);
            if (r->GetAltReceiver()) theAntennas.OnFrequencyChange(r->GetAltReceiver(), m.value);
            break;
        }
        case 'L': theAntennas.OnFrequencyChange(r, m.value); break;
        case 'A': {
            int32_t position = -1, range = -1;
            theAntennas.ApplyAntennaCommands(r, m.commands, position, range, m.plain);
            break;
        }
        case 'P': h.Press(m.value, m.state, m.station, m.radio); break;
        default: ADD_FAILURE() << "unknown message " << m.kind;
    }
}

struct Row {
    const char* name;
    const char* station;
    const char* messages;          // the last one is the press judged
    const char* after = nullptr;   // where radios end: "s/r tx rx; ..." (-1: none)
};

const Row kRows[] = {
    // 1/1, out of band, showed 68 unavailable while its alternate receiver's press was under way.
    {"a button worked out while another radio's press is carried out shows what its own press does",
     R"({"StartZEVORotator":false,"ProtectSameBand":false,"Antennas":[{"ID":5,"Control":[{"LowerFrequency":7000,"UpperFrequency":7300,"Stations":[{"Station":1,"Radio":1},{"Station":1,"Radio":2},{"Station":1,"Radio":4}]}],"RXOnly":true,"Conflicts":[5],"Fast":[32,49,68,113]},{"ID":49,"Control":[{"LowerFrequency":28000,"UpperFrequency":29700,"Stations":[{"Station":1,"Radio":1},{"Station":1,"Radio":2},{"Station":1,"Radio":4}]},{"LowerFrequency":28000,"UpperFrequency":29700,"Stations":[{"Station":1,"Radio":1},{"Station":1,"Radio":2},{"Station":1,"Radio":4}]}],"Conflicts":[49],"Fast":[5,113]},{"ID":68,"Control":[{"LowerFrequency":7000,"UpperFrequency":7300,"Stations":[{"Station":1,"Radio":1},{"Station":1,"Radio":2},{"Station":1,"Radio":4}]}],"Fast":[5]},{"ID":113,"Control":[{"LowerFrequency":28000,"UpperFrequency":29700,"Stations":[{"Station":1,"Radio":1},{"Station":1,"Radio":2},{"Station":1,"Radio":4}]}],"Alternate":[92],"Conflicts":[92],"Fast":[5,49]},{"ID":21,"Control":[{"LowerFrequency":28000,"UpperFrequency":29700,"Stations":[{"Station":1,"Radio":1},{"Station":1,"Radio":4}]}],"TXOnly":true,"SharedTX":true},{"ID":92,"Control":[{"LowerFrequency":28000,"UpperFrequency":29700,"Stations":[{"Station":1,"Radio":1},{"Station":1,"Radio":2},{"Station":1,"Radio":4}]}],"Conflicts":[92,113]},{"ID":32,"Control":[{"LowerFrequency":28000,"UpperFrequency":29700,"Stations":[{"Station":1,"Radio":4}]}],"Conflicts":[32],"Fast":[5]}],"Radios":[{"Station":1,"Radio":1,"AltReceiver":4,"AltActive":[{"Station":1,"Radio":4}],"InhibitBuss":[1]},{"Station":1,"Radio":2},{"Station":1,"Radio":4}],"Functions":[{"ID":901,"Name":"Store"},{"ID":902,"Name":"Recall"},{"ID":903,"Name":"RXTX"},{"ID":904,"Name":"AntennaSwap","IntParams":[1,2,1,1]},{"ID":905,"Name":"AltActive","IntParams":[1,1,1,4]}]})",
     "A 1/2 2:0:5,0:2:5; F 1/1 24974; A 1/1 0:2:113; A 1/4 0:1:49; A 1/1 2:0:68,0:2:68"},
    // 2/1's press moved the alternate receiver 1/4 onto 106, which has no fast transition from what 1/1 receives on; 1/4's own press of 112 then did not stay.
    {"a radio moved aside to an alternate keeps its receiver's rule beside its main radio",
     R"({"StartZEVORotator":false,"ProtectSameBand":false,"Antennas":[{"ID":118,"Control":[{"LowerFrequency":1800,"UpperFrequency":2000,"Stations":[{"Station":1,"Radio":1},{"Station":2,"Radio":1},{"Station":1,"Radio":4},{"Station":2,"Radio":4}]}],"Conflicts":[118],"Fast":[112]},{"ID":112,"Control":[{"LowerFrequency":3500,"UpperFrequency":3650,"Stations":[{"Station":1,"Radio":1},{"Station":2,"Radio":1},{"Station":1,"Radio":4},{"Station":2,"Radio":4}]}],"Alternate":[106],"Conflicts":[83,112],"Fast":[106,118]},{"ID":83,"Control":[{"LowerFrequency":1800,"UpperFrequency":21450,"Stations":[{"Station":1,"Radio":1},{"Station":2,"Radio":1},{"Station":2,"Radio":4}]}],"SharedTX":true,"Conflicts":[112],"Fast":[106]},{"ID":23,"Control":[{"LowerFrequency":1800,"UpperFrequency":3800,"Stations":[{"Station":1,"Radio":4},{"Station":2,"Radio":4}]}]},{"ID":106,"Control":[{"LowerFrequency":3500,"UpperFrequency":3650,"Stations":[{"Station":1,"Radio":1},{"Station":2,"Radio":1},{"Station":1,"Radio":4}]}],"RXOnly":true,"Conflicts":[106],"Fast":[83,112]}],"Radios":[{"Station":1,"Radio":1,"AltReceiver":4},{"Station":2,"Radio":1,"AltReceiver":4,"InhibitBuss":[1]},{"Station":1,"Radio":4},{"Station":2,"Radio":4}],"Functions":[{"ID":901,"Name":"Store"},{"ID":902,"Name":"Recall"},{"ID":903,"Name":"RXTX"},{"ID":904,"Name":"AntennaSwap","IntParams":[2,1,1,1]},{"ID":905,"Name":"AltActive","IntParams":[1,1,1,4]}]})",
     "P 2/1 905 1; A 1/1 2:0:118,0:2:118; A 2/1 0:2:83; F 1/1 1999; A 1/4 0:1:112"},
    // After a split, 36 is disabled and 40 stands in for it; 1/1 on 40 saw 36 available and its press changed nothing.
    {"a disabled antenna's button shows selected when what stands in for it is",
     R"({"StartZEVORotator":false,"ProtectSameBand":true,"Antennas":[{"ID":90,"Control":[{"LowerFrequency":14000,"UpperFrequency":14350,"Stations":[{"Station":1,"Radio":1},{"Station":2,"Radio":1}]}],"Alternate":[36],"Conflicts":[36,40,90]},{"ID":40,"Control":[{"LowerFrequency":14000,"UpperFrequency":14350,"Stations":[{"Station":1,"Radio":1},{"Station":2,"Radio":1}]}],"Alternate":[4],"Conflicts":[4,90]},{"ID":4,"Control":[{"LowerFrequency":14000,"UpperFrequency":14350,"Stations":[{"Station":1,"Radio":1},{"Station":2,"Radio":1}]}],"Alternate":[36],"Conflicts":[4,36,40]},{"ID":36,"Control":[{"LowerFrequency":14000,"UpperFrequency":14350,"Stations":[{"Station":1,"Radio":1},{"Station":2,"Radio":1}]}],"Conflicts":[4,90]}],"Systems":[{"ID":1,"ExclusiveAntennas":[4,90,36],"SharedAntennas":[36]}],"Radios":[{"Station":1,"Radio":1},{"Station":2,"Radio":1,"SubReceiver":3,"SameBand":[{"Station":1,"Radio":1}]},{"Station":2,"Radio":3}],"Functions":[{"ID":901,"Name":"Store"},{"ID":902,"Name":"Recall"},{"ID":903,"Name":"RXTX"},{"ID":904,"Name":"AntennaSwap","IntParams":[2,1,1,1]},{"ID":906,"Name":"Share","IntParams":[1]}]})",
     "A 2/1 1:0:4,0:1:4; A 1/1 1:0:4,0:1:4; F 1/1 14175; P 1/1 906 2; A 1/1 1:0:36 plain"},
    // 2/3, out of band, took 9 through 56; the refresh moved it away again.
    {"an out-of-band receiver's press stands against its own second look in the refresh",
     R"({"StartZEVORotator":false,"ProtectSameBand":false,"Antennas":[{"ID":25,"Control":[{"LowerFrequency":28000,"UpperFrequency":29700,"Stations":[{"Station":1,"Radio":1},{"Station":2,"Radio":3},{"Station":2,"Radio":4}]}],"SharedTX":true,"Conflicts":[25,56]},{"ID":117,"Control":[{"LowerFrequency":28000,"UpperFrequency":29700,"Stations":[{"Station":1,"Radio":1},{"Station":2,"Radio":2},{"Station":1,"Radio":4},{"Station":2,"Radio":3},{"Station":2,"Radio":4}]},{"LowerFrequency":28000,"UpperFrequency":29700,"Stations":[{"Station":1,"Radio":1},{"Station":2,"Radio":2},{"Station":1,"Radio":4},{"Station":2,"Radio":3},{"Station":2,"Radio":4}]}],"Alternate":[75],"Conflicts":[75,117]},{"ID":41,"Control":[{"LowerFrequency":28000,"UpperFrequency":29700,"Stations":[{"Station":1,"Radio":1},{"Station":2,"Radio":2},{"Station":1,"Radio":4},{"Station":2,"Radio":3},{"Station":2,"Radio":4}]},{"LowerFrequency":28000,"UpperFrequency":29700,"Stations":[{"Station":1,"Radio":1},{"Station":2,"Radio":2},{"Station":1,"Radio":4},{"Station":2,"Radio":3},{"Station":2,"Radio":4}]}],"Alternate":[75],"Conflicts":[41,56,71,75],"Fast":[9,71]},{"ID":71,"Control":[{"LowerFrequency":28000,"UpperFrequency":29700,"Stations":[{"Station":2,"Radio":1},{"Station":2,"Radio":2},{"Station":1,"Radio":4},{"Station":2,"Radio":3}]}],"Conflicts":[41],"Fast":[41,56]},{"ID":56,"Control":[{"LowerFrequency":28000,"UpperFrequency":29700,"Stations":[{"Station":1,"Radio":1},{"Station":1,"Radio":4},{"Station":2,"Radio":3},{"Station":2,"Radio":4}]}],"Alternate":[9],"Conflicts":[9,25,41],"Fast":[9,71]},{"ID":9,"Control":[{"LowerFrequency":28000,"UpperFrequency":29700,"Stations":[{"Station":1,"Radio":1},{"Station":2,"Radio":3},{"Station":2,"Radio":4}]}],"Conflicts":[9,56],"Fast":[41,56]},{"ID":75,"Control":[{"LowerFrequency":28000,"UpperFrequency":29700,"Stations":[{"Station":1,"Radio":1},{"Station":2,"Radio":2},{"Station":1,"Radio":4},{"Station":2,"Radio":3},{"Station":2,"Radio":4}]},{"LowerFrequency":28000,"UpperFrequency":29700,"Stations":[{"Station":1,"Radio":1},{"Station":2,"Radio":2},{"Station":1,"Radio":4},{"Station":2,"Radio":3},{"Station":2,"Radio":4}]}],"Conflicts":[41,117]}],"Systems":[{"ID":1,"AdditiveAntennas":[9,25]},{"ID":2,"ExclusiveAntennas":[117,41,75],"SharedAntennas":[75]}],"Radios":[{"Station":1,"Radio":1,"AltReceiver":4,"AltActive":[{"Station":1,"Radio":4}],"InhibitBuss":[2]},{"Station":2,"Radio":1,"SubReceiver":3,"PersistSubReceiver":true},{"Station":2,"Radio":2,"AltReceiver":4,"AltActive":[{"Station":2,"Radio":4}]},{"Station":1,"Radio":4},{"Station":2,"Radio":3},{"Station":2,"Radio":4}],"Functions":[{"ID":901,"Name":"Store"},{"ID":902,"Name":"Recall"},{"ID":903,"Name":"RXTX"},{"ID":904,"Name":"AntennaSwap","IntParams":[1,1,2,2]},{"ID":905,"Name":"AltActive","IntParams":[1,1,1,4]},{"ID":906,"Name":"Share","IntParams":[2]}]})",
     "F 1/1 28516; F 2/3 1916; A 2/3 2:0:9,0:2:9"},
    // 2/1, out of band, picked 109; the refresh took it away.
    {"an out-of-band radio's receive pick stands",
     R"({"StartZEVORotator":false,"ProtectSameBand":true,"Antennas":[{"ID":78,"Control":[{"LowerFrequency":1900,"UpperFrequency":2000,"Stations":[{"Station":2,"Radio":2},{"Station":1,"Radio":4},{"Station":2,"Radio":4},{"Station":2,"Radio":3}]},{"LowerFrequency":3500,"UpperFrequency":3800,"Stations":[{"Station":2,"Radio":2},{"Station":1,"Radio":4},{"Station":2,"Radio":4},{"Station":2,"Radio":3}]}],"Fast":[73,109]},{"ID":19,"Control":[{"LowerFrequency":3500,"UpperFrequency":3800,"Stations":[{"Station":2,"Radio":1},{"Station":2,"Radio":2},{"Station":1,"Radio":4},{"Station":2,"Radio":4},{"Station":2,"Radio":3}]}],"Conflicts":[19,109],"Fast":[109]},{"ID":100,"Control":[{"LowerFrequency":3500,"UpperFrequency":3800,"Stations":[{"Station":1,"Radio":1},{"Station":2,"Radio":2},{"Station":1,"Radio":4},{"Station":2,"Radio":4}]}],"RXOnly":true,"Alternate":[73],"Conflicts":[109],"Fast":[73]},{"ID":109,"Control":[{"LowerFrequency":28000,"UpperFrequency":29700,"Stations":[{"Station":1,"Radio":1},{"Station":2,"Radio":1},{"Station":2,"Radio":3}]},{"LowerFrequency":28000,"UpperFrequency":28850,"Stations":[{"Station":1,"Radio":1},{"Station":2,"Radio":1},{"Station":2,"Radio":3}]}],"RXOnly":true,"Conflicts":[19,100],"Fast":[19,78]},{"ID":73,"Control":[{"LowerFrequency":3500,"UpperFrequency":3800,"Stations":[{"Station":1,"Radio":1},{"Station":2,"Radio":2},{"Station":1,"Radio":4},{"Station":2,"Radio":4}]}],"Conflicts":[73],"Fast":[78,100]}],"Systems":[{"ID":1,"ExclusiveAntennas":[78,73,19,100]}],"Radios":[{"Station":1,"Radio":1,"AltReceiver":4,"AltActive":[{"Station":1,"Radio":4}]},{"Station":2,"Radio":1,"AltReceiver":4,"AltActive":[{"Station":2,"Radio":4}]},{"Station":2,"Radio":2,"SubReceiver":3,"PersistSubReceiver":true},{"Station":1,"Radio":4},{"Station":2,"Radio":4},{"Station":2,"Radio":3}],"Functions":[{"ID":901,"Name":"Store"},{"ID":902,"Name":"Recall"},{"ID":903,"Name":"RXTX"},{"ID":904,"Name":"AntennaSwap","IntParams":[1,1,2,1]},{"ID":905,"Name":"AltActive","IntParams":[1,1,1,4]}]})",
     "A 1/4 0:1:100; F 2/1 1892; A 2/1 2:0:109,0:2:109"},
    // 3/4, an alternate receiver, listens on 79, which conflicts with 57: each side of 57 was taken alone, not both.
    {"an alternate receiver left out of a press does not refuse the two sides together",
     R"({"StartZEVORotator":false,"ProtectSameBand":true,"Antennas":[{"ID":57,"Control":[{"LowerFrequency":14000,"UpperFrequency":14350,"Stations":[{"Station":1,"Radio":1},{"Station":2,"Radio":1},{"Station":3,"Radio":1}]}],"NoSelect":true,"Conflicts":[79],"Fast":[30]},{"ID":44,"Control":[{"LowerFrequency":7000,"UpperFrequency":7300,"Stations":[{"Station":1,"Radio":1},{"Station":2,"Radio":1},{"Station":3,"Radio":1},{"Station":4,"Radio":1},{"Station":3,"Radio":4}]}],"Fast":[1,79]},{"ID":1,"Control":[{"LowerFrequency":3500,"UpperFrequency":3800,"Stations":[{"Station":1,"Radio":1},{"Station":2,"Radio":1},{"Station":4,"Radio":1},{"Station":3,"Radio":4}]},{"LowerFrequency":21000,"UpperFrequency":21450,"Stations":[{"Station":1,"Radio":1},{"Station":2,"Radio":1},{"Station":4,"Radio":1},{"Station":3,"Radio":4}]}],"Alternate":[30],"Fast":[44]},{"ID":79,"Control":[{"LowerFrequency":7000,"UpperFrequency":21450,"Stations":[{"Station":2,"Radio":1},{"Station":3,"Radio":1},{"Station":4,"Radio":1},{"Station":3,"Radio":4}]}],"RXOnly":true,"Conflicts":[57,79],"Fast":[2,30,44]},{"ID":95,"Control":[{"LowerFrequency":3500,"UpperFrequency":14350,"Stations":[{"Station":1,"Radio":1},{"Station":4,"Radio":1},{"Station":3,"Radio":4},{"Station":4,"Radio":3}]}],"Conflicts":[95]},{"ID":2,"Control":[{"LowerFrequency":14000,"UpperFrequency":14350,"Stations":[{"Station":1,"Radio":1},{"Station":2,"Radio":1},{"Station":3,"Radio":1}]}],"Fast":[79]},{"ID":30,"Control":[{"LowerFrequency":3500,"UpperFrequency":3800,"Stations":[{"Station":1,"Radio":1},{"Station":2,"Radio":1},{"Station":3,"Radio":4}]},{"LowerFrequency":21000,"UpperFrequency":21450,"Stations":[{"Station":1,"Radio":1},{"Station":2,"Radio":1},{"Station":4,"Radio":1},{"Station":3,"Radio":4}]}],"Fast":[57,79]}],"Radios":[{"Station":1,"Radio":1,"InhibitBuss":[1]},{"Station":2,"Radio":1,"SameBand":[{"Station":1,"Radio":1},{"Station":3,"Radio":1}],"InhibitBuss":[2]},{"Station":3,"Radio":1,"AltReceiver":4},{"Station":4,"Radio":1,"SubReceiver":3,"UseMainFreq":true,"PersistSubReceiver":true,"InhibitBuss":[1]},{"Station":3,"Radio":4},{"Station":4,"Radio":3}],"Functions":[{"ID":901,"Name":"Store"},{"ID":902,"Name":"Recall"},{"ID":903,"Name":"RXTX"},{"ID":904,"Name":"AntennaSwap","IntParams":[3,1,2,1]},{"ID":905,"Name":"AltActive","IntParams":[3,1,3,4]}]})",
     "A 1/1 1:0:44 plain; A 2/1 0:1:30; F 4/3 3563; F 2/1 5308; P 1/1 905 1; F 3/1 14234; A 2/1 1:0:57,0:1:57"},
    // The system is shared: 4 is disabled and 36 stands in for it; 2/1 on 40 pressed 4, which
    // the press took for a combination of 4 with 40 (40 again), where the button showed 36.
    {"a disabled antenna pressed is no part of a combination",
     R"({"StartZEVORotator":false,"ProtectSameBand":true,"Antennas":[{"ID":90,"Control":[{"LowerFrequency":14000,"UpperFrequency":14350,"Stations":[{"Station":1,"Radio":1},{"Station":2,"Radio":1}]}],"Alternate":[36],"Conflicts":[36,40,90]},{"ID":40,"Control":[{"LowerFrequency":14000,"UpperFrequency":14350,"Stations":[{"Station":1,"Radio":1},{"Station":2,"Radio":1}]}],"Alternate":[4],"Conflicts":[4,90]},{"ID":4,"Control":[{"LowerFrequency":14000,"UpperFrequency":14350,"Stations":[{"Station":1,"Radio":1},{"Station":2,"Radio":1}]}],"Alternate":[36],"Conflicts":[4,36,40]},{"ID":36,"Control":[{"LowerFrequency":14000,"UpperFrequency":14350,"Stations":[{"Station":1,"Radio":1},{"Station":2,"Radio":1}]}],"Conflicts":[4,90]}],"Systems":[{"ID":1,"ExclusiveAntennas":[4,90,36],"SharedAntennas":[36]}],"Radios":[{"Station":1,"Radio":1},{"Station":2,"Radio":1,"SubReceiver":3,"SameBand":[{"Station":1,"Radio":1}]},{"Station":2,"Radio":3}],"Functions":[{"ID":901,"Name":"Store"},{"ID":902,"Name":"Recall"},{"ID":903,"Name":"RXTX"},{"ID":904,"Name":"AntennaSwap","IntParams":[2,1,1,1]},{"ID":906,"Name":"Share","IntParams":[1]}]})",
     "P 1/1 906 1; F 2/1 14289; A 2/1 1:0:40 plain; A 2/1 1:0:4 plain"},
    // 3/4, an alternate receiver, pressed 26 on both sides, shown unavailable: its transmit side
    // alone cleared what it had, and the refresh after it took an antenna 26 stands in for.
    {"a receiver's press never commits its transmit side alone",
     R"({"StartZEVORotator":false,"ProtectSameBand":false,"Antennas":[{"ID":80,"Control":[{"LowerFrequency":14175,"UpperFrequency":14350,"Stations":[{"Station":1,"Radio":1},{"Station":2,"Radio":1},{"Station":3,"Radio":1},{"Station":3,"Radio":4}]}],"RXOnly":true,"NoHistory":true,"Alternate":[26],"Conflicts":[26],"Fast":[57]},{"ID":57,"Control":[{"LowerFrequency":14000,"UpperFrequency":14350,"Stations":[{"Station":1,"Radio":1},{"Station":2,"Radio":1},{"Station":3,"Radio":1},{"Station":3,"Radio":4}]}],"SharedTX":true,"Conflicts":[57],"Fast":[80]},{"ID":26,"Control":[{"LowerFrequency":14175,"UpperFrequency":14350,"Stations":[{"Station":1,"Radio":1},{"Station":2,"Radio":1},{"Station":3,"Radio":1}]}],"Conflicts":[26,80]}],"Radios":[{"Station":1,"Radio":1,"InhibitBuss":[2]},{"Station":2,"Radio":1,"Always":[{"Station":3,"Radio":1}]},{"Station":2,"Radio":2,"Always":[{"Station":1,"Radio":1}]},{"Station":3,"Radio":1,"AltReceiver":4},{"Station":3,"Radio":4}],"Functions":[{"ID":901,"Name":"Store"},{"ID":902,"Name":"Recall"},{"ID":903,"Name":"RXTX"},{"ID":904,"Name":"AntennaSwap","IntParams":[3,1,2,2]},{"ID":905,"Name":"AltActive","IntParams":[3,1,3,4]}]})",
     "F 3/1 1020; P 3/1 905 1; A 2/2 2:0:88,0:2:88; A 3/4 0:1:80; A 1/1 0:2:26; A 3/4 2:0:26,0:2:26"},
    // 2/1, out of band on 105 of a shared system, saw the disabled member 84 available to
    // receive because it is on the system; the press found nothing standing in for 84 there.
    {"a disabled member of a shared system shows what its press finds",
     R"({"StartZEVORotator":false,"ProtectSameBand":false,"Antennas":[{"ID":3,"Control":[{"LowerFrequency":21000,"UpperFrequency":21450,"Stations":[{"Station":1,"Radio":1},{"Station":1,"Radio":2},{"Station":2,"Radio":1},{"Station":2,"Radio":3}]}],"Alternate":[105],"Conflicts":[3,105]},{"ID":93,"Control":[{"LowerFrequency":21000,"UpperFrequency":21450,"Stations":[{"Station":2,"Radio":1}]},{"LowerFrequency":21000,"UpperFrequency":21450,"Stations":[{"Station":2,"Radio":1}]}],"Alternate":[84],"Conflicts":[84,93]},{"ID":84,"Control":[{"LowerFrequency":21000,"UpperFrequency":21450,"Stations":[{"Station":1,"Radio":1},{"Station":1,"Radio":2},{"Station":2,"Radio":1},{"Station":2,"Radio":3}]}],"Alternate":[105],"Conflicts":[84,93,105]},{"ID":105,"Control":[{"LowerFrequency":21000,"UpperFrequency":21450,"Stations":[{"Station":1,"Radio":1},{"Station":1,"Radio":2},{"Station":2,"Radio":1},{"Station":2,"Radio":3}]}],"Conflicts":[3,84]}],"Systems":[{"ID":1,"ExclusiveAntennas":[3,84,105],"SharedAntennas":[105]}],"Radios":[{"Station":1,"Radio":1,"InhibitBuss":[2]},{"Station":1,"Radio":2,"InhibitBuss":[1]},{"Station":2,"Radio":1,"SubReceiver":3,"Always":[{"Station":1,"Radio":1},{"Station":1,"Radio":2}],"InhibitBuss":[2]},{"Station":2,"Radio":3}],"Functions":[{"ID":901,"Name":"Store"},{"ID":902,"Name":"Recall"},{"ID":903,"Name":"RXTX"},{"ID":904,"Name":"AntennaSwap","IntParams":[1,2,2,1]},{"ID":906,"Name":"Share","IntParams":[1]}]})",
     "F 2/1 1849; A 2/1 1:0:105; P 1/1 906 1; A 2/1 0:2:84"},
    // 2/2, out of band, and 2/1 share 78; the split put both on 28, which conflicts with itself.
    {"a split with a user out of band puts no two users on one antenna",
     R"({"StartZEVORotator":false,"ProtectSameBand":false,"Antennas":[)"
     R"({"ID":28,"Alternate":[78],"Conflicts":[28,78],"Control":[{"LowerFrequency":7000,"UpperFrequency":7300,"Stations":[{"Station":2,"Radio":1},{"Station":2,"Radio":2}]}]},)"
     R"({"ID":54,"Alternate":[78],"Conflicts":[54,78],"Control":[{"LowerFrequency":7000,"UpperFrequency":7300,"Stations":[{"Station":2,"Radio":1},{"Station":2,"Radio":2}]}]},)"
     R"({"ID":78,"Conflicts":[28,54],"Control":[{"LowerFrequency":7000,"UpperFrequency":7300,"Stations":[{"Station":2,"Radio":1},{"Station":2,"Radio":2}]}]}],)"
     R"("Systems":[{"ID":1,"ExclusiveAntennas":[28,54,78],"SharedAntennas":[78]}],)"
     R"("Radios":[{"Station":2,"Radio":1},{"Station":2,"Radio":2}],"Functions":[{"ID":906,"Name":"Share","IntParams":[1]}]})",
     "F 2/2 4536; F 2/1 7005; P 2/2 906 1; P 2/2 906 2; P 2/2 906 2"},
    // 3/1 transmits on 145 and receives on 79, its alternate; its sub-receiver 3/3 listens on 145 and
    // may move to 79: RX = TX showed available and left 3/1 receiving on 79.
    {"receiving on the transmit antenna is that very antenna, not an alternate of it",
     R"({"StartZEVORotator":false,"Antennas":[)"
     R"({"ID":145,"Conflicts":[145],"Alternate":[79],"Fast":[79],"Control":[{"LowerFrequency":28000,"UpperFrequency":29700,"Stations":[{"Station":3,"Radio":1},{"Station":3,"Radio":3}]}]},)"
     R"({"ID":79,"Fast":[145],"Control":[{"LowerFrequency":28000,"UpperFrequency":29700,"Stations":[{"Station":3,"Radio":1},{"Station":3,"Radio":3}]}]}],)"
     R"("Functions":[{"ID":3,"Name":"RXTX"}],"Radios":[{"Station":3,"Radio":1,"SubReceiver":3},{"Station":3,"Radio":3}]})",
     "A 3/3 2:0:145,0:99:145; A 3/1 2:0:145,0:99:145; P 3/1 3 1"},
    // 2/1 transmits on 13, which stands for 37; 1/2 listens on 119, which conflicts with 37: the double
    // click on 37, its receive side shown 0, put 2/1 on 13 for both sides.
    {"a double click whose transmit side an equivalent already holds receives only where its button shows",
     R"({"StartZEVORotator":false,"Antennas":[)"
     R"({"ID":37,"Alternate":[84],"Conflicts":[119],"Control":[{"LowerFrequency":14000,"UpperFrequency":14350,"Stations":[{"Station":2,"Radio":1},{"Station":2,"Radio":3}]}]},)"
     R"({"ID":119,"Conflicts":[37],"Control":[{"LowerFrequency":7000,"UpperFrequency":7300,"Stations":[{"Station":1,"Radio":2},{"Station":2,"Radio":1},{"Station":2,"Radio":3},{"Station":2,"Radio":5}]}]},)"
     R"({"ID":84,"Alternate":[13],"Control":[{"LowerFrequency":14000,"UpperFrequency":14350,"Stations":[{"Station":2,"Radio":1},{"Station":2,"Radio":3}]}]},)"
     R"({"ID":13,"Control":[{"LowerFrequency":14000,"UpperFrequency":14350,"Stations":[{"Station":2,"Radio":1},{"Station":2,"Radio":3}]}]}],)"
     R"("Radios":[{"Station":1,"Radio":2},{"Station":2,"Radio":1},{"Station":2,"Radio":3},{"Station":2,"Radio":5}]})",
     "A 2/1 2:0:13; A 1/2 2:0:119,0:2:119; A 2/1 2:0:37,0:2:37"},
    // 1/1, out of band without antennas, chose again during 1/3's press of 77 and was put on 15, the
    // alternate of 47, with no fast transition to 77.
    {"an out-of-band main radio choosing again during its sub-receiver's press keeps the pick usable",
     R"({"StartZEVORotator":false,"Antennas":[)"
     R"({"ID":23,"Conflicts":[135,47],"Control":[{"LowerFrequency":14000,"UpperFrequency":14175,"Stations":[{"Station":1,"Radio":1},{"Station":1,"Radio":3},{"Station":1,"Radio":4}]},{"LowerFrequency":14000,"UpperFrequency":14350,"Stations":[{"Station":1,"Radio":1},{"Station":1,"Radio":4}]}]},)"
     R"({"ID":77,"Fast":[47],"Control":[{"LowerFrequency":3500,"UpperFrequency":3800,"Stations":[{"Station":1,"Radio":1},{"Station":1,"Radio":3}]},{"LowerFrequency":28000,"UpperFrequency":29700,"Stations":[{"Station":1,"Radio":1},{"Station":1,"Radio":4}]}]},)"
     R"({"ID":135,"Conflicts":[23,135],"Fast":[15],"Control":[{"LowerFrequency":28000,"UpperFrequency":29700,"Stations":[{"Station":1,"Radio":4}]},{"LowerFrequency":3500,"UpperFrequency":3800,"Stations":[{"Station":1,"Radio":1},{"Station":1,"Radio":4}]}]},)"
     R"({"ID":47,"Conflicts":[23,47,15],"Fast":[77],"Alternate":[15],"Control":[{"LowerFrequency":28000,"UpperFrequency":29700,"Stations":[{"Station":1,"Radio":1},{"Station":1,"Radio":3},{"Station":1,"Radio":4}]},{"LowerFrequency":3500,"UpperFrequency":3800,"Stations":[{"Station":1,"Radio":1},{"Station":1,"Radio":4}]}]},)"
     R"({"ID":15,"Conflicts":[47,15],"Fast":[135,15],"Control":[{"LowerFrequency":28000,"UpperFrequency":29700,"Stations":[{"Station":1,"Radio":1},{"Station":1,"Radio":3}]},{"LowerFrequency":3500,"UpperFrequency":3800,"Stations":[{"Station":1,"Radio":1},{"Station":1,"Radio":4}]}]}],)"
     R"("Systems":[{"ID":1,"ExclusiveAntennas":[135,77]},{"ID":2,"ExclusiveAntennas":[23]}],"Radios":[{"Station":1,"Radio":1,"SubReceiver":3},{"Station":1,"Radio":3},{"Station":1,"Radio":4}]})",
     "A 1/3 2:0:77,0:2:77; L 1/1 24944; A 1/1 2:0:135,0:2:135; A 1/4 0:1:23; A 1/3 2:0:77,0:2:77"},
    // 1/1 is kept off 160 m by 5/1, out of band on 42; 1/5's pick of 22 moves 4/4 from 84 to 43, which
    // puts 5/1 off 42. 1/1 once took 57 on its band, beside which 22 cannot be heard; the pick stands,
    // and 1/1 takes nothing there that does not suit it.
    {"an alternate receiver's pick that frees its main radio's band by moving another radio aside stands",
     R"({"StartZEVORotator":false,"Antennas":[)"
     R"({"ID":42,"Conflicts":[43],"Control":[{"LowerFrequency":1800,"UpperFrequency":2000,"Stations":[{"Station":3,"Radio":1},{"Station":5,"Radio":1},{"Station":1,"Radio":5},{"Station":4,"Radio":4}]}]},)"
     R"({"ID":40,"Control":[{"LowerFrequency":7000,"UpperFrequency":7300,"Stations":[{"Station":1,"Radio":1},{"Station":3,"Radio":1},{"Station":4,"Radio":1},{"Station":4,"Radio":2},{"Station":5,"Radio":1},{"Station":4,"Radio":3}]}]},)"
     R"({"ID":89,"TXOnly":true,"Control":[{"LowerFrequency":1800,"UpperFrequency":2000,"Stations":[{"Station":3,"Radio":1},{"Station":4,"Radio":1},{"Station":4,"Radio":2},{"Station":5,"Radio":1},{"Station":4,"Radio":4}]}]},)"
     R"({"ID":22,"Conflicts":[84],"Control":[{"LowerFrequency":21000,"UpperFrequency":21450,"Stations":[{"Station":4,"Radio":1},{"Station":1,"Radio":5},{"Station":4,"Radio":3}]}]},)"
     R"({"ID":57,"Control":[{"LowerFrequency":1800,"UpperFrequency":2000,"Stations":[{"Station":1,"Radio":1},{"Station":3,"Radio":1},{"Station":4,"Radio":1},{"Station":4,"Radio":2},{"Station":4,"Radio":4}]},{"LowerFrequency":7000,"UpperFrequency":7300,"Stations":[{"Station":1,"Radio":1},{"Station":4,"Radio":1},{"Station":1,"Radio":5},{"Station":4,"Radio":4}]}]},)"
     R"({"ID":43,"Conflicts":[42,43,84],"Alternate":[84],"Control":[{"LowerFrequency":7000,"UpperFrequency":7300,"Stations":[{"Station":1,"Radio":1},{"Station":3,"Radio":1},{"Station":4,"Radio":1},{"Station":4,"Radio":2},{"Station":4,"Radio":3},{"Station":4,"Radio":4}]}]},)"
     R"({"ID":84,"Conflicts":[22,43,84],"Control":[{"LowerFrequency":7000,"UpperFrequency":7300,"Stations":[{"Station":1,"Radio":1},{"Station":3,"Radio":1},{"Station":4,"Radio":1},{"Station":4,"Radio":2},{"Station":4,"Radio":3},{"Station":4,"Radio":4}]}]}],)"
     R"("Systems":[{"ID":1,"ExclusiveAntennas":[40,22]}],"Functions":[{"ID":8,"Name":"AltActive","IntParams":[1,1,1,5]}],"Radios":[{"Station":1,"Radio":1,"AltReceiver":5},{"Station":3,"Radio":1},{"Station":4,"Radio":1},{"Station":4,"Radio":2},{"Station":5,"Radio":1},{"Station":1,"Radio":5},{"Station":4,"Radio":3},{"Station":4,"Radio":4}]})",
     "L 4/1 144113; P 1/1 8 1; L 5/1 1026; L 4/2 18113; A 3/1 3:2:43,6:0:999; L 3/1 1900; A 4/4 0:1:43; A 3/1 2:0:40,0:2:40; L 1/1 1826; A 1/5 2:0:22,0:2:22",
     "1/5 -1 22; 1/1 -1 -1"},
    // 3/1 is kept off 10 m by 2/2 on 46; 3/5's pick of 46 moves 2/2 away, and the only pair of 3/1 that
    // the pick might suit transmits on 46 itself. The pick stands; 3/1 takes nothing.
    {"an alternate receiver's pick stands where its main radio, freed onto its band, could only transmit on it",
     R"({"StartZEVORotator":false,"Antennas":[)"
     R"({"ID":46,"SharedTX":true,"Conflicts":[46],"Fast":[83],"Control":[{"LowerFrequency":28000,"UpperFrequency":29700,"Stations":[{"Station":2,"Radio":1},{"Station":2,"Radio":2},{"Station":3,"Radio":1},{"Station":2,"Radio":5},{"Station":2,"Radio":6},{"Station":3,"Radio":5}]},{"LowerFrequency":28000,"UpperFrequency":29700,"Stations":[{"Station":3,"Radio":1},{"Station":2,"Radio":6}]}]},)"
     R"({"ID":134,"Fast":[83],"Control":[{"LowerFrequency":28000,"UpperFrequency":29700,"Stations":[{"Station":2,"Radio":1},{"Station":2,"Radio":2},{"Station":3,"Radio":1},{"Station":2,"Radio":5},{"Station":3,"Radio":5}]}]},)"
     R"({"ID":83,"RXOnly":true,"Fast":[46,134],"Control":[{"LowerFrequency":28000,"UpperFrequency":29700,"Stations":[{"Station":2,"Radio":1},{"Station":2,"Radio":2},{"Station":3,"Radio":1},{"Station":2,"Radio":5},{"Station":2,"Radio":6},{"Station":3,"Radio":5}]}]},)"
     R"({"ID":4,"Control":[{"LowerFrequency":3500,"UpperFrequency":3800,"Stations":[{"Station":2,"Radio":1},{"Station":2,"Radio":2},{"Station":3,"Radio":5}]}]}],)"
     R"("Scenarios":[{"ID":1,"Conditions":[{"SameBand":[{"Station":2,"Radio":2},{"Station":2,"Radio":2}],"DifferentBand":[{"Station":2,"Radio":1},{"Station":2,"Radio":1}]},{"DifferentBand":[{"Station":2,"Radio":1},{"Station":3,"Radio":1}]}],"LastChanged":[{"Station":3,"Radio":1}]}],"Radios":[{"Station":2,"Radio":1},{"Station":2,"Radio":2},{"Station":3,"Radio":1,"AltReceiver":5,"AltActive":[{"Station":3,"Radio":5}]},{"Station":2,"Radio":5},{"Station":2,"Radio":6},{"Station":3,"Radio":5}]})",
     "L 2/2 10133; A 2/2 2:0:46,0:2:46; L 3/1 28000; A 3/5 2:0:46,0:2:46", "3/5 -1 46; 3/1 -1 -1"},
    // System 1 is split: 77 is disabled and 68 stands in for it; 2/1 transmits on 68, and its sub-
    // receiver's 131 conflicts with 68: the click on 77 receives on 70.
    {"a press of a disabled member whose stand-in is already the transmit antenna may still receive on an equivalent",
     R"({"StartZEVORotator":false,"Antennas":[)"
     R"({"ID":68,"Alternate":[77],"Conflicts":[131],"Fast":[131,70],"Control":[{"LowerFrequency":1800,"UpperFrequency":2000,"Stations":[{"Station":1,"Radio":2},{"Station":2,"Radio":1},{"Station":3,"Radio":1},{"Station":4,"Radio":1},{"Station":2,"Radio":3}]}]},)"
     R"({"ID":131,"Conflicts":[68,131],"Fast":[68],"Control":[{"LowerFrequency":3650,"UpperFrequency":3800,"Stations":[{"Station":2,"Radio":3}]}]},)"
     R"({"ID":70,"Conflicts":[70,77],"Fast":[68],"Alternate":[77],"Control":[{"LowerFrequency":1800,"UpperFrequency":2000,"Stations":[{"Station":1,"Radio":2},{"Station":2,"Radio":1},{"Station":3,"Radio":1},{"Station":4,"Radio":1},{"Station":2,"Radio":3}]}]},)"
     R"({"ID":77,"Conflicts":[70],"Control":[{"LowerFrequency":1800,"UpperFrequency":2000,"Stations":[{"Station":1,"Radio":2},{"Station":2,"Radio":1},{"Station":3,"Radio":1},{"Station":4,"Radio":1},{"Station":2,"Radio":3}]}]}],)"
     R"("Systems":[{"ID":1,"ExclusiveAntennas":[68,70,77],"SharedAntennas":[77]}],"Functions":[{"ID":1,"Name":"Share","IntParams":[1]}],"Radios":[{"Station":1,"Radio":2},{"Station":2,"Radio":1,"SubReceiver":3},{"Station":3,"Radio":1},{"Station":4,"Radio":1},{"Station":2,"Radio":3}]})",
     "A 4/1 0:2:77; L 3/1 3673; A 2/1 1:0:68; L 2/3 3768; A 2/1 2:0:68,0:2:68; P 1/2 1 2; L 4/1 3768; L 2/1 3768; A 4/1 2:0:70,0:2:70; A 2/1 2:0:68; A 2/1 1:0:77,0:1:77"},
    // 96 is disabled (its scenario is off) and 20 stands in for it; 20 conflicts with 4/4's 109: 4/3's
    // press of 96 took 44, an alternate of 20 but not of 96.
    {"a disabled antenna pressed is stood in for by an equivalent of its own",
     R"({"StartZEVORotator":false,"Antennas":[)"
     R"({"ID":109,"Conflicts":[20],"Control":[{"LowerFrequency":21225,"UpperFrequency":21450,"Stations":[{"Station":2,"Radio":1},{"Station":3,"Radio":1},{"Station":4,"Radio":1},{"Station":4,"Radio":2},{"Station":1,"Radio":5},{"Station":4,"Radio":3},{"Station":4,"Radio":4}]}]},)"
     R"({"ID":44,"Alternate":[20],"Control":[{"LowerFrequency":21000,"UpperFrequency":21450,"Stations":[{"Station":1,"Radio":1},{"Station":2,"Radio":1},{"Station":3,"Radio":1},{"Station":2,"Radio":5},{"Station":4,"Radio":3}]}]},)"
     R"({"ID":20,"Conflicts":[109],"Alternate":[96],"Control":[{"LowerFrequency":21000,"UpperFrequency":21450,"Stations":[{"Station":1,"Radio":1},{"Station":2,"Radio":1},{"Station":3,"Radio":1},{"Station":2,"Radio":5},{"Station":4,"Radio":3}]}]},)"
     R"({"ID":96,"Scenarios":[3],"Control":[{"LowerFrequency":21000,"UpperFrequency":21450,"Stations":[{"Station":1,"Radio":1},{"Station":2,"Radio":1},{"Station":3,"Radio":1},{"Station":4,"Radio":3}]}]}],)"
     R"("Systems":[{"ID":1,"ExclusiveAntennas":[20]}],"Scenarios":[{"ID":1,"Conditions":[{"DifferentBand":[{"Station":3,"Radio":1},{"Station":2,"Radio":1}]},{"DifferentBand":[{"Station":4,"Radio":1},{"Station":3,"Radio":1}]}]},{"ID":2,"Conditions":[{"SameBand":[{"Station":4,"Radio":1},{"Station":4,"Radio":2}],"DifferentBand":[{"Station":3,"Radio":1},{"Station":1,"Radio":1}]},{"DifferentBand":[{"Station":2,"Radio":1},{"Station":3,"Radio":1}]}],"LastChanged":[{"Station":1,"Radio":1}],"HasPriority":true},{"ID":3,"Conditions":[{"SameBand":[{"Station":3,"Radio":1},{"Station":2,"Radio":1}],"DifferentBand":[{"Station":3,"Radio":1},{"Station":1,"Radio":1}]}]}],"Radios":[{"Station":1,"Radio":1},{"Station":2,"Radio":1},{"Station":3,"Radio":1},{"Station":4,"Radio":1},{"Station":4,"Radio":2},{"Station":1,"Radio":5},{"Station":2,"Radio":5},{"Station":4,"Radio":3},{"Station":4,"Radio":4}]})",
     "L 1/1 7000; A 4/4 2:0:109,0:2:109; A 4/3 0:2:96"},
    // 2/1, out of band, transmits on 74; 71 and 74 have the equivalent 43 in common: the click on 71
    // looked for the combination of 71 and 74 through their equivalents, took 43 for it, and ended where
    // it was.
    {"a plain click on an antenna beside an equivalent of another takes no one antenna for the two",
     R"({"StartZEVORotator":false,"Antennas":[)"
     R"({"ID":83,"Conflicts":[43],"Control":[{"LowerFrequency":1800,"UpperFrequency":2000,"Stations":[{"Station":1,"Radio":1},{"Station":2,"Radio":1}]}]},)"
     R"({"ID":74,"Alternate":[43],"Conflicts":[43],"Fast":[43],"Control":[{"LowerFrequency":3500,"UpperFrequency":3800,"Stations":[{"Station":2,"Radio":1}]}]},)"
     R"({"ID":43,"Conflicts":[83,74,43,71],"Fast":[74],"Alternate":[71],"Control":[{"LowerFrequency":3500,"UpperFrequency":3800,"Stations":[{"Station":2,"Radio":1}]}]},)"
     R"({"ID":71,"Conflicts":[43],"Control":[{"LowerFrequency":3500,"UpperFrequency":3800,"Stations":[{"Station":2,"Radio":1}]}]}],)"
     R"("Systems":[{"ID":1,"ExclusiveAntennas":[71]}],"Scenarios":[{"ID":1,"Conditions":[{"DifferentBand":[{"Station":1,"Radio":1},{"Station":1,"Radio":1}]}],"Conflicts":[2],"HasPriority":true},{"ID":2,"Conditions":[{"DifferentBand":[{"Station":2,"Radio":1},{"Station":1,"Radio":1}]},{"DifferentBand":[{"Station":2,"Radio":1},{"Station":2,"Radio":1}]}],"Conflicts":[1],"LastChanged":[{"Station":2,"Radio":1}]},{"ID":3,"Conditions":[{"DifferentBand":[{"Station":1,"Radio":1},{"Station":1,"Radio":1}]}]}],"Radios":[{"Station":1,"Radio":1},{"Station":2,"Radio":1},{"Station":2,"Radio":3}]})",
     "L 2/1 4519; L 1/1 1900; A 2/1 1:0:74 plain; A 2/1 1:0:71 plain"},
    // 1/2 is kept off 10128 kHz by 1/1, out of band on 123; 1/4 leaves 73 for 113, and 1/1 takes 73 on
    // its own band. 1/2 once took 123, beside which 113 cannot be heard; the pick stands, and 1/2 takes
    // nothing there that does not suit it.
    {"a sub-receiver's pick that lets an out-of-band radio back onto its band, freeing the main radio's, stands",
     R"({"StartZEVORotator":false,"Antennas":[)"
     R"({"ID":73,"Conflicts":[73],"Control":[{"LowerFrequency":21000,"UpperFrequency":21450,"Stations":[{"Station":1,"Radio":1},{"Station":2,"Radio":1},{"Station":1,"Radio":4},{"Station":2,"Radio":4},{"Station":2,"Radio":6}]}]},)"
     R"({"ID":113,"RXOnly":true,"Control":[{"LowerFrequency":1800,"UpperFrequency":14350,"Stations":[{"Station":1,"Radio":1},{"Station":1,"Radio":2},{"Station":2,"Radio":1},{"Station":2,"Radio":2},{"Station":1,"Radio":4},{"Station":2,"Radio":4}]}]},)"
     R"({"ID":26,"Control":[{"LowerFrequency":1800,"UpperFrequency":2000,"Stations":[{"Station":1,"Radio":2},{"Station":2,"Radio":1},{"Station":2,"Radio":2},{"Station":2,"Radio":3},{"Station":2,"Radio":4}]}]},)"
     R"({"ID":123,"Control":[{"LowerFrequency":1800,"UpperFrequency":14350,"Stations":[{"Station":1,"Radio":1},{"Station":1,"Radio":2},{"Station":2,"Radio":1},{"Station":2,"Radio":2},{"Station":2,"Radio":4}]}]}],)"
     R"("Scenarios":[{"ID":1,"Conditions":[{"DifferentBand":[{"Station":2,"Radio":1},{"Station":2,"Radio":1}]}],"Conflicts":[2]},{"ID":2,"Conditions":[{"DifferentBand":[{"Station":2,"Radio":1},{"Station":2,"Radio":1}]}],"Conflicts":[1]},{"ID":3,"Conditions":[{"SameBand":[{"Station":1,"Radio":2},{"Station":1,"Radio":2}]},{"SameBand":[{"Station":1,"Radio":2},{"Station":2,"Radio":1}],"DifferentBand":[{"Station":2,"Radio":2},{"Station":1,"Radio":1}]}],"LastChanged":[{"Station":2,"Radio":1}]}],"Radios":[{"Station":1,"Radio":1},{"Station":1,"Radio":2,"SubReceiver":4},{"Station":2,"Radio":1},{"Station":2,"Radio":2},{"Station":1,"Radio":4},{"Station":2,"Radio":3},{"Station":2,"Radio":4},{"Station":2,"Radio":6}]})",
     "L 2/1 1996; L 1/1 9033; A 1/4 2:0:73,0:99:73; L 1/2 10128; L 1/1 21063; A 1/4 0:1:113",
     "1/4 -1 113; 1/2 -1 -1"},
    // 1/4, the alternate receiver of 1/1, listens on 119, a member of the additive system 119 + 49 (101),
    // and 49 is an equivalent of 90: RX on 90, shown available, finds the combination of 119 and 90
    // through 90's equivalent and takes 101, which the button's press may do.
    {"a press may combine through an equivalent of the antenna pressed",
     R"({"StartZEVORotator":false,"Antennas":[)"
     R"({"ID":90,"Alternate":[49],"Conflicts":[49,90,101],"Control":[{"LowerFrequency":21000,"UpperFrequency":21450,"Stations":[{"Station":1,"Radio":4}]}]},)"
     R"({"ID":119,"Conflicts":[101,119],"Control":[{"LowerFrequency":21000,"UpperFrequency":21450,"Stations":[{"Station":1,"Radio":4}]}]},)"
     R"({"ID":49,"Conflicts":[90,101],"Control":[{"LowerFrequency":21000,"UpperFrequency":21450,"Stations":[{"Station":1,"Radio":4}]}]},)"
     R"({"ID":101,"InUse":[119,49],"Conflicts":[49,90,101,119],"Control":[{"LowerFrequency":21000,"UpperFrequency":21450,"Stations":[{"Station":1,"Radio":4}]}]}],)"
     R"("Systems":[{"ID":1,"ExclusiveAntennas":[90]},{"ID":2,"AdditiveAntennas":[119,49]}],"Radios":[{"Station":1,"Radio":1,"AltReceiver":4},{"Station":1,"Radio":4}],"Functions":[{"ID":905,"Name":"AltActive","IntParams":[1,1,1,4]}]})",
     "P 1/4 905 1; F 1/1 21338; A 1/4 0:2:119; A 1/4 0:1:90"},
    // 3/1 has nothing on 9024 kHz, out of every band; its sub-receiver 3/3 listens on 54, which conflicts
    // with 94, and 28 stands in for 94 to receive. A double click on 94, shown available on both sides,
    // took TX 94 and no receive antenna: together they were refused, 3/3 being in the way of 94 and unable
    // to stay on 54 beside it.
    {"a double click beside the radio's own sub-receiver, which gives way to it, takes both sides",
     R"({"StartZEVORotator":false,"ProtectSameBand":true,"Antennas":[)"
     R"({"ID":28,"Control":[{"LowerFrequency":28000,"UpperFrequency":28850,"Stations":[{"Station":3,"Radio":1}]}],"RXOnly":true,"Alternate":[94],"Conflicts":[28],"Fast":[54,94]},)"
     R"({"ID":95,"Control":[{"LowerFrequency":7000,"UpperFrequency":7300,"Stations":[{"Station":2,"Radio":1}]}],"Conflicts":[95]},)"
     R"({"ID":54,"Control":[{"LowerFrequency":7000,"UpperFrequency":29700,"Stations":[{"Station":2,"Radio":1},{"Station":3,"Radio":3}]}],"Conflicts":[94],"Fast":[28]},)"
     R"({"ID":94,"Control":[{"LowerFrequency":28000,"UpperFrequency":28850,"Stations":[{"Station":3,"Radio":1}]}],"Conflicts":[54],"Fast":[28]}],)"
     R"("Radios":[{"Station":2,"Radio":1},{"Station":3,"Radio":1,"SubReceiver":3,"UseMainFreq":true,"SameBand":[{"Station":2,"Radio":1}]},{"Station":3,"Radio":3}]})",
     "A 2/1 1:0:54 plain; F 3/1 9024; A 2/1 2:0:95,0:99:95; A 3/1 1:0:94,0:1:94"},
    // 1/1, out of band, takes 64, the shared member of system 1; the alternate receiver 2/5 gives way from
    // 14 and moves onto 64 itself, and 1/1, made to follow the system onto a member that serves it at
    // 7050 kHz, found none and was left with nothing.
    {"an out-of-band radio on a shared member stays on it when another radio moves the system there",
     R"({"StartZEVORotator":false,"Antennas":[)"
     R"({"ID":14,"Conflicts":[64],"Control":[{"LowerFrequency":14000,"UpperFrequency":14350,"Stations":[{"Station":2,"Radio":5}]}]},)"
     R"({"ID":64,"Conflicts":[14],"Control":[{"LowerFrequency":14000,"UpperFrequency":14350,"Stations":[{"Station":1,"Radio":1},{"Station":2,"Radio":5}]}]}],)"
     R"("Systems":[{"ID":1,"ExclusiveAntennas":[14,64],"SharedAntennas":[64]}],)"
     R"("Radios":[{"Station":1,"Radio":1},{"Station":2,"Radio":1,"AltReceiver":5,"AltActive":[{"Station":2,"Radio":5}]},{"Station":2,"Radio":5}]})",
     "L 2/1 14100; F 1/1 7050; A 1/1 0:1:64"},
    // System 1 is shared: 10 is disabled and 20 stands in for it, but 2/1 still transmits on 10 and
    // receives on 30. RX = TX is shown available, and its press puts both sides on 20.
    {"receiving on a disabled transmit antenna moves both sides onto what stands in for it",
     R"({"StartZEVORotator":false,"ProtectSameBand":false,"Antennas":[)"
     R"({"ID":10,"Alternate":[20],"Fast":[30],"Control":[{"LowerFrequency":14000,"UpperFrequency":14350,"Stations":[{"Station":1,"Radio":1},{"Station":2,"Radio":1}]}]},)"
     R"({"ID":20,"Fast":[30],"Control":[{"LowerFrequency":14000,"UpperFrequency":14350,"Stations":[{"Station":1,"Radio":1},{"Station":2,"Radio":1}]}]},)"
     R"({"ID":30,"RXOnly":true,"Fast":[10,20],"Control":[{"LowerFrequency":14000,"UpperFrequency":14350,"Stations":[{"Station":2,"Radio":1}]}]}],)"
     R"("Systems":[{"ID":1,"ExclusiveAntennas":[10,20],"SharedAntennas":[20]}],)"
     R"("Functions":[{"ID":1,"Name":"Share","IntParams":[1]},{"ID":2,"Name":"RXTX"}],"Radios":[{"Station":1,"Radio":1},{"Station":2,"Radio":1}]})",
     "F 1/1 14100; F 2/1 14100; A 2/1 0:2:30; P 1/1 1 1; P 2/1 2 1"},
    // 3/1 is kept off 7238 kHz by 1/1, out of band on 80. 3/3's pick of 94 moves 2/1, out of band,
    // to 13, where its alternate receiver 2/5 may listen on 80 again: 2/5 takes it, 1/1 gives way,
    // and 3/1, back on its band, took 80, beside which 94 cannot be heard.
    {"a receiver's main radio let back onto its band further along a press takes only what suits the pick",
     R"({"StartZEVORotator":false,"Antennas":[)"
     R"({"ID":94,"Conflicts":[94],"Control":[{"LowerFrequency":1800,"UpperFrequency":2000,"Stations":[{"Station":2,"Radio":1},{"Station":3,"Radio":3}]}]},)"
     R"({"ID":13,"Fast":[80],"Control":[{"LowerFrequency":14000,"UpperFrequency":14350,"Stations":[{"Station":2,"Radio":1}]}]},)"
     R"({"ID":80,"Conflicts":[80],"Fast":[13],"Control":[{"LowerFrequency":7000,"UpperFrequency":7300,"Stations":[{"Station":1,"Radio":1},{"Station":3,"Radio":1},{"Station":2,"Radio":5}]}]}],)"
     R"("Radios":[{"Station":1,"Radio":1},{"Station":2,"Radio":1,"AltReceiver":5,"AltActive":[{"Station":2,"Radio":5}]},)"
     R"({"Station":3,"Radio":1,"SubReceiver":3},{"Station":2,"Radio":5},{"Station":3,"Radio":3}]})",
     "L 2/5 7100; L 2/1 5331; L 1/1 2537; L 3/1 7238; L 3/3 21450; A 3/3 0:2:94"},
    // 3/5, the alternate receiver of 3/1 (out of band on 129 and 35), picks 58. The refresh after the
    // pick does not settle: 2/5, an alternate receiver, and 3/1, out of band, keep taking 79 and 35
    // from each other. The last refresh, run when the change went to the switches, came after the
    // press: 3/1 went back to 129 for both sides, beside which 58 cannot be heard.
    {"a press stands until its change has gone to the switches and the clients",
     R"({"StartZEVORotator":false,"ProtectSameBand":false,"Antennas":[)"
     R"({"ID":58,"NoSelect":true,"Control":[{"LowerFrequency":28000,"UpperFrequency":29700,"Stations":[{"Station":3,"Radio":5}]}]},)"
     R"({"ID":35,"RXOnly":true,"Fast":[58,129,40,79],"Control":[{"LowerFrequency":14000,"UpperFrequency":14350,"Stations":[{"Station":3,"Radio":1}]}]},)"
     R"({"ID":129,"Control":[{"LowerFrequency":14000,"UpperFrequency":14350,"Stations":[{"Station":3,"Radio":1},{"Station":3,"Radio":3}]}]},)"
     R"({"ID":40,"Control":[{"LowerFrequency":28000,"UpperFrequency":29700,"Stations":[{"Station":3,"Radio":3}]}]},)"
     R"({"ID":79,"Conflicts":[35,40,79],"Control":[{"LowerFrequency":14000,"UpperFrequency":14350,"Stations":[{"Station":2,"Radio":5}]}]},)"
     R"({"ID":150,"Fast":[58],"Control":[{"LowerFrequency":21000,"UpperFrequency":21450,"Stations":[{"Station":3,"Radio":1}]}]}],)"
     R"("Functions":[{"ID":7,"Name":"AltActive","IntParams":[2,1,2,5]}],"Radios":[{"Station":2,"Radio":1,"AltReceiver":5},)"
     R"({"Station":3,"Radio":1,"SubReceiver":3,"AltReceiver":5,"AltActive":[{"Station":3,"Radio":5}]},)"
     R"({"Station":2,"Radio":5},{"Station":3,"Radio":3},{"Station":3,"Radio":5}]})",
     "P 3/1 7 1; L 3/1 1003; L 3/3 28931; A 3/1 0:2:35; A 3/5 0:1:58"},
    // 1/1 and 1/2, both out of band, transmit on the shared transmit antenna 14 while they inhibit
    // each other; 1/2 leaves buss 1, and only the last check took 14 from one of them.
    {"radios out of band that may no longer share a transmit antenna when an inhibit goes are judged again",
     R"({"StartZEVORotator":false,"ProtectSameBand":false,"Antennas":[)"
     R"({"ID":14,"SharedTX":true,"Conflicts":[14],"Fast":[14],"Control":[{"LowerFrequency":21000,"UpperFrequency":21450,"Stations":[{"Station":1,"Radio":1},{"Station":1,"Radio":2}]}]}],)"
     R"("Functions":[{"ID":1,"Name":"Inhibit","IntParams":[1,2,1]}],)"
     R"("Radios":[{"Station":1,"Radio":1,"InhibitBuss":[1]},{"Station":1,"Radio":2,"InhibitBuss":[1]}]})",
     "L 1/1 18100; L 1/2 18100; P 1/2 1 2"},
    // 1/1 is on 30; its alternate receiver 1/5 listens on 20, which conflicts with 120 and stands in for
    // it to receive. A double click on 120, shown available on both sides, took TX 120 and kept RX 30:
    // 120 with 20 has no fast transition, and 1/5 may not listen on 20 beside 120.
    {"a double click beside the radio's own alternate receiver takes both sides, the receiver giving way",
     R"({"StartZEVORotator":false,"ProtectSameBand":false,"Antennas":[)"
     R"({"ID":30,"Control":[{"LowerFrequency":28000,"UpperFrequency":29700,"Stations":[{"Station":1,"Radio":1}]}]},)"
     R"({"ID":20,"RXOnly":true,"Fast":[30],"Alternate":[120],"Control":[{"LowerFrequency":28000,"UpperFrequency":29700,"Stations":[{"Station":1,"Radio":1},{"Station":1,"Radio":5}]}]},)"
     R"({"ID":120,"Conflicts":[20,120],"Fast":[30],"Control":[{"LowerFrequency":28000,"UpperFrequency":29700,"Stations":[{"Station":1,"Radio":1}]}]}],)"
     R"("Radios":[{"Station":1,"Radio":1,"AltReceiver":5,"AltActive":[{"Station":1,"Radio":5}]},{"Station":1,"Radio":5}]})",
     "A 1/1 2:0:30,0:2:30; A 1/1 2:0:120,0:2:120"},
    // 1/2, out of every band, stored (89, 89); the split left it without antennas and 89 disabled, with
    // 56 standing in for it. Its sub-receiver 1/3 pressed 81, and 1/2 took 81 as well. The State sent
    // after that press was worked out with the press in force, which keeps an out-of-band 1/2 to pairs
    // beside which the pick 81 can be heard: Recall showed 0, yet its press moved 1/2 to (56, 56).
    {"a function's cell sent after another radio's press shows what its own press does",
     R"({"StartZEVORotator":false,"Antennas":[)"
     R"({"ID":81,"Control":[{"LowerFrequency":1800,"UpperFrequency":2000,"Stations":[{"Station":1,"Radio":2},{"Station":1,"Radio":3}]}]},)"
     R"({"ID":56,"Alternate":[89],"Conflicts":[56],"Control":[{"LowerFrequency":1800,"UpperFrequency":2000,"Stations":[{"Station":1,"Radio":2},{"Station":1,"Radio":3}]}]},)"
     R"({"ID":89,"Conflicts":[56],"Control":[{"LowerFrequency":1800,"UpperFrequency":2000,"Stations":[{"Station":1,"Radio":2},{"Station":1,"Radio":3}]}]}],)"
     R"("Systems":[{"ID":2,"ExclusiveAntennas":[56,81,89],"SharedAntennas":[89]}],)"
     R"("Radios":[{"Station":1,"Radio":2,"SubReceiver":3,"UseMainFreq":true},{"Station":1,"Radio":3}],)"
     R"("Functions":[{"ID":901,"Name":"Store"},{"ID":902,"Name":"Recall"},{"ID":906,"Name":"Share","IntParams":[2]}]})",
     "F 1/2 4502; P 1/2 901 1; P 1/3 906 2; A 1/3 0:1:81; P 1/2 902 1"},
};

/// Every cell of every radio, its antennas' and its functions', as a State would show it now.
std::string Cells() {
    std::ostringstream out;
    for (int i = 0; i < theRadios.GetCount(); ++i) {
        CRadio* const r = theRadios.GetAt(i);
        out << r->GetStation() << "/" << r->GetRadio() << ":";
        for (int a = 0; a < theAntennas.GetCount(); ++a) {
            int32_t tx = -1, rx = -1;
            theAntennas.GetAt(a)->GetAvailability(*r, tx, rx);
            out << " " << theAntennas.GetAt(a)->GetID() << ":" << tx << rx;
        }
        for (int f = 0; f < theFunctions.GetCount(); ++f) {
            int32_t state = -1;
            theFunctions.GetAt(f)->GetState(r, state);
            out << " f" << theFunctions.GetAt(f)->GetID() << ":" << state;
        }
        out << "\n";
    }
    return out.str();
}

TEST(CAntennaList_Promises, EachPressDoesWhatItsButtonShowedAndNoRadiosConflict) {
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.name);
        EngineHarness h(row.station);
        const std::vector<Message> messages = Parse(row.messages);
        ASSERT_FALSE(messages.empty());
        // Each message's last State shows every cell as it is once the message is done.
        std::string sent;
        h.seams.onUpdate = [&] { sent = Cells(); };
        auto send = [&](const Message& m, size_t i) {
            sent.clear();
            Send(h, m);
            if (!sent.empty()) {
                EXPECT_EQ(sent, Cells()) << "the State sent for message " << i;
            }
        };
        for (size_t i = 0; i + 1 < messages.size(); ++i) send(messages[i], i);
        const Message& last = messages.back();
        // What the pressed button showed, and what each side of the press asks.
        int id = -1, tx = 0, rx = 0;
        for (const CAntennaCommand& c : last.commands) {
            id = c.antenna;
            tx = c.tx ? c.tx : tx;
            rx = c.rx ? c.rx : rx;
        }
        const std::pair<int, int> shown = id > 0 ? h.Avail(last.station, last.radio, id) : std::make_pair(0, 0);
        // The same button asked while another radio's press is carried out (a State that
        // press sends) shows the same.
        for (int i = 0; id > 0 && i < theRadios.GetCount(); ++i) {
            const CAntennaList::Press other(theAntennas, theRadios.GetAt(i));
            EXPECT_EQ(h.Avail(last.station, last.radio, id), shown) << "asked during a press of radio " << i;
        }
        CRadio* const pressing = h.R(last.station, last.radio);
        const CAntenna* const txAntennaBefore = pressing->GetTXAntenna();
        const int txBefore = h.TX(last.station, last.radio);
        const std::pair<int, int> pairBefore = h.Pair(last.station, last.radio);
        const CFunction* const function = last.kind == 'P' ? theFunctions.Find(last.value) : nullptr;
        const std::string functionName =
            function && function->GetHandler() ? function->GetHandler()->GetName() : "";
        const int functionShown = function ? h.FunctionState(last.value, last.station, last.radio) : -1;
        send(last, messages.size() - 1);
        if (functionName == "RXTX" && functionShown == 1) {
            // (On a disabled transmit antenna, both sides go to what stands in for it.)
            const CAntenna* const t = pressing->GetTXAntenna();
            EXPECT_TRUE(t == txAntennaBefore || (txAntennaBefore && !txAntennaBefore->IsEnabled() && t &&
                                                 t->IsEnabled() && t->IsAlternateOf(*txAntennaBefore)))
                << "RX = TX shown available moved the transmit side elsewhere than what stands in for it";
            EXPECT_TRUE(t && pressing->GetRXAntenna() == t) << "RX = TX shown available, not on the transmit antenna";
        }
        if (functionName == "Recall" && functionShown == 1) {
            // (A stored antenna since disabled: what stands in for it.)
            auto recalled = [](const CAntenna* stored, const CAntenna* now) {
                return now == stored || (stored && now && !stored->IsEnabled() && now->IsAlternateOf(*stored));
            };
            EXPECT_TRUE(recalled(pressing->GetStoredTX(), pressing->GetTXAntenna()) &&
                        recalled(pressing->GetStoredRX(), pressing->GetRXAntenna()))
                << "Recall shown available, not on the stored pair";
        }
        if ((functionName == "Recall" || functionName == "RXTX") && functionShown == 0) {
            EXPECT_EQ(pairBefore, h.Pair(last.station, last.radio)) << functionName << " shown unavailable, took effect";
        }
        // What a side shown available takes holds the antenna pressed itself (it, an equivalent
        // alternate of it or a combination with it), not merely an equivalent of what stands in
        // for it (outside shared systems, whose presses go where the system's users are).
        if (const CAntenna* const pressed = last.kind == 'A' ? theAntennas.FindByID(id) : nullptr;
            pressed && !pressed->IsSystemShared()) {
            auto holds = [&](const CAntenna* side) {
                return side && (side == pressed || theAntennas.IsPartOfSelection(*pressed, *side) ||
                                side->IsAlternateOf(*pressed) || testsupport::CombinedThrough(side, pressed));
            };
            const CRadio* const r = h.R(last.station, last.radio);
            EXPECT_TRUE(!(rx >= 1 && rx <= 3) || shown.second != 1 || holds(r->GetRXAntenna()))
                << "the receive side took another antenna";
            EXPECT_TRUE(!(tx >= 1 && tx <= 3) || shown.first != 1 || holds(r->GetTXAntenna()))
                << "the transmit side took another antenna";
        }
        if (last.kind == 'A') {
            const std::pair<int, int> after = h.Avail(last.station, last.radio, id);
            const bool txAsked = tx >= 1 && tx <= 3, rxAsked = rx >= 1 && rx <= 3;
            const CAntenna* const pressed = theAntennas.FindByID(id);
            if (txAsked && shown.first == 1 && !testsupport::CombinedThrough(pressing->GetTXAntenna(), pressed)) {
                EXPECT_EQ(after.first, 2) << "shown available to transmit, not taken";
            }
            if (rxAsked && shown.second == 1 && !testsupport::CombinedThrough(pressing->GetRXAntenna(), pressed)) {
                EXPECT_EQ(after.second, 2) << "shown available to receive, not taken";
            }
            if (txAsked && shown.first == 0) {
                EXPECT_NE(after.first, 2) << "shown unavailable to transmit, taken";
            }
            if (rxAsked && shown.second == 0 && h.TX(last.station, last.radio) == txBefore) {
                EXPECT_NE(after.second, 2) << "shown unavailable to receive, taken";
            }
        }
        std::istringstream after(row.after ? row.after : "");
        for (std::string one; std::getline(after, one, ';');) {
            std::istringstream in(one);
            int station = 0, radio = 0;
            std::pair<int, int> pair;
            char slash = 0;
            if (in >> station >> slash >> radio >> pair.first >> pair.second) {
                EXPECT_EQ(h.Pair(station, radio), pair) << "where " << station << "/" << radio << " ends";
            }
        }
        CAntennaList::SafetyFault fault;
        EXPECT_FALSE(theAntennas.FindSafetyFault(fault)) << fault.rule;
        EXPECT_EQ(theAntennas.GetSafetyMoves(), 0u);
    }
}

}  // namespace
