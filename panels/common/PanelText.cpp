/*
 * Derives the panels' transmit and receive name lines, reads operator-typed numbers through the
 * codec's own number reader, and writes time-stamped log lines to standard error.
 */
#include "panels/common/PanelText.h"

#include <cstdio>
#include <ctime>

#include "json/JsonValue.h"
#include "panels/common/PanelCodec.h"

std::pair<std::string, std::string> TxRxLines(const OptionalText& txName,
                                              const OptionalText& rxName) {
    if (!txName) return {"", ""};
    const std::string& rx = rxName ? *rxName : *txName;
    // A missing receive name has already become the transmit name here, so {"Yagi", none} gives "
    // Yagi" and an empty second line.
    if (rx == *txName) return {"    " + *txName, ""};
    return {"TX: " + *txName, "RX: " + rx};
}

int32_t TextNumber(const std::string& text) {
    // Wrapping the text as a JSON string value means it gets the same conversion and 32-bit
    // saturation as a server value.
    const JsonValue value(JSON_STRING, text, 0);
    return panelread::Number(&value);
}

void PanelLogLine(const std::string& text) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    // localtime_r is the reentrant POSIX form, so no shared static tm is touched.
    localtime_r(&now, &local);
    std::fprintf(stderr, " %02d:%02d:%02d %s\n", local.tm_hour, local.tm_min, local.tm_sec,
                 text.c_str());
    std::fflush(stderr);
}
