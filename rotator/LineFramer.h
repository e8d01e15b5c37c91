// LineFramer: cuts the client's byte stream into command lines ended by a carriage return.
// A line feed right after a CR is dropped wherever the stream was split; an empty line is
// skipped; a line longer than kMaxLine is dropped whole (reported through the callback).
// Pure: no socket, no log of its own.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

class LineFramer {
public:
    /// Longest command line kept; the longest real command is far shorter.
    static constexpr size_t kMaxLine = 1024;

    /// Receives every complete line, and one call for each line that outgrew kMaxLine (made
    /// when it does; the rest of that line up to its CR is skipped).
    struct Sink {
        virtual ~Sink() = default;
        virtual void OnLine(const std::string& line) = 0;
        virtual void OnLineTooLong() = 0;
    };

    /// Appends received bytes and hands out every line they complete, in order.
    void Feed(const char* data, size_t n, Sink& sink);
    /// Forgets everything buffered (a new client).
    void Reset();
    /// Bytes waiting for their CR.
    size_t Pending() const { return m_buffer.size(); }

private:
    std::string m_buffer;
    bool m_afterCr = false;      // the last byte taken was a CR: a LF now belongs to it
    bool m_dropping = false;     // the current line is too long: skip to its CR
};
