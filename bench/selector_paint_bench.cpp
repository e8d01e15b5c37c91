// The antenna selector as its operator feels it: from a "State" arriving to the window painted
// on the X server, and the processor time each State costs, at 50 States a second with two
// buttons changing and with all 100 changing (a 10 x 10 grid of antennas).
//
// In-process (always): the selector's window is shown; each State's text goes through the
// client's JSON parser and message decoding to the window, then the event loop runs until every
// changed cell has been drawn and a round trip to the X server has seen the drawing done. Per
// State: the latency (median, 95th percentile, largest), the cells drawn, and the process's
// processor time over the whole run (idle time between States included) divided by the States.
//
// Whole program (with the path of zevo-client as argument): the real client, configured with
// the same selector, against a fake server on 127.0.0.1 that sends the same States at 50 a
// second; its processor time from /proc over 10 s, per State and as a share of a core.
//
//   xvfb-run -a -s "-screen 0 1600x1200x24" bash -c
//     'openbox & build/bench/selector_paint_bench build/bin/zevo-client'
#include <dlfcn.h>
#include <unistd.h>

#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/timer.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "client/core/Message.h"
#include "client/windows/AntSelectorFrame.h"
#include "json/Json.h"
#include "tests/e2e/harness/Testkit.h"

namespace {

constexpr int kSide = 10;
constexpr int kRatePerSecond = 50;
constexpr int kInProcessStates = 500;
constexpr int kProgramSeconds = 10;

using Clock = std::chrono::steady_clock;

double ProcessCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

std::string Envelope(const std::string& name, const std::string& parameters) {
    return "{\"Message\" : \"" + name + "\", \"Sequence\" : 1, \"Version\" : 1, \"Parameters\" : {" +
           parameters + "}}";
}

std::string ConfigurationText() {
    std::string antennas;
    for (int i = 0; i < kSide * kSide; ++i) {
        if (i) antennas += ", ";
        antennas += "{\"Antenna\" : " + std::to_string(i + 1) + ", \"ShortName\" : \"Ant " +
                    std::to_string(i + 1) + "\", \"LongName\" : \"Antenna " + std::to_string(i + 1) +
                    "\", \"Row\" : " + std::to_string(i / kSide) + ", \"Column\" : " +
                    std::to_string(i % kSide) + "}";
    }
    return Envelope("Configuration", "\"Station\" : 1, \"Radio\" : 1, \"LowerFrequency\" : 14000, "
                                     "\"UpperFrequency\" : 14350, \"Antennas\" : [" + antennas +
                                     "], \"Functions\" : []");
}

// The k-th State (k = 0 or 1): with two changing, antennas 1 and 2 swap between available and
// selected; with all changing, every antenna does, in alternation.
std::string StateText(int changing, int k) {
    std::string antennas;
    for (int i = 0; i < kSide * kSide; ++i) {
        const int s = changing == 2 ? (i < 2 ? 1 + k : 1) : 1 + (k + i) % 2;
        if (i) antennas += ", ";
        antennas += "{\"Antenna\" : " + std::to_string(i + 1) + ", \"TX\" : " + std::to_string(s) +
                    ", \"RX\" : " + std::to_string(s) + "}";
    }
    return Envelope("State", "\"Station\" : 1, \"Radio\" : 1, \"TXId\" : 1, \"RXId\" : 2, "
                             "\"TXLongName\" : \"Antenna 1\", \"RXLongName\" : \"Antenna 2\", "
                             "\"Antennas\" : [" + antennas + "], \"Functions\" : []");
}

// The messages the client's parser hands over, decoded as the client decodes them.
struct Decoder {
    static void OnDocument(void* context, JsonValue* root) {
        auto* self = static_cast<Decoder*>(context);
        const JsonValue* label = Json::FindMember(root, "Message");
        const std::string name(label->GetChild()->GetTextView());
        if (Message* m = Message::Create(name, root)) {
            m->AddRef();
            self->messages.push_back(m);
        }
    }
    Message* Decode(const std::string& text) {
        parser.ParseFragment(text.data(), text.size(), this, &Decoder::OnDocument);
        Message* m = messages.empty() ? nullptr : messages.back();
        messages.clear();
        return m;
    }
    Json parser{JsonMode::Client};
    std::vector<Message*> messages;
};

// The X server has done everything asked of it so far (GTK is loaded by wx; looked up here).
void SyncWithServer() {
    using DefaultFn = void* (*)();
    using SyncFn = void (*)(void*);
    static const auto display = reinterpret_cast<DefaultFn>(dlsym(RTLD_DEFAULT, "gdk_display_get_default"));
    static const auto sync = reinterpret_cast<SyncFn>(dlsym(RTLD_DEFAULT, "gdk_display_sync"));
    if (display && sync) sync(display());
}

// Runs the event loop until done() holds or the deadline passes.
template <typename Done>
void RunUntil(Done done, Clock::time_point deadline) {
    wxTimer guard;   // wakes the loop at the deadline
    guard.Bind(wxEVT_TIMER, [](wxTimerEvent&) {});
    while (!done() && Clock::now() < deadline) {
        if (!guard.IsRunning()) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
            guard.StartOnce(std::max<int>(1, static_cast<int>(left.count())));
        }
        wxEventLoopBase::GetActive()->Dispatch();   // waits for the next event
        wxTheApp->ProcessPendingEvents();
    }
}

double Percentile(std::vector<double> v, double p) {
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<size_t>(p * (v.size() - 1) + 0.5))];
}

void InProcess(int changing) {
    SelectorSettings settings;
    settings.rows = settings.columns = kSide;
    SelectorSink sink;
    bool open = false;
    auto* frame = new AntSelectorFrame(&open, "bench", settings, {}, &sink);
    ButtonGrid* cells = frame->Cells();
    unsigned long drawn = 0;   // cells drawn when the State arrived
    auto paints = [&] { return static_cast<int>(cells->CellsDrawn() - drawn); };
    Decoder decoder;
    auto* configuration = static_cast<MessageConfiguration*>(decoder.Decode(ConfigurationText()));
    frame->SetConfig(configuration);
    configuration->Release();
    frame->Show();
    RunUntil([&] { return frame->IsShownOnScreen(); }, Clock::now() + std::chrono::seconds(5));
    RunUntil([] { return false; }, Clock::now() + std::chrono::milliseconds(500));
    const std::string texts[2] = {StateText(changing, 0), StateText(changing, 1)};
    // Two States first, so that every button holds the images of both of its looks.
    for (int k = 0; k < 2; ++k) {
        Message* m = decoder.Decode(texts[k]);
        frame->SetState(*static_cast<MessageState*>(m));
        m->Release();
        RunUntil([] { return false; }, Clock::now() + std::chrono::milliseconds(100));
    }

    std::vector<double> latency;
    int totalPaints = 0;
    const double cpu0 = ProcessCpuMs();
    const auto start = Clock::now();
    for (int n = 0; n < kInProcessStates; ++n) {
        const auto slot = start + std::chrono::microseconds(n * 1000000 / kRatePerSecond);
        RunUntil([] { return false; }, slot);   // idle until the State arrives
        const auto t0 = Clock::now();
        drawn = cells->CellsDrawn();
        Message* m = decoder.Decode(texts[n % 2]);
        frame->SetState(*static_cast<MessageState*>(m));
        m->Release();
        RunUntil([&] { return paints() >= changing; }, t0 + std::chrono::milliseconds(100));
        SyncWithServer();
        latency.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
        totalPaints += paints();
    }
    RunUntil([] { return false; }, start + std::chrono::microseconds(kInProcessStates * 1000000LL / kRatePerSecond));
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    const double cpu = ProcessCpuMs() - cpu0;
    std::printf("in-process, %3d changing: State to painted median %.2f ms, p95 %.2f ms, max %.2f ms; "
                "%.1f cells drawn per State; processor %.3f ms per State (%.1f %% of a core)\n",
                changing, Percentile(latency, 0.5), Percentile(latency, 0.95),
                *std::max_element(latency.begin(), latency.end()),
                static_cast<double>(totalPaints) / kInProcessStates, cpu / kInProcessStates,
                100.0 * cpu / 1000.0 / seconds);
    frame->Detach();
    frame->Destroy();
    wxTheApp->ProcessPendingEvents();
}

// Processor time of a process in milliseconds (user and system), from /proc.
double ProcessCpuMsOf(pid_t pid) {
    std::ifstream f("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    std::istringstream rest(text.substr(text.rfind(')') + 2));
    std::string field;
    long long utime = 0, stime = 0;
    for (int i = 3; i <= 15 && rest >> field; ++i) {
        if (i == 14) utime = std::atoll(field.c_str());
        if (i == 15) stime = std::atoll(field.c_str());
    }
    return 1000.0 * static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

void WholeProgram(const std::string& program, int changing) {
    testkit::TcpListener listener;
    if (!listener.Listen()) {
        std::printf("whole program: cannot listen on 127.0.0.1\n");
        return;
    }
    testkit::TempDir home;
    home.Write("cfg/tolv_zc.ini",
               "[configurable/0]\nid=1\ntype=1\nname=Server Connection\naddr=127.0.0.1\nport=" +
                   std::to_string(listener.Port()) +
                   "\n[configurable/1]\nid=2\ntype=6\nname=Bench\nstation=1\nradio=1\nrows=10\ncolumns=10\n");
    auto client = testkit::Process::Start(
        program, {}, {"HOME=" + home.Path(), "XDG_CONFIG_HOME=" + home.File("cfg"), "NO_AT_BRIDGE=1"});
    auto conn = client ? listener.Accept(10000) : nullptr;
    if (!conn) {
        std::printf("whole program: %s did not connect\n", program.c_str());
    } else {
        usleep(2000000);   // the window is up
        conn->Send(ConfigurationText());
        const std::string texts[2] = {StateText(changing, 0), StateText(changing, 1)};
        auto send = [&](int n) { return conn->Send(texts[n % 2]); };
        for (int n = 0; n < 50; ++n) {   // every button holds both of its looks
            send(n);
            usleep(1000000 / kRatePerSecond);
        }
        const double cpu0 = ProcessCpuMsOf(client->Pid());
        const auto start = Clock::now();
        const int states = kProgramSeconds * kRatePerSecond;
        for (int n = 0; n < states; ++n) {
            const auto slot = start + std::chrono::microseconds(n * 1000000LL / kRatePerSecond);
            while (Clock::now() < slot) usleep(500);
            if (!send(n)) break;
        }
        while (Clock::now() < start + std::chrono::seconds(kProgramSeconds)) usleep(1000);
        const double cpu = ProcessCpuMsOf(client->Pid()) - cpu0;
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        std::printf("zevo-client, %3d changing: processor %.3f ms per State (%.1f %% of a core) "
                    "at %d States a second\n",
                    changing, cpu / states, 100.0 * cpu / 1000.0 / seconds, kRatePerSecond);
        conn->Close();
    }
    if (client) client->Stop();
}

}  // namespace

int main(int argc, char** argv) {
    if (!std::getenv("DISPLAY")) {
        std::printf("needs a display: run under xvfb-run (with openbox)\n");
        return 1;
    }
    setenv("GDK_RENDERING", "image", 0);   // as the client program does (main)
    wxDisableAsserts();
    wxApp::SetInstance(new wxApp());
    int wxArgc = 1;
    if (!wxEntryStart(wxArgc, argv)) return 1;
    wxTheApp->CallOnInit();
    // As the client program sets them (App::OnInit).
    wxIdleEvent::SetMode(wxIDLE_PROCESS_SPECIFIED);
    wxUpdateUIEvent::SetMode(wxUPDATE_UI_PROCESS_SPECIFIED);
    {
        wxGUIEventLoop loop;
        wxEventLoopActivator active(&loop);
        for (int changing : {2, kSide * kSide}) InProcess(changing);
    }
    wxEntryCleanup();
    if (argc > 1) {
        for (int changing : {2, kSide * kSide}) WholeProgram(argv[1], changing);
    }
    return 0;
}
