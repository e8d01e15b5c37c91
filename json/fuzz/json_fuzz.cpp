// libFuzzer target for the streaming JSON parser: any bytes, fed in pieces whose lengths the
// first input byte chooses, in both forms, with and without a completion callback, and through
// the configuration file reader. Every tree handed over is checked for the tree's rules and read
// through the typed getters.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "json/Json.h"
#include "json/JsonLog.h"
#include "json/JsonValue.h"

namespace {

void Discard(void*, int, const char*) {}

void Check(bool condition) {
    if (!condition) std::abort();
}

// Walks the tree without recursion and checks its structure.
void CheckTree(const JsonValue* root) {
    Check(root->GetType() == JSON_OBJECT && root->GetParent() == nullptr);
    const JsonValue* node = root;
    while (node != nullptr) {
        const JsonType type = node->GetType();
        const JsonValue* child = node->GetChild();
        if (type == JSON_LABEL) {
            Check(child != nullptr && child->GetNext() == nullptr && child->GetType() != JSON_LABEL);
            (void)node->GetBool();
            (void)node->GetNumber();
            (void)node->GetString();
        } else if (type == JSON_OBJECT) {
            for (const JsonValue* c = child; c; c = c->GetNext()) Check(c->GetType() == JSON_LABEL);
        } else if (type == JSON_ARRAY) {
            for (const JsonValue* c = child; c; c = c->GetNext()) Check(c->GetType() != JSON_LABEL);
        } else {
            Check(child == nullptr);
        }
        Check((node->GetText() != nullptr) ==
              (type == JSON_LABEL || type == JSON_STRING || type == JSON_NUMBER));
        for (const JsonValue* c = child; c; c = c->GetNext()) Check(c->GetParent() == node);
        // Next node in document order.
        if (child != nullptr) {
            node = child;
            continue;
        }
        while (node != nullptr && node != root && node->GetNext() == nullptr) node = node->GetParent();
        node = (node == nullptr || node == root) ? nullptr : node->GetNext();
    }
}

void OnDocument(void*, JsonValue* root) {
    CheckTree(root);
}

void FeedInPieces(JsonMode mode, const char* data, std::size_t size, uint8_t seed) {
    Json json(mode);
    uint32_t state = seed * 2654435761u + 1;
    std::size_t at = 0;
    while (at < size) {
        state = state * 1103515245u + 12345u;
        std::size_t piece = seed == 0 ? size : 1 + (state >> 16) % (seed % 32 + 1);
        if (piece > size - at) piece = size - at;
        const int result = json.ParseFragment(data + at, piece, nullptr, &OnDocument);
        Check(result != JSON_COMPLETE && result != JSON_INTERNAL);
        at += piece;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, std::size_t size) {
    SetJsonLogSink(&Discard, nullptr);
    if (size == 0) return 0;
    const uint8_t seed = bytes[0];
    const char* data = reinterpret_cast<const char*>(bytes + 1);
    const std::size_t length = size - 1;

    FeedInPieces(JsonMode::Server, data, length, seed);
    FeedInPieces(JsonMode::Client, data, length, seed);

    // One document without callback.
    {
        Json json;
        JsonValue* root = nullptr;
        if (json.ParseText(&root, std::string_view(data, length)) == JSON_OK) CheckTree(root);
        Json::FreeDocument(&root);
    }

    // The same bytes as a configuration file.
    if (std::FILE* file = fmemopen(const_cast<char*>(data), length, "r")) {
        Json json;
        JsonValue* root = nullptr;
        const uint32_t lines = json.ReadFile(file, &root);
        Check((lines != 0) == (root != nullptr));
        if (root != nullptr) CheckTree(root);
        Json::FreeDocument(&root);
        std::fclose(file);
    }
    return 0;
}
