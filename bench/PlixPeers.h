// What the server benchmarks share on the client side: PLIX message texts for radio 1/1,
// readers that count the server's messages on many connections, percentiles, and the bare
// fan-out relay that is the reference for a server's update of many clients.
//
// Arrival times are the kernel's: each reading socket has receive time stamps on, so the time
// a message reached a client is when its last segment was queued to that client's socket
// (on loopback: the moment the sender's send put it there), however late the benchmark's one
// reading thread gets to it. That is what a client on its own machine sees; how fast one
// thread of the benchmark can read 100 sockets is not the server's latency.
#pragma once

#include <cstdint>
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

/// CLOCK_REALTIME in nanoseconds, the clock of the kernel's receive time stamps.
int64_t RealNowNs();
double MicrosSince(int64_t startNs, int64_t endNs);

/// Turns on receive time stamps (SO_TIMESTAMPNS) on a socket; false when refused.
bool StampArrivals(int fd);
/// One non-blocking read of what is there, appended to out; the stamp of the last segment
/// read goes to stampNs (left alone when none came). The count read, 0 at the peer's close,
/// -1 with nothing there or on an error.
long ReadStamped(int fd, std::string& out, int64_t& stampNs);

/// Counts the server's messages on one connection by their braces, and the States among them,
/// with the time the last State's final bytes arrived.
struct Reader {
    std::unique_ptr<testkit::TcpConn> conn;
    int depth = 0;
    std::string message;
    int states = 0;
    int messages = 0;
    int64_t stateArrivalNs = 0;
    void Feed(const char* data, size_t n, int64_t arrivalNs = 0);
    /// Reads what is there; false once the peer has closed.
    bool ReadAvailable();
};

/// The time from startNs until the last of the readers had its latest State, in microseconds.
double DeliveredUs(const std::vector<Reader>& readers, int64_t startNs);

/// Reads from every connection until each has counted `states` States; false on time-out.
bool WaitForStates(std::vector<Reader>& readers, int states);
/// Connects n readers to the port (arrival stamps on) and sends each the text.
bool ConnectReaders(std::vector<Reader>& readers, int port, int n, const std::string& hello);

struct Percentiles {
    double median = 0;
    double p99 = 0;
};
Percentiles Summarise(std::vector<double> us);

/// The first State the server sends a client of radio 1/1 (hello, then the frequency).
std::string FirstState(int port, const std::string& hello, int frequency);

/// One latency run's samples: until every client's socket had the State (delivered, the
/// figure), until the benchmark had read them all (read), and, when the relay also plays the
/// switch side, until the box's socket had the switch command (switched).
struct FanOutSamples {
    std::vector<double> delivered;
    std::vector<double> read;
    std::vector<double> switched;
};

/// The reference: a relay thread that sleeps until the commander's message, then writes the
/// switch command (when there is one) to a box connection and the reply text to every client
/// connection, as the server does for an "Antenna". Each round waits until every client has
/// the reply, so the relay is idle when the next message comes, as the server is.
bool ReferenceFanOut(int clients, int rounds, const std::string& reply, FanOutSamples& samples,
                     const std::string& switchCommand = "");

}  // namespace bench
