// The text of `inspect`: a string's records as a compact aligned table.
#pragma once

#include "parsed_string.hpp"

#include <string>

namespace vel_tool {

// One line naming the input and the result, then, on success, one row per
// record (kind, role, modifiers, number, content, format, encoding) with the
// spec records of a field on indented lines below it, each showing only the
// members that differ from a fresh slot.
std::string print_records(const std::string &text, const ParsedString &parsed);

} // namespace vel_tool
