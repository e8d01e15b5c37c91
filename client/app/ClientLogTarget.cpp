/*
 * Routes the core's and the JSON library's log lines into wxLog and writes wxLog's own output.
 * InstallCoreSinks registers two free functions as sinks, and each maps its library's level to a
 * wxLog call. DoLogText sends every formatted line to standard error and, while the pane lives,
 * appends it there. It records each pane line's length so that the oldest lines beyond kMaxLines
 * can be cut with one Remove.
 */
#include "client/app/ClientLogTarget.h"

#include <cstdio>

#include "client/core/ClientLog.h"
#include "json/JsonLog.h"

namespace {

void ToWxLog(void*, int level, const std::string& text) {
    // What wxLogVerbose would drop, dropped before its text is converted (the client logs
    // every server message at this level).
    if (level == CLIENT_LOG_VERBOSE && !wxLog::GetVerbose()) return;
    const wxString line = wxString::FromUTF8(text.c_str());
    switch (level) {
    case CLIENT_LOG_ERROR: wxLogError("%s", line); break;
    case CLIENT_LOG_INFO: wxLogInfo("%s", line); break;
    case CLIENT_LOG_VERBOSE: wxLogVerbose("%s", line); break;
    default: wxLogMessage("%s", line); break;
    }
}

// JSON errors go out as ordinary messages, not wxLogError; every other JSON level is verbose.
void JsonToWxLog(void*, int level, const char* text) {
    // The parser's complaints are about what the server sent.
    if (level == JSON_LOG_ERROR) {
        wxLogMessage("%s", wxString::FromUTF8(text));
    } else {
        wxLogVerbose("%s", wxString::FromUTF8(text));
    }
}

}  // namespace

void ClientLogTarget::InstallCoreSinks() {
    SetClientLogSink(&ToWxLog, nullptr);
    SetJsonLogSink(&JsonToWxLog, nullptr);
}

// Standard error is written before the pane check, so output goes on after the pane is destroyed.
void ClientLogTarget::DoLogText(const wxString& msg) {
    std::fprintf(stderr, "%s\n", static_cast<const char*>(msg.utf8_str()));
    std::fflush(stderr);
    if (!m_pane) return;
    m_pane->AppendText(msg + "\n");
    size_t start = 0;
    // Each '\n' ends one pane line. The last piece gets one more for the "\n" appended above; for
    // example, "a\nbc" records 2 and 3, which is 5 characters, the length of "a\nbc\n".
    for (size_t end = msg.find('\n'); end != wxString::npos; end = msg.find('\n', start)) {
        m_lineLengths.push_back(static_cast<long>(end - start + 1));
        start = end + 1;
    }
    m_lineLengths.push_back(static_cast<long>(msg.length() - start + 1));
    if (m_lineLengths.size() <= kMaxLines) return;
    long surplus = 0;
    // The oldest lengths are summed while they are popped, so a single Remove from position 0
    // drops them all.
    while (m_lineLengths.size() > kMaxLines) {
        surplus += m_lineLengths.front();
        m_lineLengths.pop_front();
    }
    m_pane->Remove(0, surplus);
}
