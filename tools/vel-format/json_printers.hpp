// The JSON forms of the tool: one object per string, for `inspect --json` and
// `check --json`, and one per diagnostic, for `check --format=json`.
#pragma once

#include "parsed_string.hpp"

#include <string>
#include <vector>

namespace vel_tool {

// {"path","line","column","input","ok","field_count","spec_slots","records",
// "diagnostics"} on one line.  Each record carries every member, offsets as
// the parser wrote them and the texts they resolve to; a field's "specs"
// holds its spec records with every member and their slot index.
std::string print_string_json(const Input &input, const FoundString &found,
                              const ParsedString &parsed,
                              const std::vector<Diagnostic> &diagnostics);

// {"path","line","column","end_line","end_column","severity","rule",
// "message","string"} on one line.  The end is the position just after the
// piece the diagnostic is about, in bytes as the column is; "string" is the
// format string as the program passes it, or null for a problem of the input
// itself.
std::string print_json_line(const Diagnostic &d);

} // namespace vel_tool
