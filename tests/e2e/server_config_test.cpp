// The server program reading a configuration: the example station starts the server with no
// error line, and a configuration with an error is refused on standard error while the window
// stays up. Runs under an X display (the suite's Xvfb).
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "tests/e2e/harness/Testkit.h"
#include "tests/e2e/harness/TextFile.h"

namespace {

using testkit::Process;
using testkit::ReadFile;
using testkit::ReplaceOnce;
using testkit::TempDir;

constexpr int kStartMs = 20000;
constexpr const char* kRefusal = "Configuration errors prevent startup.  Fix and restart";

// The lines of the output, without their "HH:MM:SS " time stamps.
std::vector<std::string> Lines(const std::string& output) {
    std::vector<std::string> lines;
    std::istringstream in(output);
    std::string line;
    while (std::getline(in, line)) lines.push_back(line.size() > 9 && line[2] == ':' ? line.substr(9) : line);
    return lines;
}

class ServerConfig : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "needs an X display: run under xvfb-run -a";
    }

    std::unique_ptr<Process> Start(const std::string& file) {
        auto p = Process::Start("zevo-server", {file},
                                {"HOME=" + m_home.Path(), "XDG_CONFIG_HOME=" + m_home.File("cfg"),
                                 "XDG_RUNTIME_DIR=" + m_home.Path()},
                                m_home.Path());
        EXPECT_NE(p, nullptr);
        return p;
    }

    TempDir m_home;
};

TEST_F(ServerConfig, ExampleStationStartsWithoutAnErrorLine) {
    // The example as shipped, with free ports for the clients, N1MM Logger and the switch box,
    // whose place a listening peer takes (as the Emulator would), so that the link has a peer.
    testkit::TcpListener box;
    ASSERT_TRUE(box.Listen());
    const int clientPort = testkit::FreeTcpPort();
    std::string text = ReadFile(testkit::SourcePath("examples/station.zevo"));
    ASSERT_FALSE(text.empty());
    ASSERT_TRUE(ReplaceOnce(text, "\"TCPPort\": 12059",
                            "\"TCPPort\": " + std::to_string(clientPort)));
    ASSERT_TRUE(ReplaceOnce(text, "\"UDPPort\": 12060",
                            "\"UDPPort\": " + std::to_string(testkit::FreeUdpPort())));
    ASSERT_TRUE(ReplaceOnce(text, "\"TCPPort\": 28050",
                            "\"TCPPort\": " + std::to_string(box.Port())));
    int fileLines = 0;
    for (char c : text) fileLines += c == '\n';

    auto server = Start(m_home.Write("station.zevo", text));
    ASSERT_NE(server, nullptr);
    const std::string readLine = "Read " + std::to_string(fileLines + 1) + " lines from configuration file";
    ASSERT_TRUE(server->WaitForOutput(readLine, kStartMs)) << server->Output();

    // A clean load starts the I/O manager: the client port answers.
    testkit::TcpConn client;
    EXPECT_TRUE(client.Connect(clientPort, kStartMs)) << server->Output();
    ASSERT_TRUE(server->WaitForOutput("Connection from", kStartMs)) << server->Output();

    // Everything logged before our connection: the line count and nothing else (the switch
    // link's own lines about its connection are not the loader's).
    for (const std::string& line : Lines(server->Output())) {
        if (line.rfind("Connection from", 0) == 0) break;
        if (line.find("witch") != std::string::npos) continue;
        EXPECT_EQ(line, readLine);
    }
    EXPECT_EQ(server->CountOutput(kRefusal), 0);
    EXPECT_EQ(server->CountOutput("D E M O"), 0);
    EXPECT_TRUE(server->Running());
}

TEST_F(ServerConfig, ConfigurationWithErrorsIsRefusedAndNothingStarts) {
    const int clientPort = testkit::FreeTcpPort();
    const std::string file = m_home.Write("faulty.zevo", R"({
  "TCPPort": )" + std::to_string(clientPort) + R"(,
  "StartZEVORotator": false,
  "Radios": [{"Station": 1, "Radio": 1}],
  "Antennas": [{"ID": 1, "ShortName": "Beam", "Conflicts": [2]}]
}
)");
    auto server = Start(file);
    ASSERT_NE(server, nullptr);
    ASSERT_TRUE(server->WaitForOutput(kRefusal, kStartMs)) << server->Output();
    EXPECT_EQ(server->CountOutput("Antenna 1 conflicts with unknown antenna 2"), 1) << server->Output();
    // The refusal is the last word of the load, and the server stays up without its network.
    const std::vector<std::string> lines = Lines(server->Output());
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), kRefusal);
    testkit::TcpConn client;
    EXPECT_FALSE(client.Connect(clientPort, 1000)) << "nothing listens after a refused load";
    EXPECT_TRUE(server->Running());
    EXPECT_EQ(server->CountOutput("D E M O"), 0);
}

// The reference (docs/configuration.md) marks the messages that only warn: a file with nothing
// worse starts the server. Among them a switch defined twice, whose box gets one link only.
TEST_F(ServerConfig, WarningsAloneLetTheServerStart) {
    testkit::TcpListener box;
    ASSERT_TRUE(box.Listen());
    const int clientPort = testkit::FreeTcpPort();
    const std::string boxPort = std::to_string(box.Port());
    const std::string file = m_home.Write("warnings.zevo", R"({
  "TCPPort": )" + std::to_string(clientPort) + R"(,
  "StartZEVORotator": false,
  "Radios": [{"Station": 1, "Radio": 1}],
  "Antennas": [{"ID": 1, "Conflicts": [2], "Fast": [2]}, {"ID": 2}, {"ShortName": "no ID"}],
  "Functions": [{"ID": 5, "Name": "Bogus"}, {"Name": "Store"}],
  "Scenarios": [{"HasPriority": true}],
  "Switches": [{"ID": 1, "Transport": "TCP", "Address": "127.0.0.1", "TCPPort": )" + boxPort + R"(},
               {"ID": 1, "Transport": "TCP", "Address": "127.0.0.1", "TCPPort": )" + boxPort + R"(}]
}
)");
    auto server = Start(file);
    ASSERT_NE(server, nullptr);
    testkit::TcpConn client;
    ASSERT_TRUE(client.Connect(clientPort, kStartMs)) << server->Output();
    for (const char* warning :
         {"Antenna 1 conflicts with 2 but the reverse is not true",
          "Antenna 1 has fast transition with 2 but the reverse is not true", "Antenna has no ID",
          "Unknown function Bogus", "Function has no name or ID", "Scenario has no ID",
          "Switch 1 is defined more than once"})
        EXPECT_EQ(server->CountOutput(warning), 1) << warning << "\n" << server->Output();
    EXPECT_EQ(server->CountOutput(kRefusal), 0) << server->Output();
    // One link to the box, not one for each record.
    auto link = box.Accept(kStartMs);
    EXPECT_NE(link, nullptr) << server->Output();
    EXPECT_EQ(box.Accept(2500), nullptr) << server->Output();
    EXPECT_TRUE(server->Running());
}

// The reference shows what a misspelt section gives; the example with "Antenas" gives it.
TEST_F(ServerConfig, MisspeltSectionGivesWhatTheReferenceShows) {
    const std::string reference = ReadFile(testkit::SourcePath("docs/configuration.md"));
    const size_t section = reference.find("\n## A misspelt section\n");
    ASSERT_NE(section, std::string::npos) << "docs/configuration.md shows no misspelt section";
    // The indented block of that section, without its elisions and its line count.
    std::vector<std::string> shown;
    {
        std::istringstream in(reference.substr(section));
        std::string line;
        bool inBlock = false;
        while (std::getline(in, line)) {
            const bool indented = line.rfind("    ", 0) == 0;
            if (inBlock && !indented) break;
            if (!indented) continue;
            inBlock = true;
            line = line.substr(4);
            if (line.rfind("...", 0) == 0 || line.rfind("Read ", 0) == 0) continue;
            shown.push_back(line);
        }
    }
    ASSERT_GE(shown.size(), 3u);

    std::string text = ReadFile(testkit::SourcePath("examples/station.zevo"));
    ASSERT_TRUE(ReplaceOnce(text, "\n  \"Antennas\": [", "\n  \"Antenas\": ["));
    ASSERT_TRUE(ReplaceOnce(text, "\"TCPPort\": 12059", "\"TCPPort\": " + std::to_string(testkit::FreeTcpPort())));
    auto server = Start(m_home.Write("station.zevo", text));
    ASSERT_NE(server, nullptr);
    ASSERT_TRUE(server->WaitForOutput(kRefusal, kStartMs)) << server->Output();
    // Every line shown comes, in the order shown.
    const std::vector<std::string> lines = Lines(server->Output());
    size_t at = 0;
    for (const std::string& line : shown) {
        size_t i = at;
        while (i < lines.size() && lines[i] != line) ++i;
        ASSERT_LT(i, lines.size()) << "not logged in this order: " << line << "\n" << server->Output();
        at = i + 1;
    }
}

}  // namespace
