// What the server benchmarks share on the client side: PLIX message texts for radio 1/1,
// readers that count the server's messages on many connections, percentiles, and the bare
// fan-out relay that is the reference for a server's update of many clients.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "tests/e2e/harness/Testkit.h"

namespace bench {

constexpr int kReplyWaitMs = 5000;   // longest wait for any one reply

std::string Envelope(const std::string& name, int sequence, const std::string& parameters);
/// Hello for radio 1/1 with the client's rows and columns.
std::string Hello(bool bidirectional, int rows, int columns);
/// Radio 1/1's frequency.
std::string Radio(int sequence, int frequency);
/// Radio 1/1 on the antenna for transmit and receive.
std::string SelectBoth(int sequence, int antenna);

/// Counts the server's messages on one connection by their braces, and the States among them.
struct Reader {
    std::unique_ptr<testkit::TcpConn> conn;
    int depth = 0;
    std::string message;
    int states = 0;
    int messages = 0;
    void Feed(const char* data, size_t n);
};

/// Reads from every connection until each has counted `states` States; false on time-out.
bool WaitForStates(std::vector<Reader>& readers, int states);
/// Connects n readers to the port and sends each the text.
bool ConnectReaders(std::vector<Reader>& readers, int port, int n, const std::string& hello);

struct Percentiles {
    double median = 0;
    double p99 = 0;
};
Percentiles Summarise(std::vector<double> us);

/// The first State the server sends a client of radio 1/1 (hello, then the frequency).
std::string FirstState(int port, const std::string& hello, int frequency);

/// The reference: a relay thread that reads one message from the commander and writes the
/// reply text to every client connection; from the send until every client has it.
bool ReferenceFanOut(int clients, int rounds, const std::string& reply, Percentiles& result);

}  // namespace bench
