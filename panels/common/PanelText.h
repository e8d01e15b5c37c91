// Public. Small texts that both panel programs show: the transmit and receive name lines, the
// four server fields of the server dialog, and the program's log line on standard error.
#pragma once

#include <string>
#include <utility>

#include "panels/common/PanelHost.h"

/// The two name lines from a "State": a missing receive name takes the transmit name; without
/// a transmit name both lines are empty; equal names give four blanks and the name on the
/// transmit line and an empty receive line; else "TX: " and "RX: " lines.
std::pair<std::string, std::string> TxRxLines(const OptionalText& txName,
                                              const OptionalText& rxName);

/// The four texts of the server dialog, in the dialog's order.
struct ServerFields {
    std::string address;
    std::string port;
    std::string station;
    std::string radio;
};

/// The C library's atol of a text typed by the operator, saturated to 32 bits.
int32_t TextNumber(const std::string& text);

/// Writes one line, with the time of day before it, to standard error: every message box of a
/// panel is also logged there for service managers and tests.
void PanelLogLine(const std::string& text);
