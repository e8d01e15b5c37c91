#include "server/comms/CIO.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <cstring>

#include "server/comms/CIOManager.h"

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

bool CIO::OnWrite(size_t bytes, int error) {
    if (m_manager->IsShuttingDown()) {
        m_write.pending = false;
        return false;
    }
    m_current.clear();
    m_write.buffer = nullptr;
    m_write.length = 0;
    if (bytes == 0 || error != 0) {
        DropWrites();
        return false;
    }
    if (!m_queue.empty()) {
        std::vector<uint8_t>& next = m_queue.front();
        m_current.swap(next);
        if (next.capacity() > m_spare.capacity()) m_spare.swap(next);
        m_queue.pop_front();
        m_queuedBytes -= m_current.size();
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
    // A write of nothing would complete with 0 bytes, which reads as a failed write.
    if (length == 0) return;
    std::vector<uint8_t>* buffer = &m_current;
    if (m_write.pending) {
        if (m_queueLimit != 0 && m_queuedBytes + length > m_queueLimit) {
            OnQueueFull();
            return;
        }
        // A client that is sent a message while the last is still going takes a buffer for
        // each; reusing the storage of the one written before keeps an update of many clients
        // from growing and shrinking the heap every time.
        buffer = &m_queue.emplace_back();
        buffer->swap(m_spare);
        m_queuedBytes += length;
    }
    // Copied as bytes: an insert from char iterators into bytes goes one element at a time.
    buffer->resize(length);
    uint8_t* to = buffer->data();
    for (std::string_view part : parts) {
        if (part.empty()) continue;
        std::memcpy(to, part.data(), part.size());
        to += part.size();
    }
    if (buffer != &m_current) return;
    m_write.pending = true;
    StartWrite();
}

void CIO::Send(const char* text) {
    if (text) Send(text, std::strlen(text));
}

void CIO::DropWrites() {
    m_write.pending = false;
    m_current.clear();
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
    if (err != 0) m_read.pending = false;
    if (error) *error = err;
    return err == 0;
}

bool CIO::StartFileRead(int fd, size_t length, int* error) {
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
    const int on = 1;
    ::setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
}

void CIO::StartSocketSend(int fd) { BeginWrite(fd, true); }

void CIO::StartFileWrite(int fd) { BeginWrite(fd, false); }

void CIO::BeginWrite(int fd, bool socket) {
    m_write.pending = true;
    m_write.buffer = m_current.data();
    m_write.length = m_current.size();
    platform::CompletionPort& port = m_manager->Port();
    const int err = socket ? port.StartSend(fd, &m_write, m_current.data(), m_current.size())
                           : port.StartWrite(fd, &m_write, m_current.data(), m_current.size());
    // The failure comes back through the worker as a write of 0 bytes, like any other.
    if (err != 0) m_manager->Post(&m_write, 0, err);
}
