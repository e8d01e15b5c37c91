/*
 * Formats each log line and passes it, with its context, to the installed sink; without a sink it
 * prints to standard error, adding "Error: " at the error level.
 */
#include "client/core/ClientLog.h"

#include <cstdarg>
#include <cstdio>

namespace {

ClientLogSink g_sink = nullptr;
void* g_context = nullptr;

}  // namespace

void SetClientLogSink(ClientLogSink sink, void* context) {
    g_sink = sink;
    g_context = context;
}

void ClientLog(int level, const char* format, ...) {
    char buffer[2048];
    va_list args;
    va_start(args, format);
    // Text beyond 2047 characters is cut off.
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    if (g_sink) {
        g_sink(g_context, level, buffer);
        return;
    }
    std::fprintf(stderr, "%s%s\n", level == CLIENT_LOG_ERROR ? "Error: " : "", buffer);
}
