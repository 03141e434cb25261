// One format string parsed: the parser that holds its records, and its
// diagnostics with the rule and the piece of the string each is about.
#pragma once

#include "input.hpp"

#include "vel_format.hpp"

#include <cstdint>
#include <string>
#include <vector>

namespace vel_tool {

// Parses `text` (up to its first zero byte) with `flags`, the VEL_PARSE_*
// bits.  The records view `text`, which must outlive the parse.
class ParsedString {
  public:
    ParsedString(const std::string &text, uint32_t flags);

    bool ok() const {
        return result_.ok();
    }
    // The records of a successful parse; empty after a failure.
    vel::record_range records() const {
        return result_.records();
    }
    // The slots of the spec array, terminators included.
    size_t spec_slots() const {
        return ok() ? parser_.raw().spec_count : 0;
    }
    // The index of a spec record in the spec array.
    size_t slot_of(const vel_spec_rec *s) const {
        return static_cast<size_t>(s - parser_.raw().specs);
    }

    std::vector<Diagnostic> diagnostics; // each with its rule and piece, not yet placed

  private:
    vel::parser parser_;
    vel::result result_;
};

} // namespace vel_tool
