// Diagnostics as one SARIF 2.1.0 log, as code-scanning services read it.
#pragma once

#include "located.hpp"

#include <string>
#include <vector>

namespace vel_tool {

// One run of the tool "vel-format" with its rule table and one result per
// diagnostic, each with a physical location (a relative URI made of the
// path, and the region's start line and column in Unicode code points).
std::string print_sarif(const std::vector<LocatedDiagnostic> &diagnostics, const char *version);

} // namespace vel_tool
