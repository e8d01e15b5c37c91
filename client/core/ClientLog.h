// Public. The operator client's log output, as the core sees it.
//
// The core writes every line through one settable sink so that it needs no toolkit: the wx shell
// installs a sink that hands the line to wxLog (the main window's log pane and standard error),
// tests install one that records. Without a sink the lines go to standard error.
// User-interface thread only.
#pragma once

#include <string>

enum ClientLogLevel : int {
    CLIENT_LOG_ERROR = 0,     // shown with "Error: " before it
    CLIENT_LOG_MESSAGE = 1,   // the normal message level
    CLIENT_LOG_INFO = 2,      // informational messages
    CLIENT_LOG_VERBOSE = 3,   // shown only when the program runs with --verbose
};

using ClientLogSink = void (*)(void* context, int level, const std::string& text);

/// Installs the sink and its context; a null sink restores the default (standard error).
void SetClientLogSink(ClientLogSink sink, void* context);

/// Formats a line printf-style and hands it to the installed sink.
void ClientLog(int level, const char* format, ...) __attribute__((format(printf, 2, 3)));
