// Window messages as any program on the session bus may send them, called directly on the
// handlers of an antenna selector, an antenna display and a rotator display that hold a
// configuration from the server (and a state, rotators and headings). Each record of the input
// is nine bytes: the first picks the window and the message (WM_APP to WM_APP + 7 mostly, else
// any number), then wParam and lParam. Nothing is sent anywhere: the server connection is a
// recording one, emptied after every input.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "client/core/Message.h"
#include "client/tests/DisplayTestSupport.h"
#include "client/windows/AntDisplayCore.h"
#include "client/windows/RotatorCore.h"
#include "client/windows/SelectorGrid.h"
#include "client/windows/SelectorSettings.h"
#include "client/windows/tests/SelectorFixtures.h"
#include "json/JsonLog.h"

namespace {

void Quiet(void*, int, const std::string&) {}
void QuietJson(void*, int, const char*) {}

class NullDisplayView : public AntDisplayView {
public:
    void ShowSection(size_t) override {}
};

class NullRotatorView : public RotatorView {
public:
    void ShowSlot(int) override {}
    void UpdateDisplay() override {}
    void ClearDisplay() override {}
    void BlankSelectionButtons() override {}
    void LabelSelectionButton(int, const std::string&) override {}
    int CheckedSlots() const override { return -1; }
    std::string Title() const override { return "Rotator"; }
};

const std::string kConfiguration =
    "\"Station\" : 1, \"Radio\" : 1, \"LowerFrequency\" : 14000, \"UpperFrequency\" : 14350, "
    "\"Antennas\" : [{\"Antenna\" : 7, \"ShortName\" : \"Yagi\", \"LongName\" : \"Big Yagi\", "
    "\"Row\" : 0, \"Column\" : 0, \"Additive\" : true, \"Description\" : [{\"Rotator\" : 5, "
    "\"Offset\" : 10, \"3dBWidth\" : 60, \"Lobes\" : 2}]}, {\"Antenna\" : 8, \"ShortName\" : "
    "\"Dip\", \"LongName\" : \"Dipole\", \"Row\" : 1, \"Column\" : 2, \"Description\" : "
    "[{\"Direction\" : 90, \"3dBWidth\" : 80}]}], \"Functions\" : [{\"Function\" : 30, "
    "\"ShortName\" : \"Tune\", \"Row\" : 0, \"Column\" : 3, \"Momentary\" : true}, {\"Function\" "
    ": 31, \"ShortName\" : \"Amp\", \"Row\" : 1, \"Column\" : 0, \"Alternate\" : true}]";
const std::string kState =
    "\"Station\" : 1, \"Radio\" : 1, \"TXId\" : 7, \"RXId\" : 8, \"TXLongName\" : \"Big Yagi\", "
    "\"RXLongName\" : \"Dipole\", \"Antennas\" : [{\"Antenna\" : 7, \"TX\" : 2, \"RX\" : 1}, "
    "{\"Antenna\" : 8, \"TX\" : 1, \"RX\" : 2}], \"Functions\" : [{\"Function\" : 30, "
    "\"State\" : 1}]";
const std::string kRotators =
    "\"Rotators\" : [{\"Rotator\" : 5, \"ShortName\" : \"R5\", \"LongName\" : \"Tower\", "
    "\"HasStop\" : true}, {\"Rotator\" : 6, \"ShortName\" : \"R6\", \"LongName\" : \"Mast\", "
    "\"HasStop\" : false}]";
const std::string kRotation =
    "\"Rotator\" : 5, \"CCWLimit\" : 0, \"Rotation\" : 360, \"Position\" : 120";

// The three windows and the started configuration they live in.
struct Windows {
    Windows() {
        display = new AntDisplayCore();
        DisplaySection section;
        section.station = 1;
        section.radio = 1;
        section.maxantennas = 4;
        section.showtxrx = true;
        display->settings.sections = {section};
        rotator = new RotatorCore();
        rotator->settings.rotatorselection = 0;
        server = std::make_unique<DisplayServer>(std::vector<Configurable*>{display, rotator});
        display->WindowOpened(&displayView);
        rotator->WindowOpened(&rotatorView);
        server->Send("Rotators", kRotators);
        server->Send("Configuration", kConfiguration);
        server->Send("State", kState);
        server->Send("Rotation", kRotation);
        selectorSettings.station = 1;
        selectorSettings.radio = 1;
        grid = std::make_unique<SelectorGrid>(selectorSettings, sink);
        Configure();
    }
    // The selector's configuration and state, as its window takes them from the messages.
    void Configure() {
        using namespace selectortest;
        MessageConfiguration* c = NewConfiguration(
            1, 1, 14000, 14350, {Antenna(7, "Yagi", 0, 0, true), Antenna(8, "Dip", 1, 2)},
            {Function(30, "Tune", 0, 3, true), Function(31, "Amp", 1, 0, false, true)});
        MessageState* s = NewState(1, 1, {{7, 2, 1, false}, {8, 1, 2, false}}, {{30, 1}}, 7, 8);
        // The grid's cells point into the configuration: it is held as the window holds it.
        grid->SetConfig(*c);
        grid->SetState(*s);
        s->Release();
        if (configuration) configuration->Release();
        configuration = c;
    }

    NullDisplayView displayView;
    NullRotatorView rotatorView;
    AntDisplayCore* display = nullptr;   // owned by the live list
    RotatorCore* rotator = nullptr;      // owned by the live list
    std::unique_ptr<DisplayServer> server;
    SelectorSettings selectorSettings;
    SelectorSink sink;
    std::unique_ptr<SelectorGrid> grid;
    MessageConfiguration* configuration = nullptr;

    ~Windows() {
        grid.reset();
        if (configuration) configuration->Release();
        server.reset();
    }
};

Windows* g_windows = nullptr;

// Before the statics of the test support go (their order is the reverse of their making).
void EndWindows() {
    delete g_windows;
    g_windows = nullptr;
}

uint32_t Word(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Windows* windows = [] {
        SetClientLogSink(&Quiet, nullptr);
        SetJsonLogSink(&QuietJson, nullptr);
        g_windows = new Windows();
        std::atexit(&EndWindows);
        return g_windows;
    }();
    for (size_t at = 0; at + 9 <= size; at += 9) {
        const uint8_t pick = data[at];
        const uint32_t wParam = Word(data + at + 1);
        const int32_t lParam = static_cast<int32_t>(Word(data + at + 5));
        // Mostly the application messages; sometimes any number the parameters make.
        const uint32_t message = (pick & 0x08) ? (wParam >> 16) | (pick << 16) : AntDisplayCore::kWmApp + (pick & 7);
        switch ((pick >> 4) % 3) {
        case 0: windows->grid->AppMessage(message, wParam, lParam); break;
        case 1: windows->display->WindowMessage(message, wParam, lParam); break;
        default: windows->rotator->WindowMessage(message, wParam, lParam); break;
        }
    }
    // A message may have cleared a window; the next input finds them configured again.
    windows->grid->ClearAll();
    windows->Configure();
    windows->server->Send("Configuration", kConfiguration);
    windows->server->Send("State", kState);
    windows->server->Clear();
    return 0;
}
