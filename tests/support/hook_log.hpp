// Allocation hooks for a handle that log what the parser asks of them, hand
// out blocks full of kGarbage, and fail one chosen call.  The hooks take no
// opaque pointer, so the log belongs to the calling thread: start it afresh
// with `hook_log = HookLog{}` (or fail_on set) before a parse.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace vel_test {

struct HookLog {
    std::vector<std::string> allocs; // "alloc(NULL, <bytes>)" per call, in order
    std::vector<void *> blocks;      // what each successful call returned
    std::vector<int> freed;          // per free: 1-based index into blocks, 0 if none
    int fail_on = 0;                 // the 1-based call that returns NULL; 0: none

    int calls() const {
        return static_cast<int>(allocs.size());
    }
    int frees() const {
        return static_cast<int>(freed.size());
    }
    // Blocks handed out and not given back.
    int live() const;
    // A call that was not (NULL, size > 0), or a free of a block that these
    // hooks did not hand out or that was freed already.
    bool bad_request() const;
};

inline thread_local HookLog hook_log;

void *log_alloc(void *ptr, std::size_t size);
void log_free(void *ptr);

// "alloc(NULL, <bytes>)" for an array of n records of type T.
template <class T> std::string array_alloc(std::size_t n) {
    return "alloc(NULL, " + std::to_string(n * sizeof(T)) + ")";
}

} // namespace vel_test
