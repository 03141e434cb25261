// Allocation hooks that hand out memory from one reused buffer, as a caller
// that parses on a hot path would set them up: no heap traffic per parse.
#pragma once

#include "vel_format.h"

#include <cstddef>

namespace vel_bench {

// Room for the largest pair of arrays the size estimate can ask for.
constexpr size_t kBumpBytes =
    VEL_MAX_RECORDS * (sizeof(vel_field_rec) + sizeof(vel_spec_rec)) + 2 * 64;

struct BumpArena {
    alignas(64) unsigned char buffer[kBumpBytes];
    size_t used = 0;
};

inline BumpArena &bump_arena() {
    static BumpArena arena;
    return arena;
}

// With realloc's contract for the calls the parser makes (null, size).
inline void *bump_alloc(void * /*ptr*/, size_t size) {
    BumpArena &arena = bump_arena();
    const size_t rounded = (size + 63) & ~size_t{63};
    if (rounded > kBumpBytes - arena.used)
        return nullptr;
    void *p = arena.buffer + arena.used;
    arena.used += rounded;
    return p;
}

inline void bump_free(void * /*ptr*/) {}

// Makes the whole buffer available again; call before each parse.
inline void bump_reset() {
    bump_arena().used = 0;
}

inline void use_bump_allocator(vel_parse_handle &handle) {
    handle.alloc_fn = bump_alloc;
    handle.free_fn = bump_free;
}

} // namespace vel_bench
