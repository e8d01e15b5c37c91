/*
 * Manages one document's memory as a chain of malloc'd chunks. The arena's header sits at the
 * start of the first chunk, Allocate bumps a cursor, and AllocateSlow opens a new, larger chunk
 * when the current one runs out. Reset frees every chunk but the first, so the next document
 * reuses it, and Destroy frees that one too. Used and Held add up per-chunk counts that are
 * recorded as each chunk is left behind.
 */
#include "json/JsonArena.h"

#include <algorithm>
#include <cstdlib>
#include <new>

namespace {

constexpr std::size_t kLargestGrowth = std::size_t(8) << 20;   // later chunks double up to this
constexpr std::size_t kSmallestChunk = 512;

std::size_t ChunkSize(std::size_t bytes) {
    return std::max(bytes, kSmallestChunk);
}

// Chunks come from malloc: a large one is mapped from the system and unmapped when freed, and
// the allocator keeps smaller ones warm for the next document.
void* RawAllocate(std::size_t size) {
    return std::malloc(size);
}

void RawFree(void* p, std::size_t) {
    std::free(p);
}

} // namespace

JsonArena* JsonArena::Create(std::size_t firstBytes) {
    // With firstBytes 100 the chunk is 512 bytes, since 100 plus the header is below the smallest
    // chunk.
    const std::size_t size = ChunkSize(firstBytes + sizeof(JsonArena));
    void* memory = RawAllocate(size);
    if (memory == nullptr) return nullptr;
    auto* arena = new (memory) JsonArena;
    arena->m_first.size = size;
    arena->m_cursor = arena->FirstAllocation();
    arena->m_end = static_cast<char*>(memory) + size;
    return arena;
}

void JsonArena::Destroy(JsonArena* arena) {
    if (arena == nullptr) return;
    arena->Reset();
    // Read before the destructor runs, because the header is freed with the chunk it sits in.
    const std::size_t size = arena->m_first.size;
    arena->~JsonArena();
    RawFree(arena, size);
}

void JsonArena::Reset() {
    while (m_more != nullptr) {
        Chunk* next = m_more->next;
        FreeChunk(m_more);
        m_more = next;
    }
    m_cursor = FirstAllocation();
    m_end = reinterpret_cast<char*>(this) + m_first.size;
    m_spent = 0;
    m_hasHeapNodes = false;
}

JsonArena::Chunk* JsonArena::NewChunk(std::size_t size) {
    void* memory = RawAllocate(size);
    if (memory == nullptr) return nullptr;
    return new (memory) Chunk{nullptr, size, 0};
}

void JsonArena::FreeChunk(Chunk* chunk) {
    RawFree(chunk, chunk->size);
}

void* JsonArena::AllocateSlow(std::size_t bytes) {
    // Doubles what the arena holds, up to a limit, and always fits the request.
    const std::size_t growth = std::min(Held(), kLargestGrowth);
    // With 512 bytes held and a 40-byte request, the new chunk is 512 bytes, doubling what is
    // held. Once 8 MiB is held, each chunk adds 8 MiB unless the request is larger.
    Chunk* chunk = NewChunk(ChunkSize(std::max(bytes + sizeof(Chunk), growth)));
    if (chunk == nullptr) return nullptr;
    Chunk* current = m_more != nullptr ? m_more : &m_first;
    const char* start = current == &m_first ? FirstAllocation() : reinterpret_cast<char*>(current + 1);
    // The chunk being left adds its bytes to m_spent, since Used reads a cursor only in the newest
    // chunk.
    current->used = std::size_t(m_cursor - start);
    m_spent += current->used;
    chunk->next = m_more;
    m_more = chunk;
    char* p = reinterpret_cast<char*>(chunk + 1);
    m_cursor = p + bytes;
    m_end = reinterpret_cast<char*>(chunk) + chunk->size;
    return p;
}

std::size_t JsonArena::Used() const {
    const char* start = m_more != nullptr ? reinterpret_cast<const char*>(m_more + 1)
                                          : reinterpret_cast<const char*>(this) + sizeof(JsonArena);
    return m_spent + std::size_t(m_cursor - start);
}

std::size_t JsonArena::Held() const {
    std::size_t held = m_first.size;
    for (const Chunk* c = m_more; c != nullptr; c = c->next) held += c->size;
    return held;
}
