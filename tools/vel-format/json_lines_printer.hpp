// Diagnostics as JSON Lines: one object per diagnostic.
#pragma once

#include "located.hpp"

#include <string>

namespace vel_tool {

// {"path","line","column","end_line","end_column","severity","rule",
// "message","string"} on one line.  The end is the position just after the
// piece the diagnostic is about, in bytes as the column is; "string" is the
// format string as the program passes it, or null for a problem of the input
// itself.
std::string print_json_line(const LocatedDiagnostic &d);

} // namespace vel_tool
