// Public. The JSON library's log output.
//
// The library writes every message (parse errors, getter complaints) through one settable sink,
// so that it depends on no program's log class: the server installs a sink that forwards to its
// CLog, the operator client one that forwards to wxLog. Without a sink the lines go to standard
// error.
#pragma once

// Levels as the server's log counts them: lines above the chosen level are dropped there.
enum JsonLogLevel : int {
    JSON_LOG_ERROR = 0,
    JSON_LOG_INFO = 1,
    JSON_LOG_DEBUG = 2,
};

// Receives one finished line (no line end) and its level. Called on the thread that parses or
// reads the tree; the sink must be safe for every thread that uses the library.
using JsonLogSink = void (*)(void* context, int level, const char* text);

/// Any thread. Installs the sink and its context; a null sink restores the default (stderr).
void SetJsonLogSink(JsonLogSink sink, void* context);

/// Any thread. Formats a line printf-style and hands it to the installed sink.
void JsonLogPrint(int level, const char* format, ...) __attribute__((format(printf, 2, 3)));
