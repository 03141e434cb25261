// One format string parsed: its records, copied out of the parse, and its
// diagnostics with the record each concerns.
#pragma once

#include "field_locator.hpp"

#include "vel_format.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vel_tool {

struct ParsedString {
    bool ok = false;
    std::vector<vel_field_rec> records; // `specs` pointers cleared; see spec_first
    std::vector<long> spec_first;       // per record: index in `specs` of its first slot, or -1
    std::vector<vel_spec_rec> specs;    // every slot used, terminators included
    std::vector<Report> diagnostics; // each with the piece it is about
};

// Parses `text` (up to its first zero byte) with `flags`, the VEL_PARSE_* bits.
ParsedString parse_string(const std::string &text, uint32_t flags);

} // namespace vel_tool
