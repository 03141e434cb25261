// One parsed string as a JSON object, for `inspect --json` and `check --json`.
#pragma once

#include "located.hpp"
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
                              const std::vector<LocatedDiagnostic> &diagnostics);

} // namespace vel_tool
