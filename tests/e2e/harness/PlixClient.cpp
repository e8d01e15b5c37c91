/*
 * Cuts the bytes of the TcpConn into whole brace-delimited messages. WaitFor and Drain read in
 * short slices and call Cut after each one. Cut moves complete messages into m_messages and keeps
 * an unfinished message in m_partial, with its brace depth in m_depth, from one call to the next.
 * Take hands over the list and empties it, so the counts in WaitFor run from the last Take.
 */
#include "tests/e2e/harness/PlixClient.h"

#include <chrono>

namespace testkit {

bool PlixClient::WaitFor(size_t n, int timeoutMs) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    // The loop ends early when the peer closes, and the result then says whether enough messages
    // had come before that.
    while (m_messages.size() < n && std::chrono::steady_clock::now() < end && !m_conn.PeerClosed()) {
        m_conn.ReadSome(50);
        Cut();
    }
    return m_messages.size() >= n;
}

void PlixClient::Drain(int ms) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end && !m_conn.PeerClosed()) {
        m_conn.ReadSome(20);
        Cut();
    }
}

std::vector<std::string> PlixClient::Names() const {
    std::vector<std::string> names;
    for (const std::string& m : m_messages) names.push_back(NameOf(m));
    return names;
}

std::vector<std::string> PlixClient::Take() {
    std::vector<std::string> out;
    out.swap(m_messages);
    return out;
}

std::string PlixClient::NameOf(const std::string& text) {
    const std::string key = "\"Message\" : \"";
    const size_t at = text.find(key);
    if (at == std::string::npos) return "?";
    const size_t end = text.find('"', at + key.size());
    // The name runs up to the next quote. For example, "Message" : "Ping" gives Ping.
    return text.substr(at + key.size(), end - at - key.size());
}

std::string PlixClient::Envelope(const std::string& name, int sequence, const std::string& parameters) {
    return "{ \"Message\" : \"" + name + "\", \"Sequence\" : " + std::to_string(sequence) +
           ", \"Version\": 1, \"Parameters\" : " + parameters + " }";
}

void PlixClient::Cut() {
    const std::string in = m_conn.Take();
    for (char c : in) {
        // Between messages, bytes before an opening brace are dropped. Every brace counts toward
        // the depth, wherever it appears.
        if (m_depth == 0 && c != '{') continue;
        m_partial += c;
        if (c == '{') ++m_depth;
        // The closing brace that brings the depth back to 0 completes one message, which is then
        // stored and cleared.
        if (c == '}' && --m_depth == 0) {
            m_messages.push_back(m_partial);
            m_partial.clear();
        }
    }
}

}  // namespace testkit
