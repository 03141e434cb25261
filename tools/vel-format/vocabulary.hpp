// Names the tool shows for record kinds and roles, and counts with their nouns.
#pragma once

#include "vel_format.hpp"

#include <cstddef>
#include <string>

namespace vel_tool {

// "field", "text", "newline" or "braces".
const char *kind_name(vel::record_kind kind);

// A field's role as its character and long name ("T title"; "G" has none).
std::string role_label(unsigned char role);

// "1 record", "2 records": a count with its noun in the right number.
inline std::string counted(size_t n, const char *noun) {
    return std::to_string(n) + ' ' + noun + (n == 1 ? "" : "s");
}

} // namespace vel_tool
