/*
 * Records allocations and frees in the shared hook_log. log_alloc appends the blocks it hands out,
 * log_free notes a block's 1-based position in that list, and live and bad_request work from these
 * records.
 */
#include "hook_log.hpp"

#include "members.hpp"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace vel_test {

int HookLog::live() const {
    int n = 0;
    for (size_t i = 0; i < blocks.size(); i++)
        if (std::find(freed.begin(), freed.end(), static_cast<int>(i) + 1) == freed.end())
            n++;
    return n;
}

bool HookLog::bad_request() const {
    for (const std::string &a : allocs)
        if (a.rfind("alloc(NULL, ", 0) != 0 || a == "alloc(NULL, 0)")
            return true;
    std::vector<int> sorted = freed;
    std::sort(sorted.begin(), sorted.end());
    // A 0 marks a free of null or an unknown pointer; after sorting, equal neighbours mark a block
    // freed twice.
    return std::find(sorted.begin(), sorted.end(), 0) != sorted.end() ||
           std::adjacent_find(sorted.begin(), sorted.end()) != sorted.end();
}

void *log_alloc(void *ptr, size_t size) {
    hook_log.allocs.push_back(std::string("alloc(") + (ptr == nullptr ? "NULL" : "ptr") + ", " +
                              std::to_string(size) + ")");
    // The request is logged before this test, so a forced failure still appears in allocs but adds
    // no block.
    if (hook_log.calls() == hook_log.fail_on)
        return nullptr;
    void *block = std::realloc(ptr, size);
    if (block != nullptr)
        std::memset(block, kGarbage, size); // every byte the parser leaves alone shows
    hook_log.blocks.push_back(block);
    return block;
}

void log_free(void *ptr) {
    // The latest block at that address: an address freed earlier may come back.
    const auto it = std::find(hook_log.blocks.rbegin(), hook_log.blocks.rend(), ptr);
    const bool ours = ptr != nullptr && it != hook_log.blocks.rend();
    // The distance to rend is the forward index plus one: a match at index 1 of three blocks gives
    // 2.
    hook_log.freed.push_back(ours ? static_cast<int>(hook_log.blocks.rend() - it) : 0);
    std::free(ptr);
}

} // namespace vel_test
