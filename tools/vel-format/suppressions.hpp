// Comments that suppress diagnostics.  A marker stands in a comment, as
// found by the reader of the input (a source's "//" and "/* */" comments, a
// text file's '#' lines).  "ignore" covers the diagnostics of the line the
// marker stands on, "ignore-next-line" those of the line after it, as
// NOLINT and NOLINTNEXTLINE do:
//
//   marker := "vel-format:" blank* word ( end | space | blank* "[" list "]" ( end | space ) )
//   word   := "ignore" | "ignore-next-line"
//   list   := blank* rule blank* ( "," blank* rule blank* )*
//
// where "vel-format:" starts a word (no letter, digit, '_', '-', '.' or '/'
// before it), `end` is the end of the comment, `space` any white space,
// `blank` a space or a tab, and each rule a rule id ("name-style").  Without
// a list it covers every rule.  A "vel-format:" that starts no well-formed
// marker (an unknown rule, an empty or unclosed list, "ignored",
// "ignore-next", anything else after it) suppresses nothing and draws a
// warning of the rule "suppression".
#pragma once

#include "input.hpp"

#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace vel_tool {

// One "vel-format:" at the start of a word in a comment.
struct Marker {
    size_t offset = 0;                   // input offset of its "vel-format:"
    std::vector<std::string_view> rules; // the ids it names (of the rule table); none: every rule
    bool next_line = false;              // "ignore-next-line": it covers the line after its own
    std::string problem;                 // why it suppresses nothing; empty when it is well formed
};

// False when `data` holds no "vel-format:", so that no comment in it can
// hold a marker.
bool may_hold_markers(std::string_view data);

// The markers of the comment whose text is data[begin, end).
std::vector<Marker> read_markers(std::string_view data, size_t begin, size_t end);

class Suppressions {
  public:
    // True when a marker covers `line` for the rule: an "ignore" on that
    // line, or an "ignore-next-line" on the line before.
    bool covers(size_t line, std::string_view rule) const;

    // Records that a marker covers `line` for `rules` (none: every rule).
    void add(size_t line, std::vector<std::string_view> rules);

  private:
    std::map<size_t, std::vector<std::string_view>> lines_; // an empty list: every rule
};

// The suppressions of an input: the well-formed markers in the comments of a
// C/C++ source (`source`) or of a text file.  The comments are those the
// input's reader finds, so that a marker in a string literal is none.
Suppressions find_suppressions(const Input &input, bool source);

} // namespace vel_tool
