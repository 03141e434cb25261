// Bytes placed against an inaccessible page, so that a read one byte past
// their end, or one byte before their start, faults at once on any build,
// with or without a sanitizer.
#pragma once

#include <sys/mman.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <string>

namespace vel_test {

class PageEdge {
  public:
    // Readable and writable pages enough for `bytes` bytes, between two
    // inaccessible pages.
    explicit PageEdge(size_t bytes) {
        const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
        span_ = (bytes + page - 1) / page * page;
        if (span_ == 0)
            span_ = page;
        total_ = span_ + 2 * page;
        void *map =
            mmap(nullptr, total_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (map == MAP_FAILED) {
            ADD_FAILURE() << "mmap of " << total_ << " bytes failed";
            return;
        }
        base_ = static_cast<char *>(map);
        if (mprotect(base_, page, PROT_NONE) != 0 ||
            mprotect(base_ + page + span_, page, PROT_NONE) != 0)
            ADD_FAILURE() << "mprotect failed";
        first_ = base_ + page;
    }
    PageEdge(const PageEdge &) = delete;
    PageEdge &operator=(const PageEdge &) = delete;
    ~PageEdge() {
        if (base_ != nullptr)
            munmap(base_, total_);
    }

    // A copy of `bytes` whose last byte is the last one before the page that
    // follows.
    const char *at_end(const std::string &bytes) {
        return place(first_ + span_ - bytes.size(), bytes);
    }
    // `s` and its zero byte, the zero byte the last byte before the page that
    // follows.
    const char *string_at_end(const std::string &s) {
        return at_end(std::string(s.data(), s.size() + 1));
    }
    // A copy of `bytes` whose first byte is the first one after the page
    // before it.
    const char *at_start(const std::string &bytes) {
        return place(first_, bytes);
    }
    // `s` and its zero byte, right after the page before it.
    const char *string_at_start(const std::string &s) {
        return at_start(std::string(s.data(), s.size() + 1));
    }

  private:
    const char *place(char *to, const std::string &bytes) {
        if (first_ == nullptr || bytes.size() > span_) {
            ADD_FAILURE() << bytes.size() << " bytes do not fit";
            return nullptr;
        }
        memset(first_, 'X', span_); // nothing of an earlier placement is left to read
        memcpy(to, bytes.data(), bytes.size());
        return to;
    }

    char *base_ = nullptr;
    char *first_ = nullptr; // the first readable byte
    size_t span_ = 0;       // readable bytes
    size_t total_ = 0;
};

} // namespace vel_test
