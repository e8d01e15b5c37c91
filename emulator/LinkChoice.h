// Which link the Emulator opens: a COM port of its list or a TCP port. Reads the value of the
// --start option and the text of the dialog's port box. Pure; no wx here.
#pragma once

#include <string>

namespace emulator {

struct LinkChoice {
    bool tcp = false;
    int comNumber = 25;      // COM1 to COM32, as the dialog offers them
    int tcpPort = 28050;
};

inline constexpr int kFirstComNumber = 1;
inline constexpr int kLastComNumber = 32;

/// "tcp:PORT" (PORT 1 to 65535) or "COMn" (n 1 to 32, any case). False for anything else.
bool ParseLinkChoice(const std::string& text, LinkChoice& out);

/// A TCP port as typed: decimal digits only, 1 to 65535, blanks around allowed.
bool ParseTcpPort(const std::string& text, int& port);

}  // namespace emulator
