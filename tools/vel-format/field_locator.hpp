// Finds, for each report of a parse, the record that was being parsed.
#pragma once

#include "diagnostic.hpp"

#include <cstdint>
#include <string>
#include <vector>

namespace vel_tool {

// Runs the field splitter over arrays of its own, cleared and sized as the
// parse entry sizes them, and returns its reports in order, each with the
// offset of the record at fault: the '{' of a field or of doubled braces, the
// first character of any other record, -1 when no record was known.  The
// splitter prepares each record (its `start` and `format` set) before it
// parses anything of it, and a cleared record has `format` 0, which no
// prepared record has; after the pass, when `field_next` has moved, a report
// comes from the numbering, whose first offending record is found again.
// A report the entry adds after the pass is not among these; `specless_field`
// gives the offset of the first field whose spec list found no room, or -1.
struct Located {
    std::vector<Diagnostic> reports;
    long specless_field = -1;
};

Located locate_reports(const std::string &text, uint32_t flags);

} // namespace vel_tool
