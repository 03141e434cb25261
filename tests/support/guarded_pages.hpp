// Room between two inaccessible pages, into which a test or a fuzz harness
// copies what it hands the code under test: a read one byte past the copy's
// last byte (placed at the end) or one byte before its first (placed at the
// start) faults at once, on any target and in any build, with or without a
// sanitizer.  It needs neither GoogleTest nor the fuzz support, so that the
// test suites and the fuzz harnesses share it.
#pragma once

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string_view>

namespace vel_test {

// Which side of a guarded copy touches an inaccessible page.
enum class Edge {
    end,   // the copy's last byte is the last one before the page
    start, // the copy's first byte is the first one after the page
};
inline constexpr Edge kEdges[] = {Edge::end, Edge::start};

// The mapping is made at the first copy and made again, larger, only for a
// copy that does not fit; a copy stays valid until the next one.  Every byte
// of the room outside the latest copy holds kFill, so nothing an earlier copy
// left is there to be read.  A copy that cannot be made (mmap or mprotect
// failed) comes back as nullptr, for the caller to report as it reports a
// failure.
class GuardedPages {
  public:
    static constexpr char kFill = 'X';

    GuardedPages() = default;
    GuardedPages(const GuardedPages &) = delete;
    GuardedPages &operator=(const GuardedPages &) = delete;
    ~GuardedPages() {
        unmap();
    }

    // A copy of the `n` bytes at `bytes` against the page at `edge`.
    const char *place(const void *bytes, size_t n, Edge edge) {
        char *at = room_for(n, edge);
        if (at != nullptr && n != 0)
            memcpy(at, bytes, n);
        return at;
    }
    const char *place(std::string_view bytes, Edge edge) {
        return place(bytes.data(), bytes.size(), edge);
    }

    // A copy of the `n` bytes at `bytes` and a zero byte after them, against
    // the page at `edge`: placed at the end, the zero is the last byte.
    const char *place_string(const void *bytes, size_t n, Edge edge) {
        char *at = room_for(n + 1, edge);
        if (at == nullptr)
            return nullptr;
        if (n != 0)
            memcpy(at, bytes, n);
        at[n] = '\0';
        return at;
    }
    const char *place_string(std::string_view s, Edge edge) {
        return place_string(s.data(), s.size(), edge);
    }

  private:
    static constexpr size_t kLeastPages = 16;

    char *room_ = nullptr; // the first byte after the leading page
    size_t size_ = 0;      // bytes up to the trailing page
    char *copy_ = nullptr; // the latest copy, cleared before the next one
    size_t copy_size_ = 0;

    static size_t page_size() {
        return static_cast<size_t>(sysconf(_SC_PAGESIZE));
    }

    // Where `n` bytes go against the page at `edge`, with the room cleared of
    // the latest copy; nullptr when no room of that size can be mapped.
    char *room_for(size_t n, Edge edge) {
        if ((room_ == nullptr || n > size_) && !map(n))
            return nullptr;
        if (copy_size_ != 0)
            memset(copy_, kFill, copy_size_);
        copy_ = edge == Edge::end ? room_ + size_ - n : room_;
        copy_size_ = n;
        return copy_;
    }

    // Maps room for `n` bytes (at least kLeastPages pages, so that most runs
    // map once) between two inaccessible pages, in place of the current
    // room.  The current room stays when that fails.
    bool map(size_t n) {
        const size_t page = page_size();
        const size_t size = (std::max(n, kLeastPages * page) + page - 1) / page * page;
        void *mapped = mmap(nullptr, size + 2 * page, PROT_READ | PROT_WRITE,
                            MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (mapped == MAP_FAILED)
            return false;
        char *base = static_cast<char *>(mapped);
        if (mprotect(base, page, PROT_NONE) != 0 ||
            mprotect(base + page + size, page, PROT_NONE) != 0) {
            munmap(base, size + 2 * page);
            return false;
        }
        unmap();
        room_ = base + page;
        size_ = size;
        memset(room_, kFill, size_);
        return true;
    }

    void unmap() {
        if (room_ != nullptr)
            munmap(room_ - page_size(), size_ + 2 * page_size());
        room_ = nullptr;
        size_ = 0;
        copy_ = nullptr;
        copy_size_ = 0;
    }
};

} // namespace vel_test
