/*
 * Runs one endpoint's reads and writes through the manager's completion port. A read uses a fixed
 * buffer. m_current is the write in flight, and m_queue holds the writes sent while it is out,
 * with m_queuedBytes counting only the queued bytes against m_queueLimit. Send copies its parts
 * into a byte write. SendShared queues a shared text plus the session's own bytes, which go out as
 * head, own bytes and tail. When a write completes, OnWrite moves the next queued write into
 * m_current and starts it.
 */
#include "server/comms/CIO.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "server/comms/CIOManager.h"

// A null manager means the global theIOManager.
CIO::CIO(CIOManager* manager) : m_manager(manager ? manager : &theIOManager) {
    m_read.owner = this;
    m_read.direction = CIOContext::kRead;
    m_read.length = kReadBufferSize;
    m_read.buffer = m_readBuffer;
    m_write.owner = this;
    m_write.direction = CIOContext::kWrite;
}

CIO::~CIO() = default;

bool CIO::OnRead(size_t, int) { return false; }

// Called when a write completes. The finished buffers are released first. A write of 0 bytes or an
// error drops every queued write and returns false.
bool CIO::OnWrite(size_t bytes, int error) {
    if (m_manager->IsShuttingDown()) {
        m_write.pending = false;
        return false;
    }
    m_current.bytes.clear();
    m_current.shared.reset();
    m_write.buffer = nullptr;
    m_write.length = 0;
    if (bytes == 0 || error != 0) {
        DropWrites();
        return false;
    }
    if (!m_queue.empty()) {
        Write& next = m_queue.front();
        m_current.bytes.swap(next.bytes);
        m_current.shared = std::move(next.shared);
        m_current.headLength = next.headLength;
        // The larger of the two buffers is kept as the spare that NextWrite reuses for the next
        // queued write.
        if (next.bytes.capacity() > m_spare.capacity()) m_spare.swap(next.bytes);
        m_queue.pop_front();
        // m_current is not counted in m_queuedBytes, so its size leaves the count once it moves
        // out of the queue.
        m_queuedBytes -= m_current.Size();
        m_write.pending = true;
        StartWrite();
        return true;
    }
    m_write.pending = false;
    return true;
}

void CIO::OnEvent(uint32_t) {}

void CIO::StartWrite() {}

void CIO::OnWriteTurn() {}

void CIO::OnQueueFull() {}

void CIO::Send(const void* bytes, size_t length) {
    if (bytes == nullptr) return;
    Send({std::string_view(static_cast<const char*>(bytes), length)});
}

void CIO::Send(std::initializer_list<std::string_view> parts) {
    size_t length = 0;
    for (std::string_view part : parts) length += part.size();
    // Plain bytes may be appended to the last queued plain write, if joining is on.
    Write* write = NextWrite(length, true);
    if (!write) return;
    // Copied as bytes: an insert from char iterators into bytes goes one element at a time.
    const size_t at = write->bytes.size();
    write->bytes.resize(at + length);
    uint8_t* to = write->bytes.data() + at;
    for (std::string_view part : parts) {
        if (part.empty()) continue;
        std::memcpy(to, part.data(), part.size());
        to += part.size();
    }
    Started(write);
}

void CIO::SendShared(std::shared_ptr<const std::string> text, size_t headLength, std::string_view own) {
    if (!text) return;
    Write* write = NextWrite(text->size() + own.size(), false);
    if (!write) return;
    // These own bytes are sent between the head and the tail of the shared text.
    write->bytes.assign(own.begin(), own.end());
    // The head is clamped so it never runs past the end of the text.
    write->headLength = std::min(headLength, text->size());
    write->shared = std::move(text);
    Started(write);
}

CIO::Write* CIO::NextWrite(size_t length, bool mayJoin) {
    // A write of nothing would complete with 0 bytes, which reads as a failed write.
    if (length == 0) return nullptr;
    // When no write is in flight, m_current is used directly, and it does not count toward the
    // queue limit.
    if (!m_write.pending) {
        m_current.bytes.clear();
        m_current.shared.reset();
        return &m_current;
    }
    // A limit of 0 means no limit. With a limit of 1000, 900 bytes queued and 200 more asked for,
    // 1100 > 1000, so OnQueueFull is called and the data is not queued.
    if (m_queueLimit != 0 && m_queuedBytes + length > m_queueLimit) {
        OnQueueFull();
        return nullptr;
    }
    // A shared write cannot take appended bytes, because its bytes are the part inserted after the
    // head.
    if (mayJoin && m_joinQueued && !m_queue.empty() && !m_queue.back().shared) {
        m_queuedBytes += length;
        return &m_queue.back();
    }
    // A message sent while the one before is still going out waits in a buffer of its own;
    // reusing the storage of the last one written keeps an update of many clients from
    // growing and shrinking the heap every time.
    Write* write = &m_queue.emplace_back();
    write->bytes.swap(m_spare);
    write->bytes.clear();
    m_queuedBytes += length;
    return write;
}

void CIO::Started(Write* write) {
    // Queued writes wait for OnWrite; only a write placed in m_current starts at once.
    if (write != &m_current) return;
    m_write.pending = true;
    StartWrite();
}

void CIO::Send(const char* text) {
    if (text) Send(text, std::strlen(text));
}

void CIO::DropWrites() {
    m_write.pending = false;
    m_current.bytes.clear();
    m_current.shared.reset();
    m_queue.clear();
    m_queuedBytes = 0;
    m_write.buffer = nullptr;
    m_write.length = 0;
}

bool CIO::StartSocketRecv(int fd, int* error) {
    m_read.buffer = m_readBuffer;
    m_read.length = kReadBufferSize;
    m_read.pending = true;
    const int err = m_manager->Port().StartRecv(fd, &m_read, m_readBuffer, kReadBufferSize);
    // On failure nothing is outstanding, so pending is cleared again; the error is also returned
    // through the pointer when one is given.
    if (err != 0) m_read.pending = false;
    if (error) *error = err;
    return err == 0;
}

bool CIO::StartFileRead(int fd, size_t length, int* error) {
    // A length of 0, or one larger than the buffer, reads a whole buffer.
    if (length == 0 || length > kReadBufferSize) length = kReadBufferSize;
    m_read.buffer = m_readBuffer;
    m_read.length = length;
    m_read.pending = true;
    const int err = m_manager->Port().StartRead(fd, &m_read, m_readBuffer, length);
    if (err != 0) m_read.pending = false;
    if (error) *error = err;
    return err == 0;
}

void CIO::SendWritesAtOnce(int socket) {
    // TCP_NODELAY turns off Nagle's algorithm, so small messages go out without waiting to be
    // combined.
    const int on = 1;
    ::setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
}

void CIO::StartSocketSend(int fd) { BeginWrite(fd, true); }

void CIO::StartFileWrite(int fd) { BeginWrite(fd, false); }

void CIO::BeginWrite(int fd, bool socket) {
    m_write.pending = true;
    m_write.buffer = m_current.shared ? nullptr : m_current.bytes.data();   // a gathered write has no one buffer
    m_write.length = m_current.Size();
    platform::CompletionPort& port = m_manager->Port();
    int err = 0;
    if (m_current.shared) {
        const std::string& text = *m_current.shared;
        // The order is head, own bytes, tail, so the peer receives the text with the number put
        // back at headLength.
        const iovec parts[] = {
            {const_cast<char*>(text.data()), m_current.headLength},
            {m_current.bytes.data(), m_current.bytes.size()},
            {const_cast<char*>(text.data()) + m_current.headLength, text.size() - m_current.headLength}};
        // A shared text goes to sockets only; a file gets nothing rather than part of it.
        err = socket ? port.StartSendParts(fd, &m_write, parts, 3) : EINVAL;
    } else {
        err = socket ? port.StartSend(fd, &m_write, m_current.bytes.data(), m_current.bytes.size())
                     : port.StartWrite(fd, &m_write, m_current.bytes.data(), m_current.bytes.size());
    }
    // The failure comes back through the worker as a write of 0 bytes, like any other.
    if (err != 0) m_manager->Post(&m_write, 0, err);
}
