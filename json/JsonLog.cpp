/*
 * Formats each log line into a fixed 512-byte buffer, cutting longer ones short, and hands it to
 * the installed sink or to standard error.
 */
#include "json/JsonLog.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>

namespace {

std::mutex g_sinkMutex;
JsonLogSink g_sink = nullptr;
void* g_context = nullptr;

void WriteToStderr(void*, int, const char* text) {
    std::fprintf(stderr, "%s\n", text);
}

} // namespace

void SetJsonLogSink(JsonLogSink sink, void* context) {
    std::lock_guard<std::mutex> lock(g_sinkMutex);
    g_sink = sink;
    g_context = context;
}

void JsonLogPrint(int level, const char* format, ...) {
    char line[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);

    JsonLogSink sink;
    void* context;
    {
        std::lock_guard<std::mutex> lock(g_sinkMutex);
        sink = g_sink;
        context = g_context;
    }
    // The sink is copied under the lock and called after the lock is released, so a sink may
    // itself call SetJsonLogSink.
    if (sink == nullptr) sink = &WriteToStderr;
    sink(context, level, line);
}
