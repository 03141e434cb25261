// The text of a source as a compiler reads it after its first phases: line
// splices (a backslash before a line end) taken out, and the input offset
// of each character found again.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vel_tool {

// A view of the input when it has no splices, a copy without them when it
// has; the input offset of a character is found again from the few places
// where splices were.
class LogicalText {
  public:
    explicit LogicalText(std::string_view input);

    std::string_view chars() const {
        return chars_;
    }

    // True when chars() is the input itself, which had no splices.
    bool is_input() const {
        return splices_.empty();
    }

    // The input offset of the character at `logical` (or of the end).
    // Offsets are asked for in nearly increasing order, so the splice found
    // last is tried first.
    __attribute__((always_inline)) size_t at(size_t logical) const {
        if (splices_.empty())
            return logical;
        const size_t k = hint_; // splices_[k - 1] is the last splice at or before `logical`
        if ((k == 0 || splices_[k - 1].first <= logical) &&
            (k == splices_.size() || logical < splices_[k].first))
            return logical + (k == 0 ? 0 : splices_[k - 1].second);
        return at_another_splice(logical);
    }

    // The logical index of the first character at or after input offset `in`.
    size_t from_input(size_t in) const;

  private:
    size_t at_another_splice(size_t logical) const;

    std::string_view chars_;
    std::string copy_;
    std::vector<std::pair<size_t, size_t>> splices_; // (logical index, bytes removed before it)
    mutable size_t hint_ = 0;
};

} // namespace vel_tool
