/*
 * Checks the socket error names, the fallback to decimal text and the system message text of
 * platform/SystemError. The two tables pair an input number with the exact text that
 * SocketErrorName must return for it. Each loop runs its rows under a trace that names the
 * expected text, so a failure points at its row.
 */
#include "platform/SystemError.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

namespace {

// One table row: the number given to SocketErrorName and the whole string it must return.
struct NameCase {
    int err;
    const char* name;
};

// Errors that the socket calls report, and what the log must call them.
const NameCase kErrnoNames[] = {
    {0, "No error"},
    {EINTR, "Interrupted system call"},
    {EBADF, "Bad file number"},
    {EACCES, "Permission denied"},
    {EINVAL, "Invalid argument"},
    {EMFILE, "Too many open sockets"},
    {EAGAIN, "Operation would block"},
    {EINPROGRESS, "Operation now in progress"},
    {EALREADY, "Operation already in progress"},
    {ENOTSOCK, "Socket operation on non-socket"},
    {EMSGSIZE, "Message too long"},
    {EOPNOTSUPP, "Operation not supported on socket"},
    {EAFNOSUPPORT, "Address family not supported"},
    {EADDRINUSE, "Address already in use"},
    {EADDRNOTAVAIL, "Can't assign requested address"},
    {ENETDOWN, "Network is down"},
    {ENETUNREACH, "Network is unreachable"},
    {ENETRESET, "Net connection reset"},
    {ECONNABORTED, "Software caused connection abort"},
    {ECONNRESET, "Connection reset by peer"},
    {ENOBUFS, "No buffer space available"},
    {EISCONN, "Socket is already connected"},
    {ENOTCONN, "Socket is not connected"},
    {ESHUTDOWN, "Can't send after socket shutdown"},
    {ETOOMANYREFS, "Too many references, can't splice"},
    {ETIMEDOUT, "Connection timed out"},
    {ECONNREFUSED, "Connection refused"},
    {ELOOP, "Too many levels of symbolic links"},
    {ENAMETOOLONG, "File name too long"},
    {EHOSTDOWN, "Host is down"},
    {EHOSTUNREACH, "No route to host"},
    {ENOTEMPTY, "Directory not empty"},
    {EUSERS, "Too many users"},
    {EDQUOT, "Disc quota exceeded"},
    {ESTALE, "Stale NFS file handle"},
    {EREMOTE, "Too many levels of remote in path"},
};

// Each errno in kErrnoNames, zero included, must come out as exactly its row's text.
TEST(SystemError, SocketErrnoIsNamedByItsWinsockEntry) {
    for (const auto& c : kErrnoNames) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(platform::SocketErrorName(c.err), c.name);
    }
}

const NameCase kWinsockNames[] = {
    {10061, "Connection refused"},
    {10067, "Too many processes"},
    {10091, "Network system is unavailable"},
    {10092, "Winsock version out of range"},
    {10093, "WSAStartup not yet called"},
    {10101, "Graceful shutdown in progress"},
    {11001, "Host not found"},
    {11004, "No host data of that type was found"},
};

// These numbers are taken as they stand: WinsockNumber must return each one unchanged, and
// SocketErrorName must name it from its row.
TEST(SystemError, WinsockNumbersAreNamedAsTheyStand) {
    for (const auto& c : kWinsockNames) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(platform::SocketErrorName(c.err), c.name);
        EXPECT_EQ(platform::WinsockNumber(c.err), c.err);
    }
}

// Numbers with no row come back as their decimal text, for example -1 gives "-1". This holds
// whether they sit near the listed ones, lie out of range, are negative or are errno values absent
// from kErrnoNames, and the table lookup after WinsockNumber finds nothing for them.
TEST(SystemError, NumbersWithoutEntryAreGivenInDecimal) {
    const int cases[] = {10090, 10100, 11002, 99999, -1, ENOENT, EPIPE};
    for (int err : cases) {
        SCOPED_TRACE(err);
        EXPECT_EQ(platform::SocketErrorName(err), std::to_string(err));
        EXPECT_EQ(platform::SocketErrorTableName(platform::WinsockNumber(err)), nullptr);
    }
}

// Besides the two fixed messages, every number from -2 to 199, unknown ones included, must give
// non-empty text with no trailing line end or space.
TEST(SystemError, SystemTextIsTheSystemsMessageWithoutLineEnd) {
    EXPECT_EQ(platform::SystemErrorText(ENOENT), "No such file or directory");
    EXPECT_EQ(platform::SystemErrorText(EACCES), "Permission denied");
    for (int err = -2; err < 200; ++err) {
        SCOPED_TRACE(err);
        const std::string text = platform::SystemErrorText(err);
        ASSERT_FALSE(text.empty());
        EXPECT_NE(text.back(), '\n');
        EXPECT_NE(text.back(), '\r');
        EXPECT_NE(text.back(), ' ');
    }
}

}  // namespace
