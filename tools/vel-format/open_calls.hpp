// The watched calls open at a point of the scan: the innermost one whole,
// the others around it packed into a few bytes each.
#pragma once

#include "input.hpp"
#include "source_lexer.hpp"
#include "source_scanner.hpp"

#include <cstddef>
#include <vector>

namespace vel_tool {

// An open call of a watched function.
struct Call {
    const FunctionSpec *function = nullptr;
    size_t offset = 0;     // of its name
    size_t depth = 0;      // brackets open inside it, its own '(' not counted
    unsigned argument = 1; // the argument being read, from 1
    bool decided = false;  // the format argument has been found (or given up on)
    bool keeping = false;  // the tokens of the current argument are kept
    bool overflow = false; // the current argument has more tokens than are kept
    bool tainted = false;  // the current argument holds a watched call
    std::vector<Token> tokens;
    std::vector<FoundString> strings; // the bytes of the literals of `tokens`
};

// The calls open around the innermost one.  The current argument of each
// holds the call inside it, so it keeps no tokens, and what is left is
// packed into a byte stack: the distance of its name from that of the call
// around it, then, only where one differs from a fresh call's, its open
// brackets, argument and flags.  A run of unclosed calls then costs a byte or
// two a call, not a structure each.
class OuterCalls {
  public:
    size_t size() const {
        return full_.size();
    }

    // Puts `c` on top; `function` is the index of its function in the specs.
    void push(const Call &c, size_t function);

    // The innermost of them, taken off, into `c`; its tokens are not touched.
    void pop(Call &c, const std::vector<FunctionSpec> &functions);

    // Calls `f(function, offset, decided)` for each, the outermost first.
    template <class F> void each(const std::vector<FunctionSpec> &functions, F f) const {
        size_t at = 0;
        size_t offset = 0;
        for (size_t k = 0; k < full_.size(); k++) {
            size_t flags = 0;
            if (full_[k]) {
                read(at);
                read(at);
                flags = read(at);
            }
            offset += read(at);
            f(functions[flags >> 1], offset, (flags & 1) != 0);
        }
    }

  private:
    void put(size_t v);
    size_t take();
    size_t read(size_t &at) const;
    size_t read_at(size_t at) const;

    std::vector<unsigned char> bytes_;
    std::vector<bool> full_;
    size_t last_offset_ = 0;
};

} // namespace vel_tool
