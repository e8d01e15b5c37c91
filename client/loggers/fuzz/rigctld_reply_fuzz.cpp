// rigctld's replies as they arrive: the reply reader fed in pieces of a size the first byte
// chooses (the outcome must not depend on the cut), and the read loop on a socket holding the
// bytes, closed after them, left open until a short deadline, or stopped by its wake pipe.
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "client/loggers/RigctldSource.h"

namespace {

bool SameOutcome(const RigctldReply& a, const RigctldReply& b) {
    if (a.Current() != b.Current()) return false;
    return a.Current() != RigctldReply::State::Frequency || a.Hz() == b.Hz();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const uint8_t mode = data[0];
    const char* bytes = reinterpret_cast<const char*>(data) + 1;
    const size_t length = size - 1;

    RigctldReply whole;
    whole.Take(bytes, length);
    RigctldReply pieces;
    const size_t step = mode % 16 + 1;
    for (size_t at = 0; at < length; at += step) {
        pieces.Take(bytes + at, std::min(step, length - at));
    }
    if (!SameOutcome(whole, pieces)) std::abort();

    int pair[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) return 0;
    size_t sent = 0;
    while (sent < length) {
        const ssize_t n = ::send(pair[1], bytes + sent, length - sent, MSG_NOSIGNAL);
        if (n <= 0) break;
        sent += static_cast<size_t>(n);
    }
    const bool closed = (mode & 0x80) != 0;
    const bool woken = (mode & 0x40) != 0 && !closed;
    if (closed) ::shutdown(pair[1], SHUT_WR);
    int wake[2] = {-1, -1};
    if (woken && ::pipe(wake) == 0) {
        const char byte = 0;
        if (::write(wake[1], &byte, 1) != 1) std::abort();
    }
    RigctldReply read;
    // A closed socket ends the loop at once; an open one at its (short) deadline.
    const int64_t deadline = RigctldSource::NowMs() + (closed ? 5000 : 1);
    const RigctldSource::ReplyEnd end = RigctldSource::ReadReply(pair[0], deadline, wake[0], read);
    switch (end) {
    case RigctldSource::ReplyEnd::Done:
        if (read.Current() == RigctldReply::State::More || !SameOutcome(read, whole)) std::abort();
        break;
    case RigctldSource::ReplyEnd::Closed:
        if (!closed || whole.Current() != RigctldReply::State::More) std::abort();
        break;
    case RigctldSource::ReplyEnd::Stopped:
        if (wake[0] < 0) std::abort();
        break;
    case RigctldSource::ReplyEnd::TimedOut:
        if (closed) std::abort();
        break;
    }
    for (int fd : {pair[0], pair[1], wake[0], wake[1]}) {
        if (fd >= 0) ::close(fd);
    }
    return 0;
}
