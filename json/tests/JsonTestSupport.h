// Helpers shared by the JSON library's tests: a log sink that records lines, and a compact dump
// of a tree for comparing structure.
#pragma once

#include <string>
#include <vector>

#include "json/Json.h"
#include "json/JsonLog.h"
#include "json/JsonValue.h"

// Records every line the library logs while it exists.
class LogCapture {
public:
    LogCapture() { SetJsonLogSink(&Record, this); }
    ~LogCapture() { SetJsonLogSink(nullptr, nullptr); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<std::string> lines;
    std::vector<int> levels;

private:
    static void Record(void* context, int level, const char* text) {
        auto* self = static_cast<LogCapture*>(context);
        self->lines.push_back(text);
        self->levels.push_back(level);
    }
};

// {label=value,...}  [value,...]  S<text>  N<text>  T  F  Z(null). Recursive: test trees only.
inline std::string Dump(const JsonValue* node) {
    switch (node->GetType()) {
    case JSON_OBJECT: {
        std::string s = "{";
        for (const JsonValue* label = node->GetChild(); label; label = label->GetNext()) {
            if (label != node->GetChild()) s += ',';
            s += label->GetTextView();
            s += '=';
            s += label->GetChild() ? Dump(label->GetChild()) : "?";
        }
        return s + "}";
    }
    case JSON_ARRAY: {
        std::string s = "[";
        for (const JsonValue* e = node->GetChild(); e; e = e->GetNext()) {
            if (e != node->GetChild()) s += ',';
            s += Dump(e);
        }
        return s + "]";
    }
    case JSON_TRUE: return "T";
    case JSON_FALSE: return "F";
    case JSON_NULL: return "Z";
    default: break;
    }
    std::string s = node->GetType() == JSON_STRING ? "S" : node->GetType() == JSON_NUMBER ? "N" : "L";
    s += node->GetTextView();
    return s;
}

// Collects the dump of every document the parser hands over.
struct Collected {
    std::vector<std::string> docs;
    static void Callback(void* context, JsonValue* root) {
        static_cast<Collected*>(context)->docs.push_back(Dump(root));
    }
};

// What feeding a text to a fresh parser with a callback gave.
struct FeedOutcome {
    std::vector<std::string> docs;
    std::vector<std::string> log;
    int firstResult = JSON_MORE;   // the first result other than JSON_MORE, if any
    uint32_t lineCounter = 0;
};

// Feeds `text` in pieces that end after the given offsets (empty: one piece).
inline FeedOutcome FeedPieces(JsonMode mode, const std::string& text,
                              const std::vector<std::size_t>& cuts) {
    LogCapture log;
    Collected collected;
    FeedOutcome out;
    {
        Json json(mode);
        std::size_t start = 0;
        auto feed = [&](std::size_t end) {
            const int r = json.ParseFragment(text.data() + start, end - start, &collected,
                                             &Collected::Callback);
            if (r != JSON_MORE && out.firstResult == JSON_MORE) out.firstResult = r;
            start = end;
        };
        for (std::size_t cut : cuts) feed(cut);
        feed(text.size());
        out.lineCounter = json.GetLineCounter();
    }
    out.docs = collected.docs;
    out.log = log.lines;
    return out;
}

inline FeedOutcome FeedWhole(JsonMode mode, const std::string& text) {
    return FeedPieces(mode, text, {});
}

inline FeedOutcome FeedByteByByte(JsonMode mode, const std::string& text) {
    std::vector<std::size_t> cuts;
    for (std::size_t i = 1; i < text.size(); ++i) cuts.push_back(i);
    return FeedPieces(mode, text, cuts);
}
