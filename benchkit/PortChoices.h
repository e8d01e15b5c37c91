// The ports that the COM-port dialog offers: COM1 to COM32, then the serial devices present on
// this machine, and the small text rules of the test dialog. No wx here.
#pragma once

#include <string>
#include <vector>

namespace benchkit {

constexpr int kComPorts = 32;
/// COM7, the port chosen at start.
constexpr int kDefaultPortIndex = 6;

/// "COM1" to "COM32", then the paths of the serial devices found under /dev (USB and ACM
/// adapters, and those listed in /dev/serial/by-id), sorted.
std::vector<std::string> PortChoices();

/// The test dialog's command: the text without every character whose code is not 33 to 127.
std::string TestCommandFromText(const std::string& text);

}  // namespace benchkit
