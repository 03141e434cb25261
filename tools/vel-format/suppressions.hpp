// Comments that suppress diagnostics: "vel-format: ignore" on the line of a
// diagnostic or the line before it, optionally naming rules,
// "vel-format: ignore[name-style,field-name]".
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace vel_tool {

class Suppressions {
  public:
    // True when a comment on `line` or the line before suppresses the rule.
    bool covers(size_t line, std::string_view rule) const;

    // Records a comment on `line` naming `rules` (none: every rule).
    void add(size_t line, std::vector<std::string> rules);

  private:
    std::map<size_t, std::vector<std::string>> lines_; // an empty list: every rule
};

// The suppressions of an input.  In a C/C++ source the words stand in a
// comment: after "//" or "/*" on their line, or on a line of a block comment
// that starts with '*'.  In a text file they stand on a '#' line.
Suppressions find_suppressions(std::string_view data, bool source);

} // namespace vel_tool
