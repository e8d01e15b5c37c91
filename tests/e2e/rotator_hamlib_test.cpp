// A cross-check of the controller protocols against an independent host: hamlib's rotctl
// turns and stops each make on a pty pair while the test plays the controller, zevo-rotator
// does the same on its own pty pairs, and the bytes of both go to one comparison. Where the
// two hosts differ, the row says why the controller takes both (or which one its
// documentation asks for).
#include "tests/e2e/harness/Testkit.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

using namespace testkit;

namespace {

constexpr const char* kRotctl = "/usr/bin/rotctl";
constexpr int kWaitMs = 10000;

std::string Bytes(std::initializer_list<int> b) {
    std::string s;
    for (int v : b) s += static_cast<char>(v);
    return s;
}

std::string Hex(const std::string& s) {
    std::string out;
    char buf[4];
    for (unsigned char c : s) {
        std::snprintf(buf, sizeof buf, "%02X ", c);
        out += buf;
    }
    return out;
}

// How hamlib's bytes and ours are compared.
enum class Rule {
    Same,         // identical
    Contains,     // hamlib sends more around the same command (axis selection, status
                  // request, repeats while it waits for a reply): ours is among its bytes
    KnownBytes,   // the same length; only the listed byte positions may differ
    Documented,   // another command of the controller's protocol: hamlib's bytes begin with
                  // expectHamlib, ours are expectOurs
};

struct Case {
    const char* name;
    int hamlibModel;
    std::vector<std::string> rotctlArgs;
    std::vector<std::pair<std::string, std::string>> replies;   // controller: on suffix, reply
    int type;            // our type code
    std::string command; // our command, with the rotator index 0
    Rule rule;
    std::string expectHamlib;   // for Documented: what rotctl must send
    std::string expectOurs;     // what zevo-rotator must send
    std::vector<size_t> knownBytes;
    const char* why;
};

const std::string kSpidTurnOurs =
    Bytes({'W', '6', '3', '0', 0, 0, 0, 0, 0, 0, 0, 0x2F, 0x20});

const Case kCases[] = {
    {"Rotor-EZ turn", 401, {"P", "270", "0"}, {}, 2, "ROTATE 0 270", Rule::Same, "",
     "AP1270;AM1;", {}, ""},
    {"Rotor-EZ stop", 401, {"S"}, {}, 2, "STOP 0", Rule::Same, "", ";", {}, ""},
    {"DCU-1 turn", 403, {"P", "270", "0"}, {}, 1, "ROTATE 0 270", Rule::Same, "",
     "AP1270;AM1;", {}, "the same bytes; we send AM1; 200 ms after the heading"},
    {"DCU-1 stop", 403, {"S"}, {}, 1, "STOP 0", Rule::Documented, "AS1;", "", {},
     "our DCU-1 sends nothing for STOP; hamlib sends AS1;"},
    {"Yaesu turn", 602, {"P", "270", "0"}, {}, 4, "ROTATE 0 270", Rule::Documented,
     "W270 000\r", "M270\r", {},
     "GS-232: M is the azimuth-only turn, W the azimuth and elevation turn; both are commands "
     "of the controller"},
    {"Yaesu stop", 602, {"S"}, {}, 4, "STOP 0", Rule::Same, "", "S\r", {}, ""},
    {"Alfa Spid turn", 902, {"P", "270", "0"}, {}, 5, "ROTATE 0 270", Rule::KnownBytes, "",
     kSpidTurnOurs, {4},
     "hamlib's Rot1Prog backend sends a fourth azimuth digit '0'; ours leaves it 0x00, as the "
     "rest of the frame"},
    {"Alfa Spid stop", 902, {"S"}, {}, 5, "STOP 0", Rule::Contains, "",
     Bytes({'W', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x0F, 0x20}), {}, ""},
    {"RC2800P-A turn", 1002, {"P", "270", "0"}, {{"\r", "\r"}}, 8, "ROTATE 0 270",
     Rule::Contains, "", "270\r", {}, "hamlib selects the azimuth axis with A first"},
    {"RC2800P-A stop", 1002, {"S"}, {{"\r", "\r"}}, 8, "STOP 0", Rule::Contains, "",
     "S\r", {}, "hamlib selects the azimuth axis with A first"},
    {"RC2800P-X turn", 1001, {"P", "270", "0"}, {{"\r", "\r"}}, 9, "ROTATE 0 270",
     Rule::Documented, "A270.000000\r", "A270\r", {},
     "the same command; hamlib writes the azimuth with decimals"},
    {"RC2800P-X stop", 1001, {"S"}, {{"\r", "\r"}}, 9, "STOP 0", Rule::Contains, "",
     "S\r", {}, "hamlib selects the azimuth axis with A first"},
    {"Prosistel D turn", 1701, {"P", "270", "0"},
     {{"\x02" "AS\r", "\x02" "A,S,R\r"}, {"270\r", "\x02" "A,G,270,R\r"}}, 12, "ROTATE 0 270",
     Rule::Contains, "", Bytes({2, 'A', 'G', '2', '7', '0', '\r'}), {},
     "hamlib asks for the status first"},
    {"Prosistel D stop", 1701, {"S"},
     {{"\x02" "AS\r", "\x02" "A,S,R\r"}, {"997\r", "\x02" "A,G,997,R\r"}}, 12, "STOP 0",
     Rule::Contains, "", Bytes({2, 'A', 'G', '9', '9', '7', '\r'}), {},
     "hamlib asks for the status first"},
};

/// What rotctl writes to a controller played on a pty pair for one command; its own output
/// goes to *output when asked for.
std::string RunRotctl(int model, const std::vector<std::string>& rotctlArgs,
                      const std::vector<std::pair<std::string, std::string>>& replies,
                      std::string* output = nullptr) {
    PtyPair pty;
    if (!pty.Ok()) return "<no pty>";
    std::vector<std::string> args = {"-m", std::to_string(model), "-r", pty.SlavePath()};
    args.insert(args.end(), rotctlArgs.begin(), rotctlArgs.end());
    auto p = Process::Start(kRotctl, args);
    if (!p) return "<rotctl did not start>";
    size_t answered = 0;   // bytes up to which replies were given
    int quiet = 0;         // reads in a row that brought nothing
    for (int i = 0; i < 200 && p->Running() && quiet < 20; ++i) {
        const bool got = !pty.ReadSome(50).empty();
        quiet = got || pty.Received().empty() ? 0 : quiet + 1;
        const std::string& seen = pty.Received();
        for (const auto& [suffix, reply] : replies) {
            if (seen.size() > answered && seen.size() >= suffix.size() &&
                seen.compare(seen.size() - suffix.size(), suffix.size(), suffix) == 0) {
                pty.Write(reply);
                answered = seen.size();
                break;
            }
        }
    }
    p->Stop(2000);
    pty.ReadSome(50);
    if (output) *output = p->Output();
    return pty.Received();
}

std::string HamlibBytes(const Case& c) { return RunRotctl(c.hamlibModel, c.rotctlArgs, c.replies); }

class HamlibCrossCheck : public ::testing::Test {
protected:
    void SetUp() override {
        if (access(kRotctl, X_OK) != 0) GTEST_SKIP() << "rotctl (libhamlib-utils) is not installed";
        const char* display = std::getenv("DISPLAY");
        ASSERT_TRUE(display && *display) << "run under xvfb-run: zevo-rotator needs a display";
        ports = home.Path() + "/ports";
        program = Process::Start(BinPath("zevo-rotator"), {},
                                 {"HOME=" + home.Path(), "XDG_CONFIG_HOME=" + home.Path(),
                                  "XDG_RUNTIME_DIR=" + home.Path(), "ZEVO_PORTS=" + ports});
        ASSERT_TRUE(program);
        ASSERT_TRUE(program->WaitForOutput("Starting ZEVO rotator", kWaitMs));
    }

    /// What zevo-rotator writes to a controller of the case's make for the case's command:
    /// the bytes that arrive after the command until the line is quiet, start-up bytes and
    /// polls left out.
    std::string OurBytes(const Case& c) {
        PtyPair pty;
        if (!pty.Ok() || !pty.LinkAs(ports, "COM3")) return "<no pty>";
        TcpConn client;
        if (!client.Connect(13020, kWaitMs)) return "<no connection>";
        client.Send("CONFIGURE 0 COM3 " + std::to_string(c.type) + " 600000\rVERSION\r");
        client.ReadUntil("VERSION 1.02\r", kWaitMs);
        for (int i = 0; i < 20 && !pty.ReadSome(300).empty(); ++i) {}   // start-up bytes
        pty.Take();
        client.Send(c.command + "\r");
        // A busy machine may take a while to answer the command: wait for the first byte when
        // some are expected, then read until the line is quiet.
        if (!c.expectOurs.empty()) pty.ReadSome(kWaitMs);
        for (int i = 0; i < 20 && !pty.ReadSome(500).empty(); ++i) {}
        std::string bytes = pty.Take();
        client.Close();   // the rotator goes with the client and frees COM3
        ++m_losses;
        WaitUntil([&] { return program->CountOutput("Lost connection") >= m_losses; }, kWaitMs);
        // The Prosistel D and RC2800P-A poll every 5 s whatever is configured; a poll that
        // falls inside the window is left out.
        const std::string poll = c.type == 12 ? std::string("\x02" "AM\r") : c.type == 8 ? "U\r" : "";
        if (!poll.empty()) {
            for (size_t p; (p = bytes.find(poll)) != std::string::npos;) bytes.erase(p, poll.size());
        }
        return bytes;
    }

    TempDir home;
    std::string ports;
    std::unique_ptr<Process> program;
    int m_losses = 0;
};

TEST_F(HamlibCrossCheck, OurControllerBytesMatchHamlibs) {
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        const std::string hamlib = HamlibBytes(c);
        const std::string ours = OurBytes(c);
        SCOPED_TRACE("hamlib: " + Hex(hamlib) + " ours: " + Hex(ours) + (*c.why ? " (" : "") +
                     c.why + (*c.why ? ")" : ""));
        EXPECT_EQ(ours, c.expectOurs);
        switch (c.rule) {
        case Rule::Same:
            EXPECT_EQ(hamlib, ours);
            break;
        case Rule::Contains:
            EXPECT_NE(hamlib.find(ours), std::string::npos);
            break;
        case Rule::KnownBytes: {
            ASSERT_EQ(hamlib.size(), ours.size());
            for (size_t i = 0; i < ours.size(); ++i) {
                bool known = false;
                for (size_t k : c.knownBytes) known = known || k == i;
                if (!known) {
                    EXPECT_EQ(hamlib[i], ours[i]) << "byte " << i;
                }
            }
            break;
        }
        case Rule::Documented:
            EXPECT_EQ(hamlib.substr(0, c.expectHamlib.size()), c.expectHamlib);
            break;
        }
    }
}

// The other direction: a controller's position reply that hamlib reads as 270 degrees is
// reported as 270 by zevo-rotator too.
struct ReplyCase {
    const char* name;
    int hamlibModel;
    std::string hamlibAsks;   // what rotctl sends for "p"
    int type;
    std::string ourAsk;       // what zevo-rotator sends before the reply is given
    std::string reply;
};

const ReplyCase kReplyCases[] = {
    {"Rotor-EZ", 401, "AI1;", 2, "AI1;", ";270"},
    {"Alfa Spid", 902, Bytes({'W', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x1F, 0x20}), 5,
     Bytes({'W', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x1F, 0x20}), Bytes({'W', 6, 3, 0, 0x20})},
    {"Prosistel D", 1701, "\x02" "A?\r", 12, "\x02" "A?\r", "\x02" "A,?,270,R\r"},
};

TEST_F(HamlibCrossCheck, PositionRepliesReadAsHamlibReadsThem) {
    for (const auto& c : kReplyCases) {
        SCOPED_TRACE(c.name);
        std::string output;
        RunRotctl(c.hamlibModel, {"p"},
                  {{"\x02" "AS\r", "\x02" "A,S,R\r"}, {c.hamlibAsks, c.reply}}, &output);
        EXPECT_NE(output.find("270.0"), std::string::npos) << output;

        PtyPair pty;
        ASSERT_TRUE(pty.Ok() && pty.LinkAs(ports, "COM3"));
        TcpConn client;
        ASSERT_TRUE(client.Connect(13020, kWaitMs));
        client.Send("CONFIGURE 0 COM3 " + std::to_string(c.type) + " 200\r");
        ASSERT_TRUE(pty.ReadUntil(c.ourAsk, kWaitMs));
        ASSERT_TRUE(pty.Write(c.reply));
        EXPECT_TRUE(client.ReadUntil("0 270\r", kWaitMs)) << client.Received();
        client.Close();
        ++m_losses;
        WaitUntil([&] { return program->CountOutput("Lost connection") >= m_losses; }, kWaitMs);
    }
}

}  // namespace
