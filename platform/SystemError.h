// Texts for system and socket errors, as the programs' logs and message boxes show them.
// Socket errors are named by the Winsock numbering that the programs' error table uses, so the
// texts read the same on every platform; an errno is mapped to that numbering first.
#pragma once

#include <string>

namespace platform {

/// The system's message for an errno value, without any trailing line end or blank.
std::string SystemErrorText(int err);

/// The Winsock number that stands for an errno value (ECONNREFUSED gives 10061). 0 gives 0.
/// A value that already is a Winsock number (10000 and above) is returned unchanged; an errno
/// without a Winsock counterpart is returned unchanged as well.
int WinsockNumber(int err);

/// The name of a Winsock number in the socket error table ("Connection refused" for 10061),
/// or null when the table has no entry for it.
const char* SocketErrorTableName(int winsockNumber);

/// The name of a socket error given as errno or Winsock number: the table's name of its
/// Winsock number, or the number in decimal when the table has no entry.
std::string SocketErrorName(int err);

}  // namespace platform
