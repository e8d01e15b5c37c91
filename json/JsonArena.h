// Private to the JSON library. The memory of one parsed document.
//
// An arena hands out bytes from large chunks, one after the other, and frees them all at once.
// Its own header sits at the start of its first chunk, and the document's root is the first node
// it hands out, so the document finds its arena from the root.
#pragma once

#include <cstddef>

class JsonArena {
public:
    /// A new arena whose first chunk has room for about `firstBytes`; null when out of memory.
    static JsonArena* Create(std::size_t firstBytes);
    /// Frees every chunk, the arena's own header with the first.
    static void Destroy(JsonArena* arena);

    /// `bytes` bytes (no alignment: nodes are packed), or null when out of memory.
    void* Allocate(std::size_t bytes) {
        if (bytes <= std::size_t(m_end - m_cursor)) {
            char* p = m_cursor;
            m_cursor += bytes;
            return p;
        }
        return AllocateSlow(bytes);
    }

    /// Back to empty: keeps the first chunk (the next document reuses it), frees the others.
    void Reset();

    /// Where the first allocation after Create or Reset lands (the document's root).
    char* FirstAllocation() { return reinterpret_cast<char*>(this) + sizeof(JsonArena); }
    static JsonArena* FromFirstAllocation(void* p) {
        return reinterpret_cast<JsonArena*>(static_cast<char*>(p) - sizeof(JsonArena));
    }

    /// True when the document did not fit the first chunk.
    bool Spilled() const { return m_more != nullptr; }

    /// Bytes handed out (nodes and their texts), and bytes held from the system.
    std::size_t Used() const;
    std::size_t Held() const;

    /// Set when a node made with new was linked into the document: freeing the document then
    /// walks it to free those nodes.
    bool m_hasHeapNodes = false;

private:
    struct Chunk {
        Chunk* next;
        std::size_t size;   // bytes of the whole chunk, this header included
        std::size_t used;   // bytes handed out of it (filled in when the chunk is left)
    };

    JsonArena() = default;
    void* AllocateSlow(std::size_t bytes);
    static Chunk* NewChunk(std::size_t size);
    static void FreeChunk(Chunk* chunk);

    Chunk m_first{};             // this arena's own chunk; the header lives in it
    Chunk* m_more = nullptr;     // later chunks, newest first
    char* m_cursor = nullptr;
    char* m_end = nullptr;
    std::size_t m_spent = 0;     // bytes handed out of chunks already left behind
};
