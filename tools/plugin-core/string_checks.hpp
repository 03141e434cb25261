// What the compiler plugins report on one format string: the library's
// messages, each with the rule and the piece of the string that vel-format
// gives it (tools/core), so that a compiler and the tool say the same.
#pragma once

#include "pieces.hpp"
#include "rules.hpp"

#include "vel_format.hpp"

#include <cstdint>
#include <string>
#include <vector>

namespace vel_plugin {

// One report of the library on a format string.
struct StringReport {
    vel::severity severity = vel::severity::error;
    std::string message;             // the library's, quoted text in the printable form
    vel_tool::ByteRange piece;       // begin -1: the whole string
    const vel_tool::Rule *rule = {}; // never null

    // "message [rule]", as a compiler shows it: the tool's line, whose rule
    // id names what to silence.
    std::string text() const;
};

// Parses format strings with the field checks, and the name style checks
// when asked; one parser serves every string of a unit.
class StringChecker {
  public:
    explicit StringChecker(bool style);

    // The reports on `text` up to its first zero byte (where the program's
    // string ends), in the library's order; none for a valid string.
    std::vector<StringReport> check(const std::string &text);

  private:
    uint32_t flags_;
    vel::parser parser_;
};

} // namespace vel_plugin
