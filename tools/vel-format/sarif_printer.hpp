// Diagnostics as one SARIF 2.1.0 log, as code-scanning services read it.
#pragma once

#include "input.hpp"

#include <string>
#include <string_view>

namespace vel_tool {

// One result object of the log for `d`, as JSON: its rule, level and
// message; its location, an absolute path as a file:// URI and a relative
// one normalised ("./a/../b.c" is "b.c") against the base %SRCROOT%, with
// the region's start and end in Unicode code points; `fingerprint` as its
// partial fingerprint, so that the result keeps its identity when the line
// moves; and, when a marker in a comment suppresses it (`suppressed`), a
// suppression of the kind "inSource".
std::string sarif_result(const Diagnostic &d, std::string_view fingerprint, bool suppressed);

// The log is written as it goes, so that its results need not all be held:
// sarif_head(), then the results made by sarif_result, separated by
// sarif_separator, then sarif_tail().  It holds one run of the tool
// "vel-format" with its rule table (each rule with its descriptions and
// default level) and %SRCROOT% as the working directory, all before the
// results, which end the run: nothing in the log depends on them.
std::string sarif_head(const char *version);
constexpr const char *sarif_separator = ",";
std::string sarif_tail();

} // namespace vel_tool
