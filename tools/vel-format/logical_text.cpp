/*
 * Copies the input in runs between line splices and records, for each splice, the logical index
 * after it and the total bytes removed so far. Mapping back to an input offset adds the total of
 * the last splice at or before the index, and the reverse mapping bisects over at(), which
 * increases with the index.
 */
#include "logical_text.hpp"

#include <algorithm>
#include <cstring>

namespace vel_tool {

LogicalText::LogicalText(std::string_view input) {
    const char *d = input.data();
    const size_t n = input.size();
    size_t copied = 0;
    size_t removed = 0;
    for (size_t i = 0;;) {
        const void *hit = i < n ? std::memchr(d + i, '\\', n - i) : nullptr;
        if (hit == nullptr)
            break;
        // For "ab", a backslash, a newline and "cd", b is 2 and len is 2; the entry is (2, 2), so
        // logical index 2 maps to offset 4.
        const size_t b = static_cast<size_t>(static_cast<const char *>(hit) - d);
        size_t len = 0;
        if (b + 1 < n && d[b + 1] == '\n')
            len = 2;
        else if (b + 2 < n && d[b + 1] == '\r' && d[b + 2] == '\n')
            len = 3;
        if (len == 0) {
            i = b + 1;
            continue;
        }
        copy_.append(d + copied, b - copied);
        copied = b + len;
        removed += len;
        splices_.push_back({copy_.size(), removed});
        i = b + len;
    }
    if (splices_.empty()) {
        chars_ = input;
    } else {
        // The view is taken only after the last append, since growth of copy_ may move its bytes.
        copy_.append(d + copied, n - copied);
        chars_ = copy_;
    }
}

size_t LogicalText::from_input(size_t in) const {
    size_t lo = 0;
    size_t hi = chars_.size();
    while (lo < hi) {
        const size_t mid = lo + (hi - lo) / 2;
        if (at(mid) < in)
            lo = mid + 1;
        else
            hi = mid;
    }
    // An offset inside a splice gives the character after it; one past the end gives
    // chars_.size().
    return lo;
}

// at() when the splice found last is not the one before `logical`: the next
// one, or one found by a search.
__attribute__((noinline)) size_t LogicalText::at_another_splice(size_t logical) const {
    const size_t n = splices_.size();
    size_t k = hint_;
    if (k < n && logical >= splices_[k].first && (k + 1 == n || logical < splices_[k + 1].first)) {
        k++;
    } else {
        // With adjacent splices sharing one logical index, upper_bound passes them all, so the
        // last one's total counts.
        k = static_cast<size_t>(std::upper_bound(splices_.begin(), splices_.end(), logical,
                                                 [](size_t v, const std::pair<size_t, size_t> &sp) {
                                                     return v < sp.first;
                                                 }) -
                                splices_.begin());
    }
    hint_ = k;
    return logical + (k == 0 ? 0 : splices_[k - 1].second);
}

} // namespace vel_tool
